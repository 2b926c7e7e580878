/*
 * Exercises AudioDecoder from both ends: `decode` gets files that libsndfile wrote or that the
 * test then damaged, and `writeWav` output is read back through `soundfiles`, so an error shared
 * by reader and writer cannot cancel out. Table-driven tests take their rows from the `_data` slot
 * of the same name. Files go into a temporary folder that `init` makes anew before a test row and
 * `cleanup` keeps on failure. Expected failures check the flag, the empty sample list or absent
 * file and, for `decode`, the exact Spanish reason.
 */
#include "soundfiles.h"

#include "testsupport/filesizelimit.h"
#include "zurel/audio/audiodecoder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

#include <unistd.h>

namespace {

// A stereo signal whose channels differ, so a swapped or dropped channel shows.
QList<float> stereoRamp(qsizetype frames)
{
    // Holds two values per frame, so the list ends with 2 * frames entries. Left is a slow sine of
    // amplitude 0.5; right is a sawtooth from 0 to 0.495 that restarts every 100 frames, so frame
    // 50 has 0.25 on the right.
    QList<float> out;
    for (qsizetype i = 0; i < frames; ++i) {
        out.append(float(std::sin(0.01 * double(i))) * 0.5f);
        out.append(float(i % 100) / 200.0f);
    }
    return out;
}

// Sample-by-sample comparison with an absolute tolerance. Lists of different length are unequal
// before any sample is looked at, which also keeps the loop inside `b`; two empty lists are equal.
bool nearlyEqual(const QList<float>& a, const QList<float>& b, float tolerance)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (std::fabs(a.at(i) - b.at(i)) > tolerance)
            return false;
    }
    return true;
}

// Overwrites four bytes, lowest first, as RIFF stores its sizes: 0x7ffffff0 becomes f0 ff ff 7f.
// The array must already reach `at + 3`.
void setLittle32(QByteArray& bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

} // namespace

// Qt Test finds the private slots through the meta-object and calls `init` and `cleanup` around
// every data row, so rows of one test cannot see each other's files.
class AudioDecoderTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void decode_GeneratedFiles_data();
    void decode_GeneratedFiles();
    void decode_FloatWavAboveOne_KeepsValues();
    void decode_UnreadableOrEmpty_FailsWithReason_data();
    void decode_UnreadableOrEmpty_FailsWithReason();
    void decode_HeaderClaimsHugeLength_ReadsOnlyTheData();
    void decode_Over30Minutes_Refused();
    void decode_HeaderClaimsTooManySamples_RefusedBeforeReading_data();
    void decode_HeaderClaimsTooManySamples_RefusedBeforeReading();
    void toMono_AveragesChannels_data();
    void toMono_AveragesChannels();
    void writeWav_Pcm16Header_RoundTrip();
    void writeWav_PartialFrame_Dropped();
    void writeWav_BeyondFullScale_ClipsInsteadOfWrapping();
    void writeWav_DiskFull_FailsAndKeepsOldFile();
    void writeWav_MissingFolderOrBadFormat_Fails();

private:
    // Only joins the name to the current folder; nothing is created, which is what lets a test
    // name a file that must not exist.
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Held by pointer because a new folder replaces the old one for each row. Destroying the old
    // object deletes its folder, unless `cleanup` switched that off.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void AudioDecoderTest::init()
{
    // The assignment destroys the previous row's folder object, and with it the folder if that row
    // passed.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Has to act here, while `m_dir` still belongs to the failed row; the next `init` replaces the
// object and would delete the evidence.
void AudioDecoderTest::cleanup()
{
    // Kept for a look when the test failed.
    if (QTest::currentTestFailed())
        m_dir->setAutoRemove(false);
}

// Rows vary one thing at a time where they can: rate and channel count for lossless WAV, then two
// lossy codecs, for which sample values are not compared.
void AudioDecoderTest::decode_GeneratedFiles_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<bool>("exact"); // lossless: the samples themselves come back

    QTest::newRow("wav 22050 mono") << soundfiles::wavPcm16() << "wav" << 22050 << 1 << true;
    QTest::newRow("wav 44100 stereo") << soundfiles::wavPcm16() << "wav" << 44100 << 2 << true;
    QTest::newRow("wav 48000 stereo") << soundfiles::wavPcm16() << "wav" << 48000 << 2 << true;
    QTest::newRow("mp3 44100 stereo") << soundfiles::mp3() << "mp3" << 44100 << 2 << false;
    QTest::newRow("ogg 48000 stereo") << soundfiles::oggVorbis() << "ogg" << 48000 << 2 << false;
}

