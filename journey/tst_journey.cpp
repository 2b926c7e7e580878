// A new pupil's afternoon with the whole suite on a real X server, in one temporary home: a
// profile in the launcher, a song in the music editor (accompaniment, chords, melody, a
// voice take from the test command's sine microphone, undo and redo, save, the three
// exports), the song reopened from the launcher's recent files in the staged editor, a
// drawing in the drawing editor (saved, exported, closed with changes both ways) and the
// drawing reopened the same way. Each part runs as a step program of its own, since the two
// editors cannot share one; this test runs them in turn and checks the files they leave.
#include "script.h"

#include "midireader.h"
#include "soundfiles.h"
#include "audiofixtures.h"

#include "suite/perfiles.h"
#include "suite/recientes.h"
#include "suite/sesion.h"
#include "testsupport/copyfolder.h"
#include "testsupport/screencolors.h"
#include "testsupport/screenshot.h"
#include "testsupport/testmain.h"
#include "zurel/audio/audioexporter.h"
#include "zurel/audio/audioformat.h"
#include "zurel/model/project.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <cmath>
#include <memory>

namespace {

constexpr int kStepMs = 300000;

QJsonObject readJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The folders under `root` that hold a "project.json", by name.
QStringList projectFolders(const QString& root)
{
    QStringList found;
    for (const QString& name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (QFileInfo::exists(root + QLatin1Char('/') + name + QStringLiteral("/project.json")))
            found.append(root + QLatin1Char('/') + name);
    }
    return found;
}

QString documents(const QString& relative)
{
    return orvane::platform::documentsFolder() + QLatin1Char('/') + relative;
}

// The pupil's recent files, as the launcher reads them.
QStringList recentPaths(const QString& app)
{
    QStringList paths;
    const QList<murcano::Perfil> profiles = murcano::PerfilesLocales::listar();
    if (profiles.isEmpty())
        return paths;
    for (const murcano::ArchivoReciente& entry : murcano::Recientes::listar(profiles.first().id)) {
        if (entry.app == app)
            paths.append(entry.ruta);
    }
    return paths;
}

// The name of a MIDI track (its 0x03 meta event) and how many notes it starts.
struct MidiTrackSummary
{
    QString name;
    int notes = 0;
};

QList<MidiTrackSummary> summarize(const ReadFile& midi)
{
    QList<MidiTrackSummary> tracks;
    for (const ReadTrack& track : midi.tracks) {
        MidiTrackSummary summary;
        for (const ReadEvent& event : track.events) {
            if (event.status == 0xff && event.metaType == 0x03)
                summary.name = QString::fromUtf8(event.data);
            else if ((event.status & 0xf0) == 0x90 && event.data.size() >= 2 && event.data.at(1) != 0)
                ++summary.notes;
        }
        tracks.append(summary);
    }
    return tracks;
}

double seconds(const soundfiles::FileInfo& sound)
{
    return sound.sampleRate > 0 ? double(sound.frames) / sound.sampleRate : 0;
}

} // namespace

class JourneyTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void launcher_newProfileOpensTheSession();
    void musicEditor_songIsStoredRecordedAndExported();
    void launcher_recentSongOpensInTheEditor();
    void drawingEditor_drawingsAreStoredExportedAndAskedFor();
    void launcher_recentDrawingOpensInTheEditor();

private:
    // Runs a step program in the shared home on the suite copy; false, with its output in
    // the failure message, when one of its steps failed.
    void runStep(const QString& program, const QString& workingFolder, const QStringList& steps = {});
    void checkSong(const Project& song);
    void checkSongExports(const Project& song);
    void checkDrawings();

    std::unique_ptr<QTemporaryDir> m_work;
    QString m_suite;
    bool m_hasMicrophone = false;
    bool m_failed = false;
    QString m_songFolder;
    QJsonObject m_storedSong;
    QJsonObject m_storedHouse;
};

