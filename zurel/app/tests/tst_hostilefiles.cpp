// Files made to take all the memory (a song stretched every way its numbers allow, a
// content package of bars of 4e-9 beats, a voice file of minutes of eight channels) through
// the real window, in a child process held to 1 GB: it opens, plays and exports the song,
// imports the voice file, stays within the limit and says why it refuses.
#include "windowfixture.h"

#include "zurel/app/mainwindow.h"
#include "zurel/app/projectstorageprovider.h"
#include "zurel/audio/playbackengine.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/project.h"

#include "enginefixture.h"
#include "soundfiles.h"

#include "testsupport/filedialogdriver.h"
#include "testsupport/memorylimit.h"
#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace windowfixture;

namespace {

// Set in the child process that runs the test under the memory limit.
const char* const kChildVariable = "ZUREL_TEST_MEMORY_LIMITED";
constexpr int kLimitMegabytes = 1024;

// A loop block of a billion beats of a shipped rhythm, a block a billion beats out whose
// note lasts 1e300 beats, a loop of the short-bar package, a voice clip of the crafted file,
// levels beyond a float and a chord two billion bars out.
const QByteArray kWildSong = R"({"name": "Salvaje", "bpm": 120, "tracks": [
    {"name": "Bajo", "instrumentId": "gm_bajo", "volume": 1e39, "isAccompaniment": true,
     "layerId": "tropical_cumbia_bajo",
     "loopBlocks": [{"startBeat": 0, "durationBeats": 1e9, "rhythmId": "tropical_cumbia",
                     "layerId": "tropical_cumbia_bajo", "section": "Normal", "variantIndex": 2}]},
    {"name": "Lejos", "instrumentId": "gm_piano", "humanize": {"intensity": 1e39},
     "melodyBlocks": [{"startBeat": 1e12, "durationBeats": 1e300,
                       "notes": [{"pitch": 1e9, "durationBeats": 1e300, "velocity": 1e9}]}]},
    {"name": "Corto", "isAccompaniment": true, "layerId": "corto_bajo",
     "loopBlocks": [{"durationBeats": 4, "rhythmId": "corto", "layerId": "corto_bajo"}]}],
  "audioTracks": [{"volume": 1e39, "clips": [{"audioFilePath": "voz.wav", "gain": 1e39}]}],
  "harmonyTrack": {"volume": 1e39, "blocks": [
    {"barIndex": 2000000000, "events": [{"degree": -2147483648, "durationBeats": 1e300}]}]}})";

const QByteArray kShortBarsPackage = R"({"rhythm": {"id": "corto",
    "timeSignature": {"numerator": 1, "denominator": 1000000000}},
  "loopLayers": [{"id": "corto_bajo", "rhythmId": "corto", "instrumentId": "gm_bajo"}],
  "loopVariants": [{"layerId": "corto_bajo", "notes": [{"pitch": 40}]}]})";

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Plays from beat 0 and moves the clock 30 minutes on: playback must have stopped there.
bool playsThirtyMinutesAndStops(PlaybackEngine& engine, enginefixture::ManualClock& clock)
{
    engine.play(0);
    if (!engine.isPlaying())
        return false;
    clock.setSeconds(30 * 60);
    enginefixture::tick(engine);
    return !engine.isPlaying();
}

} // namespace

class HostileFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void wildFiles_UnderOneGigabyte_SaysWhy();
};