void AudioDecoderTest::decode_GeneratedFiles()
{
    QFETCH(int, format);
    QFETCH(QString, suffix);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(bool, exact);
    // Codec support depends on how libsndfile was built. The skip covers just the current row, so
    // the WAV rows still run where MP3 or Vorbis cannot be written.
    if (!soundfiles::canWrite(format, rate, channels))
        QSKIP("this libsndfile cannot write the format");

    // Given half a second written by libsndfile.
    const qsizetype frames = rate / 2;
    // For the mono WAV row the tone has to be exactly `frames` samples long, since the length is
    // compared exactly below: half a second at 22050 Hz is 11025.
    const QList<float> mono = soundfiles::tone(440, 0.5, rate, 0.5f);
    // Stereo rows need channels that differ; a mono row has nothing to swap and uses the sine.
    const QList<float> written = channels == 1 ? mono : stereoRamp(frames);
    const QString file = path(QStringLiteral("clip.") + suffix);
    QVERIFY(soundfiles::write(file, format, rate, channels, written));

    // When it is decoded.
    const AudioDecoder::Result result = AudioDecoder::decode(file);

    // Then rate, channels and length are the file's; lossless files give the samples back.
    QVERIFY2(result.ok, qPrintable(result.error));
    // A success must not carry a leftover reason, so the text is checked besides the flag.
    QVERIFY(result.error.isEmpty());
    QCOMPARE(result.sampleRate, rate);
    QCOMPARE(result.channels, channels);
    // Whole frames come first: the division on the next line would otherwise hide a stray sample
    // at the end.
    QCOMPARE(result.samples.size() % channels, 0);
    // Length per channel. For a lossy row at 44100 Hz, 22050 frames were written and anything from
    // 20898 to 26146 is accepted.
    const qsizetype got = result.samples.size() / channels;
    if (exact) {
        QCOMPARE(got, frames);
        // One 16-bit step, about 0.00003, is the most that quantising may move a sample; the extra
        // 1e-6 covers float rounding.
        QVERIFY(nearlyEqual(result.samples, written, 1.0f / 32768 + 1e-6f));
    } else {
        // Lossy codecs pad to whole codec frames.
        QVERIFY2(got >= frames - 1152 && got <= frames + 4096, qPrintable(QString::number(got)));
        // Values cannot be compared after a lossy codec, so the level stands in: the left sine has
        // an RMS near 0.35, and more than 0.1 shows that sound came through.
        const QList<float> left = soundfiles::channel(result.samples, channels, 0);
        QVERIFY(soundfiles::rms(left) > 0.1);
    }
}

// A float WAV can hold values past full scale, and the decoder must pass them on unclamped. The
// four values have exact binary forms, so no tolerance is needed.
void AudioDecoderTest::decode_FloatWavAboveOne_KeepsValues()
{
    const QList<float> samples{0.5f, 1.5f, -2.25f, 3.0f};
    const QString file = path(QStringLiteral("loud.wav"));
    QVERIFY(soundfiles::write(file, soundfiles::wavFloat(), 44100, 2, samples));

    const AudioDecoder::Result result = AudioDecoder::decode(file);

    QVERIFY(result.ok);
    QCOMPARE(result.samples, samples);
}