void JourneyTest::initTestCase()
{
    if (!testsupport::onRealXServer())
        QSKIP("the journey runs on a real X server (ctest -L journey)");
    audiofixtures::forbidAutospawn();
    m_hasMicrophone = audiofixtures::hasMicrophone();
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    // The editors write their content manifests beside themselves, and the launcher starts
    // them from its own folder: the suite runs from a copy.
    m_suite = m_work->filePath(QStringLiteral("suite"));
    const QString stage = QStringLiteral(ORVANE_STAGE);
    for (const QString& app : {QStringLiteral("Zurel"), QStringLiteral("Fendra")})
        QVERIFY(testsupport::copyFolder(stage + QLatin1Char('/') + app, m_suite + QLatin1Char('/') + app,
                                        testsupport::Links::Keep));
    QVERIFY(QFile::copy(stage + QStringLiteral("/versiones.json"), m_suite + QStringLiteral("/versiones.json")));
}

void JourneyTest::init()
{
    if (m_failed)
        QSKIP("an earlier part of the journey failed");
}

void JourneyTest::cleanup()
{
    if (QTest::currentTestFailed()) {
        m_failed = true;
        m_work->setAutoRemove(false);
        qInfo("The suite copy and its files are kept in %s", qPrintable(m_work->path()));
    }
}

void JourneyTest::cleanupTestCase()
{
    m_work.reset();
}

void JourneyTest::runStep(const QString& program, const QString& workingFolder, const QStringList& steps)
{
    QProcess step;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(journey::kHomeVariable), qEnvironmentVariable("HOME"));
    environment.insert(QString::fromLatin1(journey::kSuiteVariable), m_suite);
    step.setProcessEnvironment(environment);
    step.setWorkingDirectory(workingFolder);
    step.setProcessChannelMode(QProcess::MergedChannels);
    step.start(program, steps);
    const bool ended = step.waitForFinished(kStepMs);
    if (!ended) {
        step.kill();
        step.waitForFinished();
    }
    const QByteArray output = step.readAll();
    QVERIFY2(ended && step.exitStatus() == QProcess::NormalExit && step.exitCode() == 0,
             qPrintable(QStringLiteral("%1 %2 failed (%3):\n%4")
                            .arg(QFileInfo(program).fileName(), steps.join(QLatin1Char(' ')),
                                 !ended ? QStringLiteral("did not end")
                                 : step.exitStatus() == QProcess::CrashExit
                                     ? QStringLiteral("crashed")
                                     : QStringLiteral("exit code %1").arg(step.exitCode()),
                                 QString::fromUtf8(output))));
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith("QINFO"))
            qInfo("%s", line.constData());
    }
}

void JourneyTest::launcher_newProfileOpensTheSession()
{
    runStep(QStringLiteral(JOURNEY_LAUNCHER_STEP), m_work->path(), {QStringLiteral("newProfile")});
    if (QTest::currentTestFailed())
        return;
    const QList<murcano::Perfil> profiles = murcano::PerfilesLocales::listar();
    QCOMPARE(profiles.size(), 1);
    QCOMPARE(profiles.first().nombre, journey::profileName());
    QVERIFY(QFileInfo::exists(murcano::Sesion::rutaArchivo()));
}

void JourneyTest::musicEditor_songIsStoredRecordedAndExported()
{
    runStep(QStringLiteral(JOURNEY_MUSIC_STEP), m_suite + QStringLiteral("/Zurel"));
    if (QTest::currentTestFailed())
        return;
    const QStringList songs = projectFolders(documents(QStringLiteral("Zurel")));
    QCOMPARE(songs.size(), 1);
    m_songFolder = songs.first();
    QCOMPARE(recentPaths(QStringLiteral("zurel")), QStringList{m_songFolder});

    // The stored song reads back whole.
    m_storedSong = readJson(m_songFolder + QStringLiteral("/project.json"));
    const std::unique_ptr<Project> song(Project::fromJson(m_storedSong));
    checkSong(*song);
    if (QTest::currentTestFailed())
        return;
    checkSongExports(*song);
}

