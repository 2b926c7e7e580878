// The MP3 writer on several threads: a song cut into pieces encoded apart and joined at
// frame boundaries must still be one gapless file that sounds as the single stream.
#include "audiofixtures.h"
#include "soundfiles.h"

#include "common/savefile.h"
#include "testsupport/copyfolder.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/testselect.h"
#include "zurel/audio/audioexporter.h"
#include "zurel/audio/mp3frames.h"
#include "zurel/audio/mp3infotag.h"
#include "zurel/audio/mp3writer.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/project.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>

namespace {

constexpr int kFrameSamples = mp3frames::kFrameSamples;
// Pieces of about half a second: forty cuts in the test song.
constexpr qint64 kPiece = 20 * kFrameSamples;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

quint32 bigEndian(const QByteArray& bytes, int at, int count)
{
    quint32 value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// The frames of a file, walked header to header from its first byte.
struct FrameWalk
{
    QList<qint64> starts;
    qint64 end = 0; // where the walk stopped
};

FrameWalk walk(const QByteArray& bytes)
{
    FrameWalk frames;
    while (frames.end < bytes.size()) {
        const int size = mp3frames::frameBytes(bytes.constData() + frames.end,
                                               bytes.size() - frames.end);
        if (size == 0 || frames.end + size > bytes.size())
            break;
        frames.starts.append(frames.end);
        frames.end += size;
    }
    return frames;
}

// Encodes `stereo` through an Mp3Writer into `device`, `block` frames at a time.
bool encode(QIODevice& device, const QList<float>& stereo, int threads, qint64 piece,
            qint64 block, QString* error)
{
    Mp3Writer writer(device, threads, piece);
    const qint64 frames = stereo.size() / 2;
    bool written = writer.isReady();
    for (qint64 at = 0; written && at < frames; at += block)
        written = writer.write(stereo.constData() + 2 * at, std::min(block, frames - at));
    // finish() words why the writes stopped.
    return writer.finish(error) && written;
}

// A device that takes `room` bytes, then fails as a full disk does; `seekable` false for
// one that cannot go back to the start for the info tag.
class FullDevice : public QIODevice
{
public:
    FullDevice(qint64 room, bool seekable)
        : m_room(room)
        , m_seekable(seekable)
    {
    }
    bool isSequential() const override { return !m_seekable; }
    bool seek(qint64 pos) override { return m_seekable && QIODevice::seek(pos); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 count) override
    {
        const qint64 at = m_seekable ? pos() : m_bytes.size();
        if (at + count > m_room) {
            errno = ENOSPC;
            setErrorString(qt_error_string(ENOSPC));
            return -1;
        }
        if (at + count > m_bytes.size())
            m_bytes.resize(at + count);
        std::copy_n(data, count, m_bytes.data() + at);
        return count;
    }

private:
    QByteArray m_bytes;
    qint64 m_room;
    bool m_seekable;
};

double windowPeak(const QList<float>& a, const QList<float>& b, qint64 from, qint64 to)
{
    double peak = 0;
    for (qint64 i = std::max<qint64>(from, 0) * 2; i < std::min<qint64>(to * 2, a.size()); ++i)
        peak = std::max(peak, double(std::fabs(a.at(i) - b.at(i))));
    return peak;
}

} // namespace

class Mp3WriterTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void segmented_WalksWithoutGapAndDecodesToLength_data();
    void segmented_WalksWithoutGapAndDecodesToLength();
    void segmented_SoundsAsSingleStreamWithoutClicks();
    void segmented_SameFileForAnyThreadsAndBlocks();
    void segmented_WriteFails_FinishSaysWhy_data();
    void segmented_WriteFails_FinishSaysWhy();
    void singleStream_OneThreadOrOnePiece_data();
    void singleStream_OneThreadOrOnePiece();
    void infoTag_SingleStream_AsLameWritesIt_data();
    void infoTag_SingleStream_AsLameWritesIt();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    QByteArray encodeToFile(const QString& name, const QList<float>& stereo, int threads,
                            qint64 piece = kPiece, qint64 block = 4096);

    QTemporaryDir m_content;
    QList<float> m_song; // interleaved stereo, about 22 s
    std::unique_ptr<QTemporaryDir> m_dir;
};