void HostileFilesTest::wildFiles_UnderOneGigabyte_SaysWhy()
{
    if (qEnvironmentVariableIsEmpty(kChildVariable)) {
        // A test past the limit ends its process, not the machine: the body runs in a child.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        testsupport::limitMemory(child, kLimitMegabytes);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("wildFiles_UnderOneGigabyte_SaysWhy")});
        // Within Qt Test's five minutes for a function, so that a child that hangs is ended
        // here and its output shown.
        const bool finished = child.waitForFinished(240000);
        if (!finished) {
            child.kill();
            child.waitForFinished(10000);
        }
        const QByteArray output = child.readAll();
        QVERIFY2(finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
                     && output.contains("Totals: 3 passed, 0 failed"),
                 output.right(6000).constData());
        return;
    }

    // Given the staged content with the short-bar package beside it, and the wild song
    // stored with a voice file whose few hundred bytes claim 28 minutes of 8 channels
    QTemporaryDir files;
    QVERIFY(files.isValid());
    StagedResources resources;
    QVERIFY(resources.isValid());
    QVERIFY(writeFile(resources.resourcesPath() + QStringLiteral("/loops/installed/corto.content.json"),
                      kShortBarsPackage));
    const auto window = makeWindow();
    QVERIFY(window->loops->findRhythm(QStringLiteral("tropical_cumbia")));
    QVERIFY(!window->loops->findRhythm(QStringLiteral("corto")));
    const QString folder = window->storage->projectFolder(QStringLiteral("salvaje"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(folder + QStringLiteral("/project.json"), kWildSong));
    QVERIFY(soundfiles::writeSilentFlac(folder + QStringLiteral("/voz.wav"), 192000, 8, 1000,
                                        qint64(192000) * 60 * 28));

    // When it is opened, then it says that numbers were held to their ranges and holds
    // what the editor can show
    BoxLog opened;
    answerBox(QMessageBox::Ok, &opened);
    window->openProject(QStringLiteral("salvaje"));
    QCOMPARE(opened.size(), 1);
    QVERIFY2(opened.entries().first().startsWith(QStringLiteral(
                 "Abrir proyecto|Algunos datos de «Salvaje» no se pudieron leer y se reemplazaron: ")),
             qPrintable(opened.entries().first()));
    QCOMPARE(window->currentProjectId, QStringLiteral("salvaje"));
    Project& song = *window->project;
    QCOMPARE(song.tracks.size(), 3);
    QCOMPARE(song.tracks[0].volume, 1.0f);
    QCOMPARE(song.tracks[0].loopBlocks[0].durationBeats, 100000.0);
    QCOMPARE(song.tracks[1].melodyBlocks[0].notes[0].pitch, 127);

    // and it plays its first 30 minutes, metronome on, and stops
    enginefixture::ManualClock* clock = enginefixture::installClock(*window->engine);
    window->engine->setMetronomeEnabled(true);
    QVERIFY(playsThirtyMinutesAndStops(*window->engine, *clock));

    // The same when the song is stretched past what a file can give
    song.tracks[0].loopBlocks[0].durationBeats = 1e9;
    song.tracks[1].melodyBlocks[0].startBeat = 1e12;
    window->snapshotAndRefresh();
    QVERIFY(playsThirtyMinutesAndStops(*window->engine, *clock));

    // The WAV export refuses and says why; the MIDI export writes the first 30 minutes
    BoxLog log;
    const QString wav = files.filePath(QStringLiteral("salvaje.wav"));
    const auto wavDialog = testsupport::answerFileDialog(wav, [&log] { answerBox(QMessageBox::Ok, &log); });
    window->exportAudio(false);
    QVERIFY(wavDialog->shown);
    QCOMPARE(log, QStringList{QStringLiteral("Exportar|Falló la exportación: No pude exportar: "
                                             "la canción dura más de 30 minutos.")});
    QVERIFY(!QFileInfo::exists(wav));
    const QString midi = files.filePath(QStringLiteral("salvaje.mid"));
    const auto midiDialog = testsupport::answerFileDialog(midi);
    window->exportMidi();
    QVERIFY(midiDialog->shown);
    QVERIFY(QFileInfo(midi).size() > 0);

    // Importing three real minutes of 8 channels at 192 kHz (1.1 GB decoded) is refused
    // with the reason
    const QString voice = files.filePath(QStringLiteral("coro.wav"));
    QVERIFY(soundfiles::writeSilentFlac(voice, 192000, 8, qint64(192000) * 180));
    log.clear();
    const auto importDialog = testsupport::answerFileDialog(voice, [&log] { answerBox(QMessageBox::Ok, &log); });
    window->importVoiceFile();
    QVERIFY(importDialog->shown);
    QCOMPARE(log, QStringList{QStringLiteral(
                      "Importar audio|No pude leer el archivo: es demasiado largo.")});
    QCOMPARE(song.audioTracks.size(), 1);
    QCOMPARE(song.audioTracks[0].clips.size(), 1);
}

static int runHostileFilesTests(int argc, char** argv)
{
    HostileFilesTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
ORVANE_REGISTER_SUITE(runHostileFilesTests);

#include "tst_hostilefiles.moc"