void JourneyTest::checkSong(const Project& song)
{
    QCOMPARE(song.name, journey::songName());
    QCOMPARE(song.bpm, journey::kSongBpm);
    QCOMPARE(song.keySignature.rootPitchClass, journey::kSongKey);
    QStringList layers;
    for (const Track& track : song.tracks) {
        if (track.isAccompaniment) {
            layers.append(track.layerId);
            QCOMPARE(track.loopBlocks.size(), 1);
        }
    }
    QCOMPARE(layers, journey::songLayers());
    QCOMPARE(song.harmonyTrack.blocks.size(), 4);
    for (int bar = 0; bar < 4; ++bar)
        QCOMPARE(song.harmonyTrack.blocks.at(bar).events.value(0).degree, journey::kSongChordDegrees[bar]);
    QCOMPARE(song.tracks.first().melodyBlocks.value(0).notes.size(), 7);

    if (!m_hasMicrophone) {
        qInfo("No microphone here: the song has no take to check.");
        QVERIFY(song.audioTracks.isEmpty());
        return;
    }
    // The take, in the song's folder, lies where it was sung and holds the microphone's
    // 440 Hz for as long as the clip says.
    QCOMPARE(song.audioTracks.size(), 1);
    QCOMPARE(song.audioTracks.first().clips.size(), 1);
    const AudioClip& clip = song.audioTracks.first().clips.first();
    const double secondsPerBeat = 60.0 / song.bpm;
    // The step checks the placement against the playhead the take started from, which the
    // pause left a moment after the bar line clicked: here, the take starts at that bar.
    const double tolerance = journey::kTakeToleranceSeconds / secondsPerBeat;
    QVERIFY2(clip.offsetBeats >= journey::kTakeBeat - tolerance
                 && clip.offsetBeats <= journey::kTakeBeat + journey::kTakeStartSlackBeats + tolerance,
             qPrintable(QString::number(clip.offsetBeats)));
    const soundfiles::FileInfo take = soundfiles::read(m_songFolder + QLatin1Char('/') + clip.audioFilePath);
    QVERIFY2(take.ok, qPrintable(clip.audioFilePath));
    QVERIFY(seconds(take) > 2.0);
    QVERIFY(std::fabs(seconds(take) - clip.durationBeats * secondsPerBeat) < 1e-3);
    const QList<float> voice = soundfiles::channel(take.samples, take.channels, 0);
    QVERIFY(soundfiles::rms(voice) > 0.05);
    QVERIFY(std::fabs(soundfiles::zeroCrossingHz(voice, take.sampleRate) - 440) < 10);
}

void JourneyTest::checkSongExports(const Project& song)
{
    // The song and its last note's release, then 2 s of tail.
    const double songSeconds = song.endBeat() * 60.0 / song.bpm;
    const double tailSeconds = double(audioformat::kTailFrames) / audioformat::kSampleRate;
    const soundfiles::FileInfo wav = soundfiles::read(journey::exportPath(
        QStringLiteral("Zurel"), journey::songName(), QStringLiteral(".wav")));
    const soundfiles::FileInfo mp3 = soundfiles::read(journey::exportPath(
        QStringLiteral("Zurel"), journey::songName(), QStringLiteral(".mp3")));
    for (const soundfiles::FileInfo* audio : {&wav, &mp3}) {
        QVERIFY(audio->ok);
        QCOMPARE(audio->sampleRate, 44100);
        QCOMPARE(audio->channels, 2);
        for (int side = 0; side < 2; ++side)
            QVERIFY2(soundfiles::rms(soundfiles::channel(audio->samples, 2, side)) > 0.01, "a silent export");
    }
    qInfo("song %.3f s, WAV %.3f s, MP3 %.3f s", songSeconds, seconds(wav), seconds(mp3));
    QVERIFY2(seconds(wav) >= songSeconds + tailSeconds - 1.0 / 44100 && seconds(wav) <= songSeconds + tailSeconds + 1.0,
             qPrintable(QString::number(seconds(wav))));
    QVERIFY2(std::fabs(seconds(mp3) - seconds(wav)) < 0.1, qPrintable(QString::number(seconds(mp3))));

    QFile midiFile(journey::exportPath(QStringLiteral("Zurel"), journey::songName(), QStringLiteral(".mid")));
    QVERIFY(midiFile.open(QIODevice::ReadOnly));
    const ReadFile midi = readMidi(midiFile.readAll());
    QVERIFY2(midi.ok, qPrintable(midi.error));
    QCOMPARE(midi.format, 1);
    // The conductor, the melody, the three layers and the chords.
    const QList<MidiTrackSummary> tracks = summarize(midi);
    QCOMPARE(tracks.size(), 2 + int(song.tracks.size()));
    QCOMPARE(tracks.at(0).notes, 0);
    for (int i = 0; i < song.tracks.size(); ++i) {
        QCOMPARE(tracks.at(1 + i).name, song.tracks.at(i).name);
        QVERIFY2(tracks.at(1 + i).notes > 0, qPrintable(song.tracks.at(i).name));
    }
    QCOMPARE(tracks.at(1).notes, 7);
    QCOMPARE(tracks.last().name, QStringLiteral("Acordes"));
    QVERIFY(tracks.last().notes >= 4 * 3);
}