// The `name` column is used as a path under the test folder, `kind` picks the branch that prepares
// it, and `error` is compared word for word. The kind "none" matches no branch, so nothing is
// created.
void AudioDecoderTest::decode_UnreadableOrEmpty_FailsWithReason_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind"); // how the file is made, see below
    QTest::addColumn<QString>("error");

    // The reason follows "No pude leer el archivo: ", in Spanish whatever libsndfile says.
    QTest::newRow("missing") << "falta.wav" << "none" << "no existe";
    QTest::newRow("missing folder") << "no/hay/carpeta.wav" << "none" << "no existe";
    QTest::newRow("a folder") << "carpeta.wav" << "folder" << "es una carpeta";
    // This row and the next reach the same reason by different ways: one file has no bytes at all,
    // the other a well-formed header followed by no samples.
    QTest::newRow("zero bytes") << "vacio.wav" << "empty" << "archivo vacío";
    QTest::newRow("no frames") << "mudo.wav" << "no frames" << "archivo vacío";
    QTest::newRow("text named .wav") << "texto.wav" << "text" << "formato no reconocido";
    QTest::newRow("cut inside the header") << "cortado.wav" << "cut" << "está dañado";
    QTest::newRow("no channels") << "sin_canales.wav" << "no channels" << "está dañado";
    QTest::newRow("unknown encoding tag") << "rara.wav" << "odd tag" << "está dañado";
    QTest::newRow("noise named .mp3") << "roto.mp3" << "noise" << "está dañado";
    QTest::newRow("no permission") << "privado.wav" << "unreadable" << "no hay permiso para leerlo";
}

void AudioDecoderTest::decode_UnreadableOrEmpty_FailsWithReason()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, error);
    const QString file = path(name);
    // A WAV libsndfile wrote, changed at `at` (bytes from the start of its "fmt " chunk's
    // body: 0 the encoding tag, 2 the channel count).
    const auto damagedWav = [&](int at, quint16 value) {
        // Starts from a well-formed file, so the two changed bytes are the one thing wrong with
        // it.
        QVERIFY(soundfiles::write(file, soundfiles::wavPcm16(), 44100, 1, QList<float>(100, 0.25f)));
        QFile wav(file);
        QVERIFY(wav.open(QIODevice::ReadWrite));
        QByteArray bytes = wav.readAll();
        // Skips the four-byte chunk name and its four-byte size. When the name is not found,
        // indexOf gives -1 and the sum is 7, which the check below turns into a failure.
        const int fmt = int(bytes.indexOf("fmt ")) + 8;
        QVERIFY(fmt > 8);
        // WAV fields are little-endian: 0x1234 is stored as 34 then 12.
        bytes[fmt + at] = char(value & 0xff);
        bytes[fmt + at + 1] = char(value >> 8);
        // readAll left the position at the end, where a write would append a second copy instead
        // of replacing the first.
        QVERIFY(wav.seek(0));
        QCOMPARE(wav.write(bytes), bytes.size());
    };
    // Writes the bytes as they are, with no audio library involved. The file object closes when
    // the lambda returns, so the content is on disk before `decode` opens it.
    const auto plain = [&](const QByteArray& content) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(content), content.size());
    };
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(file));
    } else if (kind == QLatin1String("empty")) {
        plain(QByteArray());
    } else if (kind == QLatin1String("no frames")) {
        QVERIFY(soundfiles::write(file, soundfiles::wavPcm16(), 44100, 1, {}));
    } else if (kind == QLatin1String("text")) {
        plain("esto no es audio, es texto");
    } else if (kind == QLatin1String("cut")) {
        QVERIFY(soundfiles::write(file, soundfiles::wavPcm16(), 44100, 1, QList<float>(100, 0.25f)));
        // Sixteen bytes end right after the name "fmt ", before that chunk's size, so the file can
        // be recognised as a WAV but not described.
        QVERIFY(QFile::resize(file, 16)); // "RIFF", a size, "WAVE", "fmt "
    } else if (kind == QLatin1String("no channels")) {
        damagedWav(2, 0);
    } else if (kind == QLatin1String("odd tag")) {
        damagedWav(0, 0x1234);
    } else if (kind == QLatin1String("noise")) {
        plain(QByteArray(4096, 'x'));
    } else if (kind == QLatin1String("unreadable")) {
        // Permission bits do not stop root, so the row could not fail as it should.
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        plain("RIFF");
        // Leaves the owner write permission alone, so opening for reading is denied. The folder
        // can still be removed later, as deleting depends on the folder's permissions and not on
        // the file's.
        QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
    }
    // QVERIFY inside a lambda returns from the lambda alone. Without this check a file that was
    // not prepared would still be decoded and give a misleading second failure.
    if (QTest::currentTestFailed())
        return;

    const AudioDecoder::Result result = AudioDecoder::decode(file);

    QVERIFY(!result.ok);
    // A refusal hands over no partial audio, not even when some of the header was readable.
    QVERIFY(result.samples.isEmpty());
    QCOMPARE(result.error, error);
}

