#include "audiofixtures.h"
#include "soundfiles.h"

#include "zurel/audio/audiorecorder.h"
#include "zurel/audio/capturetimeline.h"

#include <QAudioDevice>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <cmath>
#include <memory>

namespace {

// Packs samples as 16-bit little-endian bytes whatever the byte order of the host, two bytes per
// sample. The array starts uninitialized, which is fine because the loop fills all of it.
QByteArray pcm(const QList<qint16>& samples)
{
    QByteArray bytes(samples.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < samples.size(); ++i)
        qToLittleEndian<qint16>(samples.at(i), bytes.data() + 2 * i);
    return bytes;
}


// The test server's sine source hands its samples over in blocks of up to two seconds.
constexpr double kSourceBlockSeconds = 2.0;

using Arrivals = QList<QPair<double, qint64>>; // seconds, frames in all by then

// A take holds at most what was captured while it was recorded (the test server's sine
// source hands over 2 s made ahead of time at once: that is cut), and most of it.
bool plausibleTake(double seconds, double recorded)
{
    return seconds >= recorded * 0.5 && seconds <= recorded;
}

double secondsSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

class AudioRecorderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void monoFromBytes_Table_data();
    void monoFromBytes_Table();
    void writeTake_Table_data();
    void writeTake_Table();
    void writeTake_NothingCaptured_NoFile();
    void captureTimeline_Table_data();
    void captureTimeline_Table();
    void idle_StopAndCancel_DoNothing();
    void noMicrophone_InProcessWithoutServer_Refused();
    void noMicrophone_HereWhenNoServer_Refused();
    void record_FromDefaultMicrophone_WritesMonoTake();
    void record_StopWithoutEvents_KeepsBufferedSamples();
    void record_GatheredWhileRecording();
    void record_SecondStart_RefusedSilently();
    void record_Cancel_WritesNothingAndAllowsNewTake();
    void record_MarkTakeStart_LeavesOutWhatCameBefore();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    bool hasMicrophone() const { return m_hasMicrophone; }

    // Replaced by init() before each test row, so a file seen in it was written by the current
    // row.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Set once in initTestCase() and not refreshed, so a device that appears or goes away during
    // the run is not noticed.
    bool m_hasMicrophone = false;
};

void AudioRecorderTest::initTestCase()
{
    // Has to come before the device query below, which may be the first contact with the sound
    // system in this process.
    audiofixtures::forbidAutospawn();
    m_hasMicrophone = !QMediaDevices::defaultAudioInput().isNull();
    if (!m_hasMicrophone)
        qInfo("No sound server or microphone here: the recording checks are skipped and the "
              "\"No hay micrófono disponible.\" checks run instead.");
}

// Qt Test calls this for each data row as well as each plain test. Assigning the new folder
// destroys the previous one, and its files go with it unless cleanup() turned automatic removal
// off.
void AudioRecorderTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void AudioRecorderTest::cleanup()
{
    // Keeps the folder of a failed row on disk so that its WAV files can be examined.
    if (QTest::currentTestFailed())
        m_dir->setAutoRemove(false);
}

// Samples are scaled by 1/32768, so -32768 gives exactly -1.0 while 32767 gives 0.999969482421875,
// just below 1.
void AudioRecorderTest::monoFromBytes_Table_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QList<float>>("mono");

    QTest::newRow("mono") << pcm({0, 16384, -32768, 32767}) << 1
                          << QList<float>{0.0f, 0.5f, -1.0f, 0.999969482421875f};
    // Channels are averaged, not picked or summed: (16384 - 16384) / 2 is 0. The full-scale row
    // tells an average from a sum, since a sum would come out near 2.
    QTest::newRow("stereo opposite halves") << pcm({16384, -16384}) << 2 << QList<float>{0.0f};
    QTest::newRow("stereo full scale") << pcm({32767, 32767}) << 2
                                       << QList<float>{0.999969482421875f};
    // Three bytes hold one whole sample, 8192 / 32768 = 0.25; the leftover byte must not turn into
    // a second sample.
    QTest::newRow("odd last byte ignored") << pcm({8192}) + QByteArray(1, '\x7f') << 1
                                           << QList<float>{0.25f};
    // The first two samples form one stereo frame. The third has no partner for the second
    // channel, so it is dropped and does not become a frame of its own.
    QTest::newRow("partial frame ignored") << pcm({8192, 8192, 100}) << 2
                                           << QList<float>{0.25f};
    QTest::newRow("nothing") << QByteArray() << 1 << QList<float>();
}