void Mp3WriterTest::initTestCase()
{
    // Eight bars of every layer of a shipped rhythm through a real General MIDI bank.
    if (!QFileInfo::exists(QStringLiteral(TIMGM_BANK)))
        QSKIP("timgm6mb-soundfont is not installed");
    QVERIFY(m_content.isValid());
    const QString root = m_content.filePath(QStringLiteral("loops"));
    QVERIFY(testsupport::copyFolder(QStringLiteral(ZUREL_RESOURCES_DIR "/loops"), root));
    InstrumentLibrary instruments(m_content.filePath(QStringLiteral("sf")));
    instruments.loadBuiltinGmInstruments();
    LoopLibrary loops(root, &instruments);
    loops.reload();
    const QString rhythm = QStringLiteral("tropical_cumbia");
    QVERIFY(loops.findRhythm(rhythm));
    Project song;
    song.bpm = 96;
    audiofixtures::addRhythmTracks(song, loops, rhythm, 32);
    QString error;
    m_song = AudioExporter::renderFullMix(song, m_content.path(), &loops, &instruments,
                                          QStringLiteral(TIMGM_BANK), &error);
    QVERIFY2(m_song.size() > 2 * 40 * kPiece, qPrintable(error));
}

void Mp3WriterTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void Mp3WriterTest::cleanup()
{
    if (QTest::currentTestFailed())
        m_dir->setAutoRemove(false);
}

QByteArray Mp3WriterTest::encodeToFile(const QString& name, const QList<float>& stereo,
                                       int threads, qint64 piece, qint64 block)
{
    QString error;
    const bool saved = orvane::saveFileWith(
        path(name),
        [&](QIODevice& device) { return encode(device, stereo, threads, piece, block, &error); },
        &error);
    if (!saved)
        qWarning("%s: %s", qPrintable(name), qPrintable(error));
    return saved ? readAll(path(name)) : QByteArray();
}

void Mp3WriterTest::segmented_WalksWithoutGapAndDecodesToLength_data()
{
    // Lengths about the cuts: a piece ends where the samples end, one sample later, within
    // and just past the look-ahead fed beyond it, and the whole song.
    QTest::addColumn<qint64>("frames");
    QTest::newRow("one piece and a sample") << kPiece + 1;
    QTest::newRow("three pieces exactly") << 3 * kPiece;
    QTest::newRow("three pieces and a sample") << 3 * kPiece + 1;
    QTest::newRow("three pieces and a frame") << 3 * kPiece + kFrameSamples;
    QTest::newRow("three pieces and four frames") << 3 * kPiece + 4 * kFrameSamples;
    QTest::newRow("three pieces, four frames and a sample") << 3 * kPiece + 4 * kFrameSamples + 1;
    QTest::newRow("the song") << qint64(-1);
}

void Mp3WriterTest::segmented_WalksWithoutGapAndDecodesToLength()
{
    QFETCH(qint64, frames);
    const QList<float> input = frames < 0 ? m_song : m_song.first(frames * 2);
    frames = input.size() / 2;

    // When the song is encoded in pieces on four threads.
    const QByteArray mp3 = encodeToFile(QStringLiteral("s.mp3"), input, 4);
    QVERIFY(!mp3.isEmpty());

    // Then the frame headers walk the whole file, each frame of 192 kbit/s...
    const FrameWalk frameWalk = walk(mp3);
    QCOMPARE(frameWalk.end, qint64(mp3.size()));
    for (const qint64 start : frameWalk.starts) {
        const int size = mp3frames::frameBytes(mp3.constData() + start, 4);
        QVERIFY2(size == 626 || size == 627, qPrintable(QString::number(start)));
    }
    // ...the info tag describes the whole file, as a decoder reads it...
    const QByteArray tag = mp3.left(frameWalk.starts.value(1));
    QCOMPARE(tag.mid(36, 4), QByteArray("Info"));
    const qint64 musicFrames = frameWalk.starts.size() - 1;
    QCOMPARE(qint64(bigEndian(tag, 44, 4)), musicFrames);
    QCOMPARE(qint64(bigEndian(tag, 48, 4)), qint64(mp3.size()));
    QCOMPARE(qint64(bigEndian(tag, 184, 4)), qint64(mp3.size()));
    const quint32 delayPadding = bigEndian(tag, 177, 3);
    QCOMPARE(delayPadding >> 12, 576u);
    QCOMPARE(qint64(delayPadding & 0xfff), musicFrames * kFrameSamples - 576 - frames);
    QCOMPARE(bigEndian(tag, 188, 2),
             quint32(mp3frames::crc16(mp3.constData() + tag.size(), mp3.size() - tag.size())));
    QCOMPARE(bigEndian(tag, 190, 2), quint32(mp3frames::crc16(tag.constData(), 190)));
    QCOMPARE(tag.mid(52, 100), mp3infotag::cbrTableOfContents(musicFrames));

    // ...and it decodes back to exactly the samples encoded.
    const soundfiles::FileInfo decoded = soundfiles::read(path(QStringLiteral("s.mp3")));
    QVERIFY(decoded.ok);
    QCOMPARE(decoded.frames, frames);
}