void AudioDecoderTest::decode_HeaderClaimsHugeLength_ReadsOnlyTheData()
{
    // Given a WAV of 100 frames whose header claims two gigabytes of samples, as a crafted
    // file in a shared project could.
    const QString file = path(QStringLiteral("crafted.wav"));
    // 100 stereo frames of 16 bits are 400 bytes of real sample data.
    QVERIFY(soundfiles::write(file, soundfiles::wavPcm16(), 44100, 2, stereoRamp(100)));
    QFile raw(file);
    QVERIFY(raw.open(QIODevice::ReadWrite));
    QByteArray bytes = raw.readAll();
    // Position of the chunk's name; its size is the four bytes after it, hence `data + 4` below.
    const int data = int(bytes.indexOf("data"));
    QVERIFY(data > 0);
    // Both sizes are raised together: the RIFF size at byte 4 and the data chunk's size, which now
    // claims 2147483616 bytes.
    setLittle32(bytes, 4, 0x7ffffff0u);
    setLittle32(bytes, data + 4, 0x7fffffe0u);
    QVERIFY(raw.seek(0));
    QCOMPARE(raw.write(bytes), bytes.size());
    // Closing flushes the buffered write, so the decoder opens the changed header and not the old
    // one.
    raw.close();

    // When it is decoded, then what is really there comes back and nothing more.
    const AudioDecoder::Result result = AudioDecoder::decode(file);
    QVERIFY2(result.ok, qPrintable(result.error));
    // 200 samples are the 100 frames written times two channels.
    QCOMPARE(result.samples.size(), qsizetype(200));
}

void AudioDecoderTest::decode_Over30Minutes_Refused()
{
    // At 100 frames a second, half an hour is 180000 frames: a small file.
    const int rate = 100;
    // 100 frames * 1800 seconds gives 180000 samples, so the time limit is reached without a large
    // file.
    const QList<float> halfHour(qsizetype(rate) * 30 * 60, 0.25f);
    const QString exactly = path(QStringLiteral("media_hora.wav"));
    QVERIFY(soundfiles::write(exactly, soundfiles::wavPcm16(), rate, 1, halfHour));
    QList<float> longer = halfHour;
    // One frame over, 180001: the pair of files pins the limit as inclusive, half an hour accepted
    // and the next frame refused.
    longer.append(0.25f);
    const QString tooLong = path(QStringLiteral("larga.wav"));
    QVERIFY(soundfiles::write(tooLong, soundfiles::wavPcm16(), rate, 1, longer));

    const AudioDecoder::Result accepted = AudioDecoder::decode(exactly);
    QVERIFY2(accepted.ok, qPrintable(accepted.error));
    QCOMPARE(accepted.samples.size(), halfHour.size());

    const AudioDecoder::Result refused = AudioDecoder::decode(tooLong);
    QVERIFY(!refused.ok);
    QVERIFY(refused.samples.isEmpty());
    QCOMPARE(refused.error, QStringLiteral("es demasiado largo"));
}

// The rows separate two limits, playing time and total samples. A row names the frames claimed by
// the header, not the 1000 frames the file holds.
void AudioDecoderTest::decode_HeaderClaimsTooManySamples_RefusedBeforeReading_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<qint64>("claimed");
    QTest::addColumn<bool>("refused");

    // Half an hour of stereo at 48000 Hz is the most held: 172800000 samples.
    QTest::newRow("8 channels at 192 kHz, 28 minutes (10 GB)")
        << 192000 << 8 << qint64(192000) * 60 * 28 << true;
    // 21600000 frames * 8 channels are exactly 172800000 samples, so one more frame goes over. At
    // 192000 Hz that is under two minutes, which means the time limit alone would let it through.
    QTest::newRow("8 channels, one frame more than the samples held")
        << 192000 << 8 << qint64(21600001) << true;
    // 14400001 samples are far below the sample limit, so here the refusal can come from the
    // playing time alone.
    QTest::newRow("mono at 8000 Hz, one frame more than 30 minutes")
        << 8000 << 1 << qint64(8000) * 1800 + 1 << true;
    // A claim within both is not trusted either: what the data holds comes back.
    QTest::newRow("mono at 8000 Hz, 29 minutes") << 8000 << 1 << qint64(8000) * 60 * 29
                                                 << false;
}