void JourneyTest::launcher_recentSongOpensInTheEditor()
{
    runStep(QStringLiteral(JOURNEY_LAUNCHER_STEP), m_work->path(), {QStringLiteral("reopenSong")});
    if (QTest::currentTestFailed())
        return;
    // The editor opened the song and closed it without changing what was stored.
    QCOMPARE(readJson(m_songFolder + QStringLiteral("/project.json")), m_storedSong);
}

void JourneyTest::drawingEditor_drawingsAreStoredExportedAndAskedFor()
{
    runStep(QStringLiteral(JOURNEY_DRAWING_STEP), m_work->path());
    if (QTest::currentTestFailed())
        return;
    checkDrawings();
}

void JourneyTest::checkDrawings()
{
    // The house with the stroke drawn after its export, and the tree stored at the question.
    QMap<QString, int> shapes;
    QString houseFolder;
    for (const QString& folder : projectFolders(documents(QStringLiteral("Fendra/proyectos")))) {
        const QJsonObject drawing = readJson(folder + QStringLiteral("/project.json"));
        const QString name = drawing.value(QStringLiteral("projectName")).toString();
        shapes.insert(name, int(drawing.value(QStringLiteral("shapes")).toArray().size()));
        QVERIFY2(!QImage(folder + QStringLiteral("/thumbnail.png")).isNull(), qPrintable(name));
        if (name == journey::houseName()) {
            houseFolder = folder;
            m_storedHouse = drawing;
        }
    }
    QCOMPARE(shapes, (QMap<QString, int>{{journey::houseName(), 5}, {journey::treeName(), 2}}));
    QVERIFY(recentPaths(QStringLiteral("fendra")).contains(houseFolder));

    // The exports hold the house as it was then: four shapes.
    QFile svg(journey::exportPath(QStringLiteral("Fendra"), journey::houseName(), QStringLiteral(".svg")));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&svg);
    int drawn = 0;
    bool isSvg = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        isSvg = isSvg || reader.name() == QLatin1String("svg");
        const QStringList shapesOfSvg{"path", "rect", "ellipse", "circle", "line", "polyline", "polygon"};
        drawn += shapesOfSvg.contains(reader.name().toString()) ? 1 : 0;
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QVERIFY(isSvg);
    QVERIFY2(drawn >= 4, qPrintable(QString::number(drawn)));

    const QImage png(journey::exportPath(QStringLiteral("Fendra"), journey::houseName(), QStringLiteral(".png")));
    QVERIFY(!png.isNull());
    QCOMPARE(png.size(), QSize(800, 600));
    QVERIFY(testsupport::distinctColours(png) > 2);
}

void JourneyTest::launcher_recentDrawingOpensInTheEditor()
{
    runStep(QStringLiteral(JOURNEY_LAUNCHER_STEP), m_work->path(), {QStringLiteral("reopenDrawing")});
    if (QTest::currentTestFailed())
        return;
    for (const QString& folder : projectFolders(documents(QStringLiteral("Fendra/proyectos")))) {
        const QJsonObject drawing = readJson(folder + QStringLiteral("/project.json"));
        if (drawing.value(QStringLiteral("projectName")).toString() == journey::houseName())
            QCOMPARE(drawing, m_storedHouse);
    }
}

static int runJourney(int argc, char** argv)
{
    JourneyTest test;
    return QTest::qExec(&test, argc, argv);
}

int main(int argc, char** argv)
{
    return testsupport::runTestSuites<QGuiApplication>(argc, argv, {runJourney});
}

#include "tst_journey.moc"