void Mp3WriterTest::segmented_SoundsAsSingleStreamWithoutClicks()
{
    // Given the song encoded as one stream and in pieces.
    QVERIFY(!encodeToFile(QStringLiteral("one.mp3"), m_song, 1).isEmpty());
    QVERIFY(!encodeToFile(QStringLiteral("pieces.mp3"), m_song, 4).isEmpty());
    const soundfiles::FileInfo one = soundfiles::read(path(QStringLiteral("one.mp3")));
    const soundfiles::FileInfo pieces = soundfiles::read(path(QStringLiteral("pieces.mp3")));
    QVERIFY(one.ok && pieces.ok);
    QCOMPARE(pieces.frames, one.frames);

    // Then they differ by coding noise alone, at least 30 dB below the music...
    const double db = soundfiles::differenceDb(pieces.samples, one.samples);
    QVERIFY2(db <= -30, qPrintable(QString::number(db)));

    // ...and no cut stands out. In windows of a frame centred on each frame boundary, the
    // largest difference at a cut stays within 8 times the median window of the music (the
    // tail's silence left out). Away from the cuts the two encodings' noise peaks at up to
    // about 7 times the median, on the drums' attacks, and at the cuts at under 4; a click
    // (a frame lost or doubled, a filter bank started cold) is of the music's own level,
    // about 70 times the median in this song.
    const qint64 music = one.frames - 2 * 44100;
    QList<double> peaks;
    for (qint64 at = kFrameSamples; at + kFrameSamples / 2 < music; at += kFrameSamples)
        peaks.append(windowPeak(pieces.samples, one.samples, at - kFrameSamples / 2,
                                at + kFrameSamples / 2));
    QList<double> sorted = peaks;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.at(sorted.size() / 2);
    QVERIFY(median > 0);
    double worst = 0;
    for (qint64 cut = kPiece; cut + kFrameSamples / 2 < music; cut += kPiece)
        worst = std::max(worst, peaks.at(cut / kFrameSamples - 1) / median);
    QVERIFY2(worst <= 8, qPrintable(QStringLiteral("worst cut %1 x the median window").arg(worst)));
}

void Mp3WriterTest::segmented_SameFileForAnyThreadsAndBlocks()
{
    // Given the song encoded on two threads in blocks of 4096 frames...
    const QByteArray two = encodeToFile(QStringLiteral("2.mp3"), m_song, 2);
    QVERIFY(!two.isEmpty());
    // ...then three threads, sixteen, and blocks of another size or the whole song at once
    // write the same bytes: the pieces follow from the song alone.
    const struct
    {
        int threads;
        qint64 block;
    } runs[] = {{3, 1000}, {16, 4096}, {16, m_song.size() / 2}};
    for (const auto& run : runs) {
        const QString name = QStringLiteral("%1-%2.mp3").arg(run.threads).arg(run.block);
        QVERIFY2(encodeToFile(name, m_song, run.threads, kPiece, run.block) == two,
                 qPrintable(name));
    }
}

void Mp3WriterTest::segmented_WriteFails_FinishSaysWhy_data()
{
    QTest::addColumn<qint64>("room");
    QTest::addColumn<bool>("seekable");
    QTest::addColumn<QString>("reason");
    const QString full = QStringLiteral("No pude escribir el MP3: el disco está lleno.");
    QTest::newRow("full from the start") << qint64(0) << true << full;
    QTest::newRow("full in a later piece") << qint64(300000) << true << full;
    QTest::newRow("no way back to the tag")
        << qint64(1) << false << QStringLiteral("No pude escribir el MP3: error desconocido.");
}