void AudioDecoderTest::decode_HeaderClaimsTooManySamples_RefusedBeforeReading()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(qint64, claimed);
    QFETCH(bool, refused);
    // Given a FLAC named .wav holding 1000 frames, whose header claims many more.
    const QString file = path(QStringLiteral("voz.wav"));
    QVERIFY(soundfiles::writeSilentFlac(file, rate, channels, 1000, claimed));
    // Confirms through libsndfile that the data really ends at 1000 frames, whatever the header
    // claims; otherwise the accepted row would prove nothing.
    QCOMPARE(soundfiles::read(file).frames, qint64(1000));

    const AudioDecoder::Result result = AudioDecoder::decode(file);

    // Covers both kinds of row: a refused one must fail and the other must succeed.
    QCOMPARE(result.ok, !refused);
    if (refused) {
        QCOMPARE(result.error, QStringLiteral("es demasiado largo"));
        QVERIFY(result.samples.isEmpty());
        return;
    }
    // The accepted row claims 13920000 frames and must still give 1000.
    QCOMPARE(result.samples.size(), qsizetype(1000) * channels);
    QCOMPARE(result.sampleRate, rate);
}

// Averages worked by hand: in stereo 0.2 and 0.4 give 0.3, in three channels 0.3, 0.6 and 0.9 give
// 0.6. The mono row holds 1.5 to show that nothing is clamped.
void AudioDecoderTest::toMono_AveragesChannels_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<QList<float>>("samples");
    QTest::addColumn<QList<float>>("mono");

    QTest::newRow("stereo") << 2 << QList<float>{0.2f, 0.4f, 1.0f, 0.0f}
                            << QList<float>{0.3f, 0.5f};
    QTest::newRow("mono unchanged") << 1 << QList<float>{0.2f, -0.4f, 1.5f}
                                    << QList<float>{0.2f, -0.4f, 1.5f};
    QTest::newRow("three channels") << 3 << QList<float>{0.3f, 0.6f, 0.9f, -0.3f, 0.0f, 0.0f}
                                    << QList<float>{0.6f, -0.1f};
    // The lone 0.9 has no right-hand partner. It must be left out, neither averaged with a missing
    // value nor returned on its own.
    QTest::newRow("partial frame dropped") << 2 << QList<float>{0.2f, 0.4f, 0.9f}
                                           << QList<float>{0.3f};
}

void AudioDecoderTest::toMono_AveragesChannels()
{
    QFETCH(int, channels);
    QFETCH(QList<float>, samples);
    QFETCH(QList<float>, mono);
    // Built by hand, without a file, so that the averaging is tested apart from decoding. Only the
    // channel count and samples are set.
    AudioDecoder::Result result;
    result.channels = channels;
    result.samples = samples;
    QVERIFY(nearlyEqual(AudioDecoder::toMono(result), mono, 1e-6f));
}

// Reads the result with libsndfile and not with `decode`, so the header has to be right by an
// outside reader's judgement.
void AudioDecoderTest::writeWav_Pcm16Header_RoundTrip()
{
    const QString file = path(QStringLiteral("out.wav"));
    const QList<float> samples = stereoRamp(4410);

    QVERIFY(AudioDecoder::writeWav(file, samples, 44100, 2));

    const soundfiles::FileInfo info = soundfiles::read(file);
    QVERIFY(info.ok);
    QCOMPARE(info.format, soundfiles::wavPcm16());
    QCOMPARE(info.sampleRate, 44100);
    QCOMPARE(info.channels, 2);
    QCOMPARE(info.frames, qint64(4410));
    QVERIFY(nearlyEqual(info.samples, samples, 1.0f / 32768 + 1e-6f));
    // Nothing but the file itself in the folder: the temporary name is gone.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("out.wav")});
}

