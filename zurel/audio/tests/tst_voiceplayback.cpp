/*
 * Checks how PlaybackEngine plays recorded voice clips next to the notes: one mix of the whole
 * song is rendered into a QBuffer, and starting, seeking or looping only moves the read position
 * in it. The tests find that buffer among the engine's children and compare its position and
 * contents with values worked out from beats. Time comes from a manual clock, so a loop wrap is
 * provoked by setting the seconds and ticking the engine. The live checks need an audio output and
 * are skipped without one.
 */
#include "audiofixtures.h"
#include "enginefixture.h"
#include "testsupport/testselect.h"
#include "soundfiles.h"

#include "zurel/audio/audioexporter.h"
#include "zurel/audio/playbackengine.h"
#include "zurel/audio/soundfontplayer.h"
#include "zurel/model/project.h"

#include <QAudioDevice>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace enginefixture;

namespace {

// Two interleaved channels of 4-byte floats.
constexpr qint64 kBytesPerFrame = 8;
// Half a second per beat at 44100 frames per second.
constexpr qint64 kFramesPerBeat = 22050; // 120 bpm


} // namespace

class VoicePlaybackTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void voiceBuffer_PlayFromBeat_SeeksIntoWholeMix_data();
    void voiceBuffer_PlayFromBeat_SeeksIntoWholeMix();
    void voiceMix_RenderedBeforeClockStarts();
    void voiceMix_ReusedUntilVoicesKeyOrTuningChange();
    void voiceMix_LoopWrap_SeeksWithoutRendering();
    void voiceMix_NoFolderOrNoClips_NoOutput();

private:
    QBuffer* voiceBuffer() const;

    QTemporaryDir m_dir;
    // Found out once in initTestCase; the tests that need a running output skip themselves when it
    // is false.
    bool m_hasOutput = false;
    std::unique_ptr<SoundfontPlayer> m_player;
    std::unique_ptr<PlaybackEngine> m_engine;
    std::unique_ptr<Project> m_song;
    ManualClock* m_clock = nullptr;
};

void VoicePlaybackTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Comes before the first device query, the first call here that can touch a sound server.
    audiofixtures::forbidAutospawn();
    m_hasOutput = !QMediaDevices::defaultAudioOutput().isNull();
    if (!m_hasOutput)
        qInfo("No sound server here: the live voice playback checks need the PulseAudio null "
              "sink that tools/suite.sh test starts, and are skipped.");
    // Three seconds of a 440 Hz take at 22050 Hz, resampled by the mix.
    QVERIFY(soundfiles::write(m_dir.filePath(QStringLiteral("voz_1.wav")),
                              soundfiles::wavPcm16(), 22050, 1,
                              soundfiles::tone(440, 3.0, 22050, 0.5f)));
}

// Builds a fresh engine, clock and song for each test and data row, so render counts start at 0.
// The engine gets plain pointers to the player and the song, which this fixture owns and must keep
// alive.
void VoicePlaybackTest::init()
{
    m_player = std::make_unique<SoundfontPlayer>(SoundfontPlayer::Mode::OfflineRender);
    m_engine = std::make_unique<PlaybackEngine>(m_player.get(), nullptr, nullptr);
    m_clock = installClock(*m_engine);
    // A 120 bpm song of two bars holding one clip over its first 6 beats.
    m_song = std::make_unique<Project>();
    m_song->bpm = 120;
    AudioTrack voice;
    AudioClip clip;
    clip.audioFilePath = QStringLiteral("voz_1.wav");
    // At 120 bpm, 6 beats last 3 seconds, exactly the length of the recorded take.
    clip.durationBeats = 6;
    voice.clips.append(clip);
    m_song->audioTracks.append(voice);
    m_engine->setProject(m_song.get());
    m_engine->setVoiceFolder(m_dir.path());
}

void VoicePlaybackTest::cleanup()
{
    // The engine goes first because it still holds pointers to the other two.
    m_engine.reset();
    m_player.reset();
    m_song.reset();
}

// Gets at the output through the QObject tree. A null result means that no voice output is
// running, which several tests check for.
QBuffer* VoicePlaybackTest::voiceBuffer() const
{
    // Buffers of stopped runs wait for deferred deletion; the live one is open.
    for (QBuffer* buffer : m_engine->findChildren<QBuffer*>()) {
        if (buffer->isOpen())
            return buffer;
    }
    return nullptr;
}

// Positions are bytes from beat 0. Beat 1.00001 is frame 22050.22, cut to 22050, which is byte
// 176400; a position that is not a multiple of 8 would split a frame and mix up the channels. Beat
// 12 lies past the 8 beats of the song and stops at its end, byte 1411200.
void VoicePlaybackTest::voiceBuffer_PlayFromBeat_SeeksIntoWholeMix_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<qint64>("position");

    const qint64 size = 8 * kFramesPerBeat * kBytesPerFrame;
    QTest::newRow("from the start") << 0.0 << qint64(0);
    QTest::newRow("beat 4 is 2 seconds in") << 4.0 << 2 * 44100 * kBytesPerFrame;
    QTest::newRow("a fraction truncates to a frame") << 1.00001 << 22050 * kBytesPerFrame;
    QTest::newRow("beyond the song") << 12.0 << size;
}