void AudioRecorderTest::monoFromBytes_Table()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, channels);
    QFETCH(QList<float>, mono);
    QCOMPARE(AudioRecorder::monoFromBytes(bytes, channels), mono);
}

void AudioRecorderTest::writeTake_Table_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<double>("seconds");

    // Seconds are bytes / 2 / channels / rate. The stereo row has 192000 / 2 / 2 = 48000 frames,
    // one second at 48000; the last row has 22050 / 2 = 11025 frames, half a second at 22050.
    QTest::newRow("44100 mono, 88200 bytes") << 44100 << 1 << 88200 << 1.0;
    QTest::newRow("48000 stereo, one second") << 48000 << 2 << 192000 << 1.0;
    QTest::newRow("22050 mono, half a second") << 22050 << 1 << 22050 << 0.5;
}

void AudioRecorderTest::writeTake_Table()
{
    // Captured bytes as the microphone delivers them become a mono WAV at the capture rate.
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, bytes);
    QFETCH(double, seconds);
    QList<qint16> samples;
    // Dividing by the channel count gives both samples of a stereo frame the same value, so
    // averaging keeps the amplitude. The mono result alternates -8192, 8192 in every row, which is
    // what the last two checks look for.
    for (int i = 0; i < bytes / 2; ++i)
        samples.append(qint16((i / channels) % 2 ? 8192 : -8192));
    const QString file = path(QStringLiteral("voz_1.wav"));

    QCOMPARE(AudioRecorder::writeTake(file, pcm(samples), rate, channels), seconds);

    const soundfiles::FileInfo info = soundfiles::read(file);
    QVERIFY(info.ok);
    QCOMPARE(info.format, soundfiles::wavPcm16());
    QCOMPARE(info.channels, 1);
    QCOMPARE(info.sampleRate, rate);
    QCOMPARE(info.frames, qint64(seconds * rate));
    QCOMPARE(info.pcm16.at(0), short(-8192));
    QCOMPARE(info.pcm16.at(1), short(8192));
}

// No bytes, half a sample and one sample of a stereo pair all hold no whole frame, so the result
// is 0.0 and no file appears. The last call has two good frames but a folder that does not exist:
// a failed write also returns 0.0, so callers can't tell the two cases apart by the value.
void AudioRecorderTest::writeTake_NothingCaptured_NoFile()
{
    const QString file = path(QStringLiteral("voz_1.wav"));
    QCOMPARE(AudioRecorder::writeTake(file, QByteArray(), 44100, 1), 0.0);
    QCOMPARE(AudioRecorder::writeTake(file, QByteArray(1, 'x'), 44100, 1), 0.0);
    QCOMPARE(AudioRecorder::writeTake(file, pcm({5}), 44100, 2), 0.0);
    QVERIFY(!QFile::exists(file));
    QCOMPARE(AudioRecorder::writeTake(path(QStringLiteral("falta/voz.wav")), pcm({5, 6}), 44100, 1),
             0.0);
}

void AudioRecorderTest::captureTimeline_Table_data()
{
    // At 1000 frames a second, so that a frame is a millisecond.
    QTest::addColumn<Arrivals>("arrivals");
    QTest::addColumn<double>("takeStart");
    QTest::addColumn<qint64>("firstKept");
    QTest::addColumn<double>("firstKeptCaptured");

    const Arrivals steady = {{0.025, 20}, {0.045, 40}, {0.065, 60}};
    QTest::newRow("chunks arriving 5 ms after capture") << steady << 0.0 << qint64(0) << 0.005;
    QTest::newRow("a take started later") << steady << 0.030 << qint64(25) << 0.030;
    QTest::newRow("a chunk handled late changes nothing")
        << Arrivals{{0.025, 20}, {0.300, 40}, {0.310, 300}} << 0.0 << qint64(0) << 0.005;
    QTest::newRow("audio made ahead, handed over in 2 s blocks")
        << Arrivals{{2.1, 4000}, {4.2, 6000}} << 0.0 << qint64(1900) << 0.0;
    QTest::newRow("stale audio the source held before the start")
        << Arrivals{{0.050, 700}, {0.070, 720}, {0.090, 740}} << 0.0 << qint64(650) << 0.0;
    QTest::newRow("a take started after every frame") << steady << 1.0 << qint64(60) << 0.065;
    QTest::newRow("nothing arrived") << Arrivals{} << 0.0 << qint64(0) << 0.0;
}