// Three samples over two channels make one frame and a half. Writing still succeeds, with the half
// left out, so the channels cannot get out of step.
void AudioDecoderTest::writeWav_PartialFrame_Dropped()
{
    const QString file = path(QStringLiteral("one.wav"));
    QVERIFY(AudioDecoder::writeWav(file, {0.5f, -0.5f, 0.25f}, 22050, 2));
    const soundfiles::FileInfo info = soundfiles::read(file);
    QCOMPARE(info.frames, qint64(1));
    QCOMPARE(info.sampleRate, 22050);
}

void AudioDecoderTest::writeWav_BeyondFullScale_ClipsInsteadOfWrapping()
{
    // Given samples past full scale, as a loud voice mix produces.
    const QString file = path(QStringLiteral("loud.wav"));
    // The first values would leave the 16-bit range: 1.5 scales to about 49150, which would wrap
    // to about -16386.
    QVERIFY(AudioDecoder::writeWav(file, {1.5f, -2.0f, 1.0f, -1.0f, 0.5f, 40.0f}, 44100, 1));

    // Then they stay at the limits instead of wrapping around to the other sign.
    const soundfiles::FileInfo info = soundfiles::read(file);
    QCOMPARE(info.pcm16.size(), qsizetype(6));
    QCOMPARE(info.pcm16.at(0), short(32767));
    QCOMPARE(info.pcm16.at(1), short(-32768));
    // Exactly full scale may land on the last step or the one before it, so scaling by 32767 or by
    // 32768 both pass; the values past full scale are held to the exact limits.
    QVERIFY(info.pcm16.at(2) >= 32766);
    QVERIFY(info.pcm16.at(3) <= -32767);
    QVERIFY(std::abs(info.pcm16.at(4) - 16384) <= 1);
    QCOMPARE(info.pcm16.at(5), short(32767));
}

void AudioDecoderTest::writeWav_DiskFull_FailsAndKeepsOldFile()
{
    // Given an earlier take on disk.
    const QString file = path(QStringLiteral("take.wav"));
    // The earlier take must be written before the size limit starts, as it is what the failed
    // write has to leave alone.
    QVERIFY(AudioDecoder::writeWav(file, {0.1f, 0.2f}, 44100, 1));
    QFile before(file);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();

    // When a second of stereo is written to a disk with 8 KB left.
    QString error;
    // Starts as true, so the check below can pass only if the call itself reported failure.
    bool written = true;
    {
        // The limit lasts for this block, so reading the old file back is not affected. A second
        // of 16-bit stereo needs 176400 bytes, far above 8192, and the write has to fail midway.
        testsupport::FileSizeLimit full(8192);
        QVERIFY(full.isActive());
        written = AudioDecoder::writeWav(file, stereoRamp(44100), 44100, 2, &error);
    }

    // Then the write fails with a reason, the old file is untouched and no temporary remains.
    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    QFile after(file);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), old);
    // The listing would also show a half-written temporary file, which comparing the old content
    // alone would miss.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("take.wav")});
}

// Three refusals: a folder that does not exist, a rate of 0 and a channel count of 0. The last two
// omit the error pointer, so the reason is optional for the caller.
void AudioDecoderTest::writeWav_MissingFolderOrBadFormat_Fails()
{
    QString error;
    QVERIFY(!AudioDecoder::writeWav(path(QStringLiteral("no/such/folder/x.wav")), {0.1f}, 44100, 1,
                                    &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!AudioDecoder::writeWav(path(QStringLiteral("x.wav")), {0.1f}, 0, 1));
    QVERIFY(!AudioDecoder::writeWav(path(QStringLiteral("x.wav")), {0.1f}, 44100, 0));
    // Both bad formats aimed at this name in an existing folder, so its absence shows that they
    // were refused without leaving a file.
    QVERIFY(!QFile::exists(path(QStringLiteral("x.wav"))));
}

// Runs the slots on a test object that lives for this call and returns Qt Test's result, which is
// 0 when nothing failed.
int runAudioDecoderTests(int argc, char** argv)
{
    AudioDecoderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_audiodecoder.moc"