void VoicePlaybackTest::voiceBuffer_PlayFromBeat_SeeksIntoWholeMix()
{
    if (!m_hasOutput)
        QSKIP("no sound server: run through tools/suite.sh test for its null sink");
    QFETCH(double, from);
    QFETCH(qint64, position);

    m_engine->play(from);

    // The buffer holds the whole song's voice mix from beat 0, as the export renders it.
    QBuffer* buffer = voiceBuffer();
    QVERIFY(buffer);
    const QList<float> mix = AudioExporter::renderVoiceMix(*m_song, m_dir.path(),
                                                           8 * kFramesPerBeat);
    QCOMPARE(buffer->size(), qint64(mix.size()) * qint64(sizeof(float)));
    QVERIFY(buffer->data() == QByteArray(reinterpret_cast<const char*>(mix.constData()),
                                         buffer->size()));
    // The output has not been given a turn of the event loop yet.
    QCOMPARE(buffer->pos(), position);
    m_engine->stop();
    QVERIFY(!voiceBuffer());
}

void VoicePlaybackTest::voiceMix_RenderedBeforeClockStarts()
{
    if (!m_hasOutput)
        QSKIP("no sound server: run through tools/suite.sh test for its null sink");
    QList<int> rendersAtRestart;
    // Runs at the moment the clock restarts. A list holding just 1 proves both a single restart
    // and a finished mix by then; rendering afterwards would let the clock run ahead of the
    // voices.
    m_clock->onRestart = [&] { rendersAtRestart.append(m_engine->voiceMixRenderCount()); };
    m_engine->play(0);
    QCOMPARE(rendersAtRestart, QList<int>({1}));
    QVERIFY(voiceBuffer());
    m_engine->stop();
}

void VoicePlaybackTest::voiceMix_ReusedUntilVoicesKeyOrTuningChange()
{
    if (!m_hasOutput)
        QSKIP("no sound server: run through tools/suite.sh test for its null sink");
    m_engine->play(0);
    QCOMPARE(m_engine->voiceMixRenderCount(), 1);

    // Seeking, pausing and playing again, a metronome toggle and a note edit reuse it.
    m_engine->setPlayheadBeat(3);
    m_engine->pause();
    m_engine->play(-1);
    m_engine->setMetronomeEnabled(true);
    m_song->tracks.append(melodyTrack({{60, 0, 1}}, QStringLiteral("gm_piano"), 4));
    m_engine->play(1);
    QCOMPARE(m_engine->voiceMixRenderCount(), 1);
    QCOMPARE(voiceBuffer()->pos(), kFramesPerBeat * kBytesPerFrame);

    // A new key, a clip's tuning and a clip's gain are heard.
    m_song->keySignature.rootPitchClass = 7;
    m_engine->play(0);
    QCOMPARE(m_engine->voiceMixRenderCount(), 2);
    m_song->audioTracks[0].clips[0].tune.intensity = 0.9f;
    m_engine->play(0);
    QCOMPARE(m_engine->voiceMixRenderCount(), 3);
    m_song->audioTracks[0].clips[0].gain = 0.5f;
    m_engine->play(0);
    QCOMPARE(m_engine->voiceMixRenderCount(), 4);
    m_engine->stop();
}

void VoicePlaybackTest::voiceMix_LoopWrap_SeeksWithoutRendering()
{
    if (!m_hasOutput)
        QSKIP("no sound server: run through tools/suite.sh test for its null sink");
    // Given the loop 2 to 6 playing from 0.
    m_engine->setLoopRange(2, 6);
    m_engine->play(0);
    QCOMPARE(m_engine->voiceMixRenderCount(), 1);

    // When the clock passes the loop end by half a beat.
    m_clock->setSeconds(3.25); // beat 6.5
    tick(*m_engine);

    // Then the voices continue at 2.5 from the same mix.
    QCOMPARE(m_engine->voiceMixRenderCount(), 1);
    QBuffer* buffer = voiceBuffer();
    QVERIFY(buffer);
    QCOMPARE(buffer->pos(), qint64(2.5 * kFramesPerBeat) * kBytesPerFrame);
    m_engine->stop();
}

void VoicePlaybackTest::voiceMix_NoFolderOrNoClips_NoOutput()
{
    // No skip is needed in this test: nothing should be opened, with or without a sound server.
    m_engine->setVoiceFolder(QString());
    m_engine->play(0);
    QVERIFY(!voiceBuffer());
    QCOMPARE(m_engine->voiceMixRenderCount(), 0);
    m_engine->stop();

    // The folder is restored first, so the missing clips are the only reason left for having no
    // output.
    m_engine->setVoiceFolder(m_dir.path());
    m_song->audioTracks[0].clips.clear();
    m_engine->play(0);
    QVERIFY(!voiceBuffer());
    QCOMPARE(m_engine->voiceMixRenderCount(), 0);
    m_engine->stop();
}

int runVoicePlaybackTests(int argc, char** argv)
{
    VoicePlaybackTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_voiceplayback.moc"