void AudioRecorderTest::captureTimeline_Table()
{
    QFETCH(Arrivals, arrivals);
    QFETCH(double, takeStart);
    QFETCH(qint64, firstKept);
    QFETCH(double, firstKeptCaptured);
    CaptureTimeline timeline(1000);
    for (const auto& [seconds, frames] : arrivals)
        timeline.addArrival(seconds, frames);

    QCOMPARE(timeline.frameCount(), arrivals.isEmpty() ? 0 : arrivals.last().second);
    QCOMPARE(timeline.firstFrameFrom(takeStart), firstKept);
    QVERIFY2(std::fabs(timeline.captureSeconds(firstKept) - firstKeptCaptured) < 1e-9,
             qPrintable(QString::number(timeline.captureSeconds(firstKept))));
}

// Both calls are allowed without a take in progress, in either order. They must not report a
// failure either, because nothing was attempted.
void AudioRecorderTest::idle_StopAndCancel_DoNothing()
{
    AudioRecorder recorder;
    QSignalSpy failed(&recorder, &AudioRecorder::recordingFailed);
    recorder.cancelRecording();
    QCOMPARE(recorder.stopRecording(path(QStringLiteral("voz_1.wav"))), 0.0);
    QVERIFY(!recorder.isRecording());
    QVERIFY(!QFile::exists(path(QStringLiteral("voz_1.wav"))));
    QCOMPARE(failed.count(), 0);
}

void AudioRecorderTest::noMicrophone_InProcessWithoutServer_Refused()
{
    // Given a process that sees no sound server at all.
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the PulseAudio client at a socket path inside the new, empty folder, where nothing
    // listens. The variable is set for the child process alone, so this check works even when the
    // test process itself has a microphone.
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + path(QStringLiteral("nadie")));
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(RECORDER_PROBE), {});
    // Also false when the probe could not be started, so a missing program fails here and not at
    // the output checks.
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(probe.exitCode(), 0);

    // Then recording is refused with the reason.
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'));
    // Guards the two at() calls below, which require valid indexes.
    QVERIFY(lines.size() >= 2);
    QCOMPARE(lines.at(0), QStringLiteral("refused"));
    QCOMPARE(lines.at(1), QStringLiteral("No hay micrófono disponible."));
}

void AudioRecorderTest::noMicrophone_HereWhenNoServer_Refused()
{
    if (hasMicrophone())
        QSKIP("a microphone is there; the probe above checks the refusal");
    AudioRecorder recorder;
    QSignalSpy failed(&recorder, &AudioRecorder::recordingFailed);
    QVERIFY(!recorder.startRecording());
    QVERIFY(!recorder.isRecording());
    // A refused start reports its reason through the signal exactly once, besides returning false,
    // and leaves the recorder idle so that a later stop yields 0.0.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(), QStringLiteral("No hay micrófono disponible."));
    QCOMPARE(recorder.stopRecording(path(QStringLiteral("voz_1.wav"))), 0.0);
}

void AudioRecorderTest::record_FromDefaultMicrophone_WritesMonoTake()
{
    if (!hasMicrophone())
        QSKIP("no microphone: see the \"No hay micrófono disponible.\" checks");
    // Given the test server's microphone, a 440 Hz sine source.
    AudioRecorder recorder;
    QSignalSpy failed(&recorder, &AudioRecorder::recordingFailed);
    QElapsedTimer recording;
    recording.start();
    QVERIFY(recorder.startRecording());
    QVERIFY(recorder.isRecording());

    // When about 0.6 s are recorded.
    QVERIFY(audiofixtures::recordFor(recorder, 0.6));
    const QString file = path(QStringLiteral("voz_1.wav"));
    const double seconds = recorder.stopRecording(file);
    const double recorded = secondsSince(recording);

    // Then the take is a mono 16-bit WAV of that length with the sine in it.
    QCOMPARE(failed.count(), 0);
    QVERIFY(!recorder.isRecording());
    QVERIFY2(plausibleTake(seconds, recorded), qPrintable(QString::number(seconds)));
    const soundfiles::FileInfo info = soundfiles::read(file);
    QVERIFY(info.ok);
    QCOMPARE(info.format, soundfiles::wavPcm16());
    QCOMPARE(info.channels, 1);
    QVERIFY(info.sampleRate > 0);
    QCOMPARE(double(info.frames) / info.sampleRate, seconds);
    const qsizetype from = info.frames / 4;
    QVERIFY(soundfiles::rms(info.samples, from) > 0.05);
    const double hz = soundfiles::zeroCrossingHz(info.samples, info.sampleRate, from);
    QVERIFY2(std::fabs(hz - 440) < 5, qPrintable(QString::number(hz)));
}