void Mp3WriterTest::segmented_WriteFails_FinishSaysWhy()
{
    QFETCH(qint64, room);
    QFETCH(bool, seekable);
    QFETCH(QString, reason);
    // Given a device that fails some way into the song (or cannot seek back to the start).
    FullDevice device(seekable ? room : m_song.size(), seekable);
    QVERIFY(device.open(QIODevice::WriteOnly));

    // When the song is encoded in pieces into it, then finish fails with the first reason.
    QString error;
    QVERIFY(!encode(device, m_song, 4, kPiece, 4096, &error));
    QCOMPARE(error, reason);
}

void Mp3WriterTest::singleStream_OneThreadOrOnePiece_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<qint64>("frames");
    QTest::newRow("one thread, many pieces") << 1 << qint64(-1);
    QTest::newRow("four threads, one piece") << 4 << Mp3Writer::kSegmentFrames;
}

void Mp3WriterTest::singleStream_OneThreadOrOnePiece()
{
    QFETCH(int, threads);
    QFETCH(qint64, frames);
    const QList<float> input = frames < 0 ? m_song : m_song.first(frames * 2);
    // Given the song encoded on one thread, or fitting one piece on several...
    const QByteArray mp3 = encodeToFile(QStringLiteral("s.mp3"), input, threads,
                                        frames < 0 ? kPiece : Mp3Writer::kSegmentFrames);
    QVERIFY(!mp3.isEmpty());
    // ...then it is LAME's single stream at its defaults, byte for byte.
    QByteArray expected;
    QBuffer buffer(&expected);
    QVERIFY(buffer.open(QIODevice::ReadWrite));
    QString error;
    QVERIFY2(encode(buffer, input, 1, Mp3Writer::kSegmentFrames, input.size() / 2, &error),
             qPrintable(error));
    QVERIFY(mp3 == expected);
}

void Mp3WriterTest::infoTag_SingleStream_AsLameWritesIt_data()
{
    // Frame counts below, at and past the 400 entries of LAME's seek bag, which halves as
    // it fills.
    QTest::addColumn<int>("musicFrames");
    for (const int frames : {88, 399, 400, 401, 1000, 1777})
        QTest::addRow("%d frames", frames) << frames;
}

void Mp3WriterTest::infoTag_SingleStream_AsLameWritesIt()
{
    QFETCH(int, musicFrames);
    // Given LAME's single stream of as many frames (its delay of 576 and 1000 samples of
    // padding), encoded on one thread.
    const qint64 frames = qint64(musicFrames) * kFrameSamples - 576 - 1000;
    QList<float> input;
    for (qint64 i = 0; i < 2 * frames; ++i)
        input.append(m_song.at(i % m_song.size()));
    QByteArray mp3;
    QBuffer buffer(&mp3);
    QVERIFY(buffer.open(QIODevice::ReadWrite));
    QString error;
    QVERIFY2(encode(buffer, input, 1, kPiece, 8192, &error), qPrintable(error));
    const FrameWalk frameWalk = walk(mp3);
    QCOMPARE(frameWalk.starts.size(), musicFrames + 1);

    // When its info tag is made anew from the stream
    const QByteArray lames = mp3.left(frameWalk.starts.at(1));
    // (its frame and byte counts, seek table, padding, music length and CRCs spoilt first)...
    QByteArray ours = lames;
    ours.replace(44, 108, QByteArray(108, '\x55'));
    ours.replace(184, 8, QByteArray(8, '\x55'));
    ours[178] = char(ours.at(178) | 0x0f);
    ours[179] = '\x55';
    mp3infotag::Stream stream;
    stream.musicFrames = musicFrames;
    stream.fileBytes = mp3.size();
    stream.samples = frames;
    stream.musicCrc = mp3frames::crc16(mp3.constData() + lames.size(), mp3.size() - lames.size());
    QVERIFY(mp3infotag::describe(&ours, stream));

    // ...then it is the one LAME wrote.
    QCOMPARE(ours.toHex(), lames.toHex());
}

int runMp3WriterTests(int argc, char** argv)
{
    Mp3WriterTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_mp3writer.moc"