void AudioRecorderTest::record_StopWithoutEvents_KeepsBufferedSamples()
{
    if (!hasMicrophone())
        QSKIP("no microphone: see the \"No hay micrófono disponible.\" checks");
    // Given a take whose samples are all still inside the audio source: no event was
    // handled since the start, so readyRead never reached the recorder.
    AudioRecorder recorder;
    QVERIFY(recorder.startRecording());
    // The source hands its first block over about one block after it opens; no event is
    // handled meanwhile. (Its own clock runs ahead with the audio it makes ahead of time,
    // which the take leaves out, so the wall clock measures the wait.)
    QElapsedTimer noEvents;
    noEvents.start();
    while (noEvents.elapsed() < qint64((kSourceBlockSeconds + 0.3) * 1000))
        QThread::msleep(1);

    // Then stopping still collects them.
    const double seconds = recorder.stopRecording(path(QStringLiteral("voz_1.wav")));
    QVERIFY2(seconds > 0.3, qPrintable(QString::number(seconds)));
}

void AudioRecorderTest::record_GatheredWhileRecording()
{
    if (!hasMicrophone())
        QSKIP("no microphone: see the \"No hay micrófono disponible.\" checks");
    // The sound server keeps only about 47 s of a take for this client: the recorder takes
    // the sound over while it records, not only when the take ends.
    AudioRecorder recorder;
    QVERIFY(recorder.startRecording());
    QCOMPARE(recorder.capturedSeconds(), 0.0);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.capturedSeconds() > 0, 30000);
    // What was gathered makes the take (less what the source made ahead of its start).
    QVERIFY(recorder.stopRecording(path(QStringLiteral("voz_1.wav"))) > 0);
    QCOMPARE(recorder.capturedSeconds(), 0.0);
}

void AudioRecorderTest::record_SecondStart_RefusedSilently()
{
    if (!hasMicrophone())
        QSKIP("no microphone: see the \"No hay micrófono disponible.\" checks");
    AudioRecorder recorder;
    QSignalSpy failed(&recorder, &AudioRecorder::recordingFailed);
    QVERIFY(recorder.startRecording());
    // The refusal is told by the return value alone: the first take goes on and no failure is
    // signalled.
    QVERIFY(!recorder.startRecording());
    QVERIFY(recorder.isRecording());
    QCOMPARE(failed.count(), 0);
    recorder.cancelRecording();
}

void AudioRecorderTest::record_Cancel_WritesNothingAndAllowsNewTake()
{
    if (!hasMicrophone())
        QSKIP("no microphone: see the \"No hay micrófono disponible.\" checks");
    AudioRecorder recorder;
    QVERIFY(recorder.startRecording());
    QVERIFY(audiofixtures::recordFor(recorder, 0.2));
    recorder.cancelRecording();
    QVERIFY(!recorder.isRecording());
    QCOMPARE(recorder.stopRecording(path(QStringLiteral("voz_1.wav"))), 0.0);
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());

    // A new take starts afresh.
    QElapsedTimer recording;
    recording.start();
    QVERIFY(recorder.startRecording());
    QVERIFY(audiofixtures::recordFor(recorder, 0.3));
    const double seconds = recorder.stopRecording(path(QStringLiteral("voz_2.wav")));
    QVERIFY2(plausibleTake(seconds, secondsSince(recording)), qPrintable(QString::number(seconds)));
}

void AudioRecorderTest::record_MarkTakeStart_LeavesOutWhatCameBefore()
{
    if (!hasMicrophone())
        QSKIP("no microphone: see the \"No hay micrófono disponible.\" checks");
    // Given a recording whose take is marked to start a while after the microphone opened.
    AudioRecorder recorder;
    QVERIFY(recorder.startRecording());
    QTest::qWait(400);
    QElapsedTimer sinceMark;
    sinceMark.start();
    recorder.markTakeStart();
    QTest::qWait(300);

    // When it stops.
    double lead = -1;
    const double seconds = recorder.stopRecording(path(QStringLiteral("voz_1.wav")), &lead);
    const double marked = secondsSince(sinceMark);

    // Then the take holds only what came after the mark, and its first frame was captured
    // no earlier than the mark and no later than its length before the stop.
    QVERIFY2(plausibleTake(seconds, marked), qPrintable(QString::number(seconds)));
    QVERIFY2(lead >= seconds && lead <= marked, qPrintable(QString::number(lead)));
}

// Lets a shared test program run this class; the result is 0 when all checks passed.
int runAudioRecorderTests(int argc, char** argv)
{
    AudioRecorderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_audiorecorder.moc"
