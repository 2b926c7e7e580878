// The editor commands on the real window: tracks, loops from the staged library, voice
// takes from the test sound server's microphone, imports of files written with libsndfile,
// and exports read back by independent readers.
#include "windowfixture.h"

#include "zurel/app/mainwindow.h"
#include "zurel/app/projectstorageprovider.h"

#include "zurel/audio/audiodecoder.h"
#include "zurel/audio/audioexporter.h"
#include "zurel/audio/audiorecorder.h"
#include "zurel/audio/midiexporter.h"
#include "zurel/audio/playbackengine.h"
#include "zurel/model/project.h"
#include "zurel/model/undostack.h"
#include "zurel/views/trackarranger.h"

#include "audiofixtures.h"
#include "enginefixture.h"
#include "midireader.h"
#include "soundfiles.h"

#include "platform/platform.h"
#include "testsupport/filedialogdriver.h"
#include "testsupport/modaldriver.h"
#include "testsupport/pipemicrophone.h"
#include "testsupport/pipesoundserver.h"
#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using namespace windowfixture;

namespace {

using SongSetup = std::function<void(Project&)>;

// Ids from the staged library. Tests compare them as stored in a block, so they have to name
// content that library really holds, and the rows for unknown content rely on the opposite: ids
// close to these that it lacks.
const QString kCumbia = QStringLiteral("tropical_cumbia");
const QString kCumbiaBass = QStringLiteral("tropical_cumbia_bajo");
// Boxes are logged as "title|text", so one string checks both parts. This one is the refusal of a
// loop that would need a new track; kLimit below is the refusal of addTrack(), and the two differ
// in wording though the limit is the same 13.
const QString kFull = QStringLiteral("Zurels|No quedan zurels libres.");
const QString kLimit = QStringLiteral("Zurels|Se alcanzó el máximo de 13 zurels de notas.");

// Leaves isAccompaniment and layerId as a Track starts out. The tests take such a track for a
// melody track, and one row sets only layerId on it to show that a layer id alone does not make it
// a target for loops.
Track melodyTrack(const QString& name)
{
    Track track;
    track.name = name;
    track.instrumentId = QStringLiteral("gm_piano");
    return track;
}

// The layer id doubles as the track's name, so a list of names also shows where the accompaniment
// tracks lie. An empty id gives an accompaniment track without a layer, which the caller then
// fills with a block that names one.
Track accompanimentTrack(const QString& layerId)
{
    Track track;
    track.name = layerId;
    track.instrumentId = QStringLiteral("gm_bajo");
    track.isAccompaniment = true;
    track.layerId = layerId;
    return track;
}

// Builds a setup with `melody` tracks M1, M2 and so on, followed by one accompaniment track per
// layer. tracks(1, {"a", "b"}) gives M1, a, b: index 0 is the melody and the accompaniment starts
// at 1, which is what the expected indexes in the tables count on.
SongSetup tracks(int melody, const QStringList& layers)
{
    // Captures by value: the setup is stored in a table row and runs in the test, long after the
    // arguments of tracks() are gone. Captured references would dangle by then.
    return [=](Project& song) {
        song.tracks.clear();
        for (int i = 0; i < melody; ++i)
            song.tracks.append(melodyTrack(QStringLiteral("M%1").arg(i + 1)));
        for (const QString& layer : layers)
            song.tracks.append(accompanimentTrack(layer));
    };
}

QStringList trackNames(const Project& song)
{
    QStringList names;
    for (const Track& track : song.tracks)
        names.append(track.name);
    return names;
}

// Loads the song as a file the store wrote, the way a song with any number of tracks
// reaches the window.
void openSong(MainWindow& window, const SongSetup& setup, const QString& id = QStringLiteral("cargada"))
{
    // The setup changes a fresh Project that has only its name set, so it can override anything,
    // the tempo and the meter included, before the song is stored.
    Project song;
    song.name = QStringLiteral("Cargada");
    setup(song);
    // The checks in here return from this helper only. The calling test goes on after a failure,
    // which QtTest has nevertheless recorded.
    QVERIFY(window.storage->saveProject(id, song));
    window.openProject(id);
    QCOMPARE(window.currentProjectId, id);
    // An opened song starts with one entry, its state as loaded. The tests build on this: a count
    // of 2 afterwards means that the command made exactly one undo step, and 1 means that it made
    // none.
    QCOMPARE(window.undoStack->count(), 1);
}

// Two bars of 4/4 of the cumbia bass, the second Normal variation, which the status bar shows as
// "Normal 2". A start of -1 asks handleLoopChosen() to use the bar under the playhead; a start
// from 0 up is kept.
LoopBlock bassBlock(double startBeat)
{
    LoopBlock block;
    block.startBeat = startBeat;
    block.durationBeats = 8;
    block.rhythmId = kCumbia;
    block.layerId = kCumbiaBass;
    block.section = LoopSection::Normal;
    block.variantIndex = 2;
    return block;
}

// Counts on the JSON form so that a song saved in a variable before a command can be compared with
// the song after it. A track without "loopBlocks" counts as 0, since a missing key reads as an
// empty array.
int loopBlockCount(const QJsonObject& song)
{
    int count = 0;
    for (const QJsonValue& track : song.value(QStringLiteral("tracks")).toArray())
        count += int(track.toObject().value(QStringLiteral("loopBlocks")).toArray().size());
    return count;
}

// What a track made by a command starts with, whether addTrack() or a loop made it. The values are
// compared as float because the literals are: 0.8f is not the same number as the double 0.8.
void verifyNewTrackDefaults(const Track& track)
{
    QCOMPARE(track.volume, 0.8f);
    QVERIFY(track.humanize.enabled);
    QCOMPARE(track.humanize.intensity, 0.4f);
    QCOMPARE(track.humanize.seed, quint32(1));
    QVERIFY(!track.muted && !track.solo);
}


// Set, to the FIFO of its microphone, in the child process that runs one test against a
// sound server of its own.
const char* const kChildVariable = "ZUREL_TEST_PIPE_MICROPHONE";

// NoServer is kept apart from Failed so that a machine where PulseAudio cannot start skips the
// test instead of failing it.
enum class ChildRun { Passed, Failed, NoServer };

// Runs one test function (or "function:row") of this binary in a child process that sees
// only a private PulseAudio with a FIFO microphone. This process keeps the shared server:
// Qt Multimedia stays with the first one it finds.
ChildRun runAgainstPipeMicrophone(const QString& test, QByteArray* output)
{
    // The address of a Unix socket holds only about a hundred bytes, so the folder goes straight
    // under /tmp and not under a temporary path that may be long. It is declared before the server
    // and is therefore removed after it, once nothing uses the socket any more.
    QTemporaryDir folder(QStringLiteral("/tmp/zurel-voz-XXXXXX")); // a short socket path
    if (!folder.isValid())
        return ChildRun::NoServer;
    testsupport::PipeSoundServer server(folder.path());
    if (!server.isRunning())
        return ChildRun::NoServer;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variable does two jobs: it carries the FIFO's path to the child, and its presence tells
    // the test that it is the child. Without it the child would take the parent's branch and start
    // a child of its own, and so on.
    env.insert(QString::fromLatin1(kChildVariable), server.fifo());
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + server.socket());
    child.setProcessEnvironment(env);
    // Errors and test results arrive in one stream, so `output` holds the whole story when the
    // caller prints it for a failed run.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {test});
    // Three minutes, more than the waits inside the child add up to: the click test may wait 5 s
    // for the microphone and twice 60 s for the playhead. A child that hangs is killed and waited
    // for again, so that no process is left running and its output so far can still be read.
    if (!child.waitForFinished(180000)) {
        child.kill();
        child.waitForFinished();
    }
    *output = child.readAll();
    // An exit code of 0 is not enough, because a skipped test ends with 0 too. The three passes
    // are initTestCase, the one function or row asked for, and cleanupTestCase. If the child skips
    // its test, the line reads 2 passed and the run counts as failed.
    const bool passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
                        && output->contains("Totals: 3 passed, 0 failed");
    return passed ? ChildRun::Passed : ChildRun::Failed;
}

} // namespace

// Lets a table column hold a SongSetup, which addColumn and QFETCH pass around as a metatype. The
// macro has to stand outside any namespace, hence its place between the helpers and the class.
Q_DECLARE_METATYPE(SongSetup)

class EditorCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void addTrack_data();
    void addTrack();
    void removeSelectedTrack_noteTrack_data();
    void removeSelectedTrack_noteTrack();
    void removeSelectedTrack_voiceTrack_keepsFilesAndUndoBringsItBack();

    void handleLoopChosen_atPlayhead_data();
    void handleLoopChosen_atPlayhead();
    void handleLoopChosen_nameWithPlaceholders_shownAsIs();
    void handleLoopChosen_target_data();
    void handleLoopChosen_target();
    void placeLoop_data();
    void placeLoop();
    void placeLoop_unknownContent_changesNothing_data();
    void placeLoop_unknownContent_changesNothing();

    void record_takeEndsAtThePlayhead_data();
    void record_takeEndsAtThePlayhead();
    void record_namesTakeFirstFreeNumber();
    void record_emptyTake_noClip();
    void record_clickLandsOnItsBeat_data();
    void record_clickLandsOnItsBeat();

    void import_copiesAsWavAtWholeBeat_data();
    void import_copiesAsWavAtWholeBeat();
    void import_failures_addNoClip_data();
    void import_failures_addNoClip();

    void export_writesChosenFile_data();
    void export_writesChosenFile();
    void export_failure_warns_data();
    void export_failure_warns();
    void export_unsavedSong_findsTakesInProjectsRoot_data();
    void export_unsavedSong_findsTakesInProjectsRoot();

    void firstSave_movesTakesIntoSongFolder();
    void moveVoiceFiles_nameTaken_getsFreeNameAndClipFollows();

private:
    // The folder where an unsaved song keeps its takes and imports. It is set anew by init(), so
    // it is empty before the first test.
    QString root() const { return m_root; }
    // True when the file dialog came up with the expected title and filter. It says nothing about
    // the import itself, which the tests check on the song, the files and the logged box. An empty
    // path stands for a cancelled dialog.
    bool importFile(MainWindow& window, const QString& path, BoxLog* log = nullptr);
    // Returns the path of the file written in m_files, or an empty string when it could not be
    // written; callers check this before they use it.
    QString writeTone(const QString& name, int format, int rate, int channels, double seconds,
                      double hz = 440);

    // Made once for the whole suite and shared by its windows, unlike m_files, which each test
    // gets new.
    std::unique_ptr<StagedResources> m_resources;
    std::unique_ptr<QTemporaryDir> m_files; // sources to import, exports
    QString m_root;                         // the store's projects root
    // Found out once, at the start. It chooses between recording for real and checking the
    // refusal, and in the child process it has to be true.
    bool m_hasMicrophone = false;
};

void EditorCommandsTest::initTestCase()
{
    // Comes before the question about the microphone, so that the ban is already in place when the
    // sound server is looked for.
    audiofixtures::forbidAutospawn();
    m_hasMicrophone = audiofixtures::hasMicrophone();
    if (!m_hasMicrophone)
        qInfo("No sound server or microphone here: the take checks are replaced by the "
              "refusal \"No hay micrófono disponible.\".");
    m_resources = std::make_unique<StagedResources>();
    QVERIFY(m_resources->isValid());
}

// Runs before each test and each row of its table. Songs go through the store, then the plain
// files in the root are removed: a voz_1.wav left there would make the next take voz_2.wav and
// break the names the tests expect.
void EditorCommandsTest::init()
{
    // Each test starts on an empty store, loose takes included.
    const auto window = makeWindow();
    for (const ProjectInfo& info : window->storage->listProjects())
        QVERIFY(window->storage->deleteProject(info.id));
    m_root = window->storage->projectFolder(QString());
    QDir folder(m_root);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        QVERIFY(folder.remove(name));
    // Replacing the old folder deletes it with its files, unless cleanup() marked it to be kept.
    m_files = std::make_unique<QTemporaryDir>();
    QVERIFY(m_files->isValid());
}

void EditorCommandsTest::cleanup()
{
    // After a failure the sources and exports of that test stay on disk, where they can be opened
    // and listened to. This works because init() drops the folder object only later, and its
    // destructor then leaves the files alone.
    if (QTest::currentTestFailed())
        m_files->setAutoRemove(false);
}

void EditorCommandsTest::cleanupTestCase()
{
    m_resources.reset();
}

QString EditorCommandsTest::writeTone(const QString& name, int format, int rate, int channels,
                                      double seconds, double hz)
{
    const QList<float> mono = soundfiles::tone(hz, seconds, rate, 0.5f);
    // A stereo file carries the same tone in both channels, so a check on the left one alone is
    // enough.
    const QList<float> samples = channels == 2 ? soundfiles::interleave(mono, mono) : mono;
    const QString path = m_files->filePath(name);
    if (!soundfiles::write(path, format, rate, channels, samples))
        return QString();
    return path;
}

bool EditorCommandsTest::importFile(MainWindow& window, const QString& path, BoxLog* log)
{
    // The answer is prepared first because importVoiceFile() does not return while its dialog is
    // open. The box is prepared from the callback and not here, so that the driver for message
    // boxes is not waiting while the file dialog is the one on screen. Without a log no box is
    // answered.
    const auto seen = testsupport::answerFileDialog(path, [log] {
        if (log)
            answerBox(QMessageBox::Ok, log);
    });
    window.importVoiceFile();
    return seen->shown && seen->title == QStringLiteral("Importar audio")
           && seen->filters == QStringList{QStringLiteral("Audio (*.wav *.mp3 *.ogg *.opus)")};
}

// --- Tracks -------------------------------------------------------------------------------

void EditorCommandsTest::addTrack_data()
{
    QTest::addColumn<SongSetup>("setup");
    QTest::addColumn<int>("index");      // where the new track goes, -1 when refused
    QTest::addColumn<QString>("name");

    // The number in the name counts the tracks of both kinds, plus one, and does not follow the
    // position. With M1, a and b there are 3 tracks, so the new one is "Zurel 4", yet it goes to
    // index 1, right after the last melody track.
    QTest::newRow("12 tracks") << tracks(12, {}) << 12 << QStringLiteral("Zurel 13");
    QTest::newRow("above the accompaniment")
        << tracks(1, {QStringLiteral("a"), QStringLiteral("b")}) << 1 << QStringLiteral("Zurel 4");
    QTest::newRow("only accompaniment") << tracks(0, {QStringLiteral("a")}) << 0
                                        << QStringLiteral("Zurel 2");
    QTest::newRow("no tracks") << tracks(0, {}) << 0 << QStringLiteral("Zurel 1");
    // Accompaniment tracks count towards the limit: 11 melody tracks and 2 layers make 13, and a
    // fourteenth is refused. The next row starts beyond the limit, which only a song loaded from a
    // file reaches here, and is refused in the same way.
    QTest::newRow("13 tracks") << tracks(11, {QStringLiteral("a"), QStringLiteral("b")}) << -1
                               << QString();
    QTest::newRow("14 tracks from a file") << tracks(14, {}) << -1 << QString();
}

void EditorCommandsTest::addTrack()
{
    QFETCH(SongSetup, setup);
    QFETCH(int, index);
    QFETCH(QString, name);
    const auto window = makeWindow();
    openSong(*window, setup);
    const QStringList before = trackNames(*window->project);

    BoxLog log;
    // A box is expected only in the refused rows, so the driver is prepared only there.
    if (index < 0)
        answerBox(QMessageBox::Ok, &log);
    window->addTrack();

    if (index < 0) {
        QCOMPARE(log, QStringList{kLimit});
        QCOMPARE(trackNames(*window->project), before);
        QCOMPARE(window->undoStack->count(), 1);
        return;
    }
    QVERIFY(log.isEmpty());
    QStringList expected = before;
    // Inserting the name into the old list checks the position and also that the other tracks kept
    // their order.
    expected.insert(index, name);
    QCOMPARE(trackNames(*window->project), expected);
    const Track& added = window->project->tracks.at(index);
    QCOMPARE(added.instrumentId, QStringLiteral("gm_piano"));
    verifyNewTrackDefaults(added);
    QVERIFY(!added.isAccompaniment && added.layerId.isEmpty());
    // (The piano roll gives the active track an empty block to write in.)
    QVERIFY(added.loopBlocks.isEmpty());
    for (const MelodyBlock& block : added.melodyBlocks)
        QVERIFY(block.notes.isEmpty());
    // The new track becomes the active one and the only one selected, so that what the user writes
    // next goes into it.
    QCOMPARE(window->arranger->activeNoteTrack, index);
    QCOMPARE(window->arranger->selectedNoteTracks, QList<int>{index});
    QCOMPARE(window->undoStack->count(), 2);
}

void EditorCommandsTest::removeSelectedTrack_noteTrack_data()
{
    QTest::addColumn<int>("trackCount");
    QTest::addColumn<int>("active");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("selected"); // the active note track afterwards

    // After a removal the first track is active, not a neighbour of the one removed: removing
    // index 1 or 2 of three gives 0 both times. With no track left it is -1. With none active at
    // the start the command does nothing.
    QTest::newRow("middle of three") << 3 << 1 << QStringList{"M1", "M3"} << 0;
    QTest::newRow("last of three") << 3 << 2 << QStringList{"M1", "M2"} << 0;
    QTest::newRow("the only track") << 1 << 0 << QStringList() << -1;
    QTest::newRow("none active") << 2 << -1 << QStringList{"M1", "M2"} << -1;
}

void EditorCommandsTest::removeSelectedTrack_noteTrack()
{
    QFETCH(int, trackCount);
    QFETCH(int, active);
    QFETCH(QStringList, left);
    QFETCH(int, selected);
    const auto window = makeWindow();
    openSong(*window, tracks(trackCount, {}));
    // In the last row `active` is -1, which leaves no track active.
    window->arranger->selectNoteTrack(active, false);

    window->removeSelectedTrack();

    QCOMPARE(trackNames(*window->project), left);
    QCOMPARE(window->arranger->activeNoteTrack, selected);
    // Nothing removed, nothing to undo.
    QCOMPARE(window->undoStack->count(), active < 0 ? 1 : 2);
}

void EditorCommandsTest::removeSelectedTrack_voiceTrack_keepsFilesAndUndoBringsItBack()
{
    // given: a saved song with two voice tracks whose takes are in its folder
    const auto window = makeWindow();
    const QString id = QStringLiteral("con_voces");
    openSong(*window, [](Project& song) {
        song.tracks = {melodyTrack(QStringLiteral("M1")), melodyTrack(QStringLiteral("M2"))};
        AudioTrack first;
        first.name = QStringLiteral("Voz");
        first.clips = {AudioClip{QStringLiteral("voz_1.wav"), 0, 4, 1, 0, 0, {}},
                       AudioClip{QStringLiteral("voz_2.wav"), 4, 4, 1, 0, 0, {}}};
        AudioTrack second;
        second.name = QStringLiteral("Coro");
        song.audioTracks = {first, second};
    }, id);
    const QString folder = window->storage->projectFolder(id);
    // QFile::copy creates no folders, so the takes are copied only after openSong() has stored the
    // song.
    for (const QString& name : {QStringLiteral("voz_1.wav"), QStringLiteral("voz_2.wav")})
        QVERIFY(!writeTone(name, soundfiles::wavPcm16(), 8000, 1, 0.1).isEmpty()
                && QFile::copy(m_files->filePath(name), folder + QLatin1Char('/') + name));
    window->arranger->selectAudioTrack(0);
    QCOMPARE(window->arranger->selectedAudioTrack, 0);

    // when
    window->removeSelectedTrack();

    // then: the track goes, its takes stay, the first note track is selected
    QCOMPARE(window->project->audioTracks.size(), 1);
    QCOMPARE(window->project->audioTracks.first().name, QStringLiteral("Coro"));
    QCOMPARE(window->project->tracks.size(), 2);
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/voz_1.wav")));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/voz_2.wav")));
    // The voice selection is cleared and the active note track goes to 0, so a second removal
    // would hit a note track and not the next voice track.
    QCOMPARE(window->arranger->selectedAudioTrack, -1);
    QCOMPARE(window->arranger->activeNoteTrack, 0);

    // and undo brings the track back with both clips
    window->undo();
    QCOMPARE(window->project->audioTracks.size(), 2);
    // The clips hold only file names. Undo can bring them back in working order only because the
    // removal left both files in the folder.
    QCOMPARE(window->project->audioTracks.first().clips.size(), 2);
    QCOMPARE(window->project->audioTracks.first().clips.at(1).audioFilePath,
             QStringLiteral("voz_2.wav"));
}

// --- Loops --------------------------------------------------------------------------------

void EditorCommandsTest::handleLoopChosen_atPlayhead_data()
{
    // `requested` is the start the block arrives with: -1 asks for the bar under the playhead.
    // `bar` is the number in the message, which counts from 1.
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<double>("playhead");
    QTest::addColumn<double>("requested");
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("bar");

    // A beat is a quarter note here. In 4/4 a bar is 4 beats, so 9.5 lies in the bar that starts
    // at 8, the third. In 6/8 a bar is 6 * 4 / 8 = 3 beats, so the same 9.5 falls in the bar that
    // starts at 9, the fourth.
    QTest::newRow("4/4 at 9.5") << 4 << 4 << 9.5 << -1.0 << 8.0 << 3;
    QTest::newRow("6/8 at 9.5") << 6 << 8 << 9.5 << -1.0 << 9.0 << 4;
    QTest::newRow("4/4 at the start") << 4 << 4 << 0.0 << -1.0 << 0.0 << 1;
    QTest::newRow("3/4 on a bar line") << 3 << 4 << 6.0 << -1.0 << 6.0 << 3;
    // A start that was asked for is not moved to a bar line: 13 stays 13 although the bar starts
    // at 12, and only the message rounds down, to bar 4. The playhead at 9.5 plays no part.
    QTest::newRow("a start of its own stays") << 4 << 4 << 9.5 << 13.0 << 13.0 << 4;
}

void EditorCommandsTest::handleLoopChosen_atPlayhead()
{
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(double, playhead);
    QFETCH(double, requested);
    QFETCH(double, start);
    QFETCH(int, bar);
    const auto window = makeWindow();
    openSong(*window, [&](Project& song) {
        song.tracks = {melodyTrack(QStringLiteral("Melodía"))};
        song.timeSignature = TimeSignature{numerator, denominator, denominator == 8};
    });
    window->engine->setPlayheadBeat(playhead);

    window->handleLoopChosen(bassBlock(requested), QStringLiteral("gm_bajo"),
                             QStringLiteral("Cumbia · Bajo"));

    // A new accompaniment track of the layer holds the block, at the start of the bar.
    QCOMPARE(window->project->tracks.size(), 2);
    const Track& track = window->project->tracks.at(1);
    QCOMPARE(track.name, QStringLiteral("Cumbia · Bajo"));
    QCOMPARE(track.instrumentId, QStringLiteral("gm_bajo"));
    QVERIFY(track.isAccompaniment);
    QCOMPARE(track.layerId, kCumbiaBass);
    verifyNewTrackDefaults(track);
    QCOMPARE(track.loopBlocks.size(), 1);
    const LoopBlock& placed = track.loopBlocks.first();
    QCOMPARE(placed.startBeat, start);
    QCOMPARE(placed.durationBeats, 8.0);
    QCOMPARE(placed.rhythmId, kCumbia);
    QCOMPARE(placed.section, LoopSection::Normal);
    QCOMPARE(placed.variantIndex, 2);
    QCOMPARE(window->statusBar()->currentMessage(),
             QStringLiteral("Normal 2 agregada a «Cumbia · Bajo» en el compás %1.").arg(bar));
    QCOMPARE(window->undoStack->count(), 2);
}

void EditorCommandsTest::handleLoopChosen_nameWithPlaceholders_shownAsIs()
{
    // A track name is text, not a template for the numbers that follow it.
    const auto window = makeWindow();
    // The name holds "%1" and "%4", which are also markers for QString::arg. If the name were
    // filled in first and the numbers by later calls, a number would land inside it, in the "%1"
    // after "100".
    window->handleLoopChosen(bassBlock(0), QStringLiteral("gm_bajo"), QStringLiteral("Bajo %4 al 100%1"));
    QCOMPARE(window->statusBar()->currentMessage(),
             QStringLiteral("Normal 2 agregada a «Bajo %4 al 100%1» en el compás 1."));
}

void EditorCommandsTest::handleLoopChosen_target_data()
{
    QTest::addColumn<SongSetup>("setup");
    QTest::addColumn<int>("target"); // the track that gets the block, -1 when refused
    QTest::addColumn<int>("trackCount");

    // The tracks are M1, otra and the bass layer, so the block goes to index 2 and the count stays
    // 3.
    QTest::newRow("same layer reuses its track")
        << tracks(1, {QStringLiteral("otra"), kCumbiaBass}) << 2 << 3;
    // The track has no layer id of its own but its first block names the layer, and that is enough
    // for a match. The test then finds the id on the track itself, so the track does not end up
    // without it.
    QTest::newRow("layer of the first block") << SongSetup([](Project& song) {
        Track track = accompanimentTrack(QString());
        track.loopBlocks = {bassBlock(0)};
        song.tracks = {melodyTrack(QStringLiteral("M1")), track};
    }) << 1 << 2;
    // This track carries the right layer id but is a melody track, so a new accompaniment track is
    // made at index 1.
    QTest::newRow("a melody track is no target") << SongSetup([](Project& song) {
        Track track = melodyTrack(QStringLiteral("M1"));
        track.layerId = kCumbiaBass;
        song.tracks = {track};
    }) << 1 << 2;
    // The limit concerns new tracks only. The twelfth track leaves room for one more, and at 13 or
    // 14 a new layer is refused. A block for a layer that already has its track is accepted even
    // in a song of 14 tracks, as it adds none.
    QTest::newRow("new layer at 12 tracks") << tracks(12, {}) << 12 << 13;
    QTest::newRow("new layer at 13 tracks") << tracks(12, {QStringLiteral("otra")}) << -1 << 13;
    QTest::newRow("new layer at 14 tracks") << tracks(14, {}) << -1 << 14;
    QTest::newRow("same layer at 13 tracks") << tracks(12, {kCumbiaBass}) << 12 << 13;
    QTest::newRow("same layer at 14 tracks") << tracks(13, {kCumbiaBass}) << 13 << 14;
}

void EditorCommandsTest::handleLoopChosen_target()
{
    QFETCH(SongSetup, setup);
    QFETCH(int, target);
    QFETCH(int, trackCount);
    const auto window = makeWindow();
    openSong(*window, setup);
    // Kept as JSON, a copy that the command cannot change, unlike a pointer to the window's song.
    const QJsonObject before = window->project->toJson();

    BoxLog log;
    if (target < 0)
        answerBox(QMessageBox::Ok, &log);
    window->handleLoopChosen(bassBlock(4), QStringLiteral("gm_bajo"), QStringLiteral("Cumbia · Bajo"));

    QCOMPARE(window->project->tracks.size(), trackCount);
    if (target < 0) {
        QCOMPARE(log, QStringList{kFull});
        QCOMPARE(window->project->toJson(), before);
        QCOMPARE(window->undoStack->count(), 1);
        return;
    }
    QVERIFY(log.isEmpty());
    const Track& track = window->project->tracks.at(target);
    QVERIFY(track.isAccompaniment);
    QCOMPARE(track.layerId, kCumbiaBass);
    // The new block is the last in the list. In the row whose track already holds a block at 0,
    // first() would find the old one.
    QCOMPARE(track.loopBlocks.last().startBeat, 4.0);
    // One block more in the whole song, all on the target.
    QCOMPARE(loopBlockCount(window->project->toJson()), loopBlockCount(before) + 1);
    QCOMPARE(window->undoStack->count(), 2);
}

void EditorCommandsTest::placeLoop_data()
{
    // Unlike handleLoopChosen(), placeLoop() gets ids only, so the track's name, its instrument
    // and the block's length in these rows have to come from the library.
    QTest::addColumn<QString>("rhythm");
    QTest::addColumn<QString>("layer");
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("variant");
    QTest::addColumn<double>("dropBeat");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("duration");
    QTest::addColumn<QString>("trackName");
    QTest::addColumn<QString>("instrument");
    QTest::addColumn<QString>("message");

    // In the 4/4 song beat 12 starts bar 12 / 4 + 1 = 4.
    QTest::newRow("dropped at 12") << kCumbia << kCumbiaBass << int(LoopSection::Normal) << 2
                                   << 12.0 << 12.0 << 8.0 << QStringLiteral("Cumbia · Bajo")
                                   << QStringLiteral("gm_bajo")
                                   << QStringLiteral("Normal 2 agregada a «Cumbia · Bajo» en el compás 4.");
    // A drop to the left of the song is moved to its start: -3 becomes 0, and the message names
    // bar 1.
    QTest::newRow("dropped before the song") << kCumbia << kCumbiaBass << int(LoopSection::Final)
                                             << 1 << -3.0 << 0.0 << 4.0
                                             << QStringLiteral("Cumbia · Bajo")
                                             << QStringLiteral("gm_bajo")
                                             << QStringLiteral("Final 1 agregada a «Cumbia · Bajo» en el compás 1.");
    // The block lasts bars of the rhythm's own meter (6/8: 3 beats), in a 4/4 song.
    QTest::newRow("rhythm in 6/8") << QStringLiteral("folklore_zamba")
                                   << QStringLiteral("folklore_zamba_guitarra")
                                   << int(LoopSection::Intro) << 1 << 0.0 << 0.0 << 6.0
                                   << QStringLiteral("Zamba · Guitarra criolla")
                                   << QStringLiteral("guitarra_criolla")
                                   << QStringLiteral("Introducción 1 agregada a «Zamba · Guitarra criolla» en el compás 1.");
}

void EditorCommandsTest::placeLoop()
{
    QFETCH(QString, rhythm);
    QFETCH(QString, layer);
    QFETCH(int, section);
    QFETCH(int, variant);
    QFETCH(double, dropBeat);
    QFETCH(double, start);
    QFETCH(double, duration);
    QFETCH(QString, trackName);
    QFETCH(QString, instrument);
    QFETCH(QString, message);
    const auto window = makeWindow();
    // A drop never goes to the playhead.
    window->engine->setPlayheadBeat(6);

    window->placeLoop(rhythm, layer, section, variant, dropBeat);

    // The song of a new window has one track, so the loop's track is the second, at index 1.
    QCOMPARE(window->project->tracks.size(), 2);
    const Track& track = window->project->tracks.at(1);
    QCOMPARE(track.name, trackName);
    QCOMPARE(track.instrumentId, instrument);
    QCOMPARE(track.layerId, layer);
    QCOMPARE(track.loopBlocks.size(), 1);
    const LoopBlock& block = track.loopBlocks.first();
    QCOMPARE(block.startBeat, start);
    QCOMPARE(block.durationBeats, duration);
    QCOMPARE(block.rhythmId, rhythm);
    QCOMPARE(block.layerId, layer);
    QCOMPARE(int(block.section), section);
    QCOMPARE(block.variantIndex, variant);
    QCOMPARE(window->statusBar()->currentMessage(), message);
}

void EditorCommandsTest::placeLoop_unknownContent_changesNothing_data()
{
    QTest::addColumn<QString>("rhythm");
    QTest::addColumn<QString>("layer");
    QTest::addColumn<int>("variant");

    // Each row has one unknown part and two that exist, so each lookup is tested by itself. In the
    // last one the layer is real but belongs to another rhythm, so finding the layer must not be
    // enough.
    QTest::newRow("unknown variation") << kCumbia << kCumbiaBass << 9;
    QTest::newRow("unknown layer") << kCumbia << QStringLiteral("tropical_cumbia_arpa") << 1;
    QTest::newRow("unknown rhythm") << QStringLiteral("polka") << kCumbiaBass << 1;
}

void EditorCommandsTest::placeLoop_unknownContent_changesNothing()
{
    QFETCH(QString, rhythm);
    QFETCH(QString, layer);
    QFETCH(int, variant);
    const auto window = makeWindow();
    const QJsonObject before = window->project->toJson();

    // No driver: a dialog here fails the test.
    window->placeLoop(rhythm, layer, int(LoopSection::Normal), variant, 4);

    QCOMPARE(window->project->toJson(), before);
    QCOMPARE(window->undoStack->count(), 1);
    QVERIFY(window->statusBar()->currentMessage().isEmpty());
}

// --- Voice takes --------------------------------------------------------------------------

void EditorCommandsTest::record_takeEndsAtThePlayhead_data()
{
    QTest::addColumn<double>("stopBeat");

    // The two stops lie on either side of the length of a take. At 120 beats per minute 0.7 s of
    // sound is 1.4 beats: stopped at 10 it starts near 8.6, but stopped at 0.5 it would start near
    // -0.9 and has to be moved to 0.
    QTest::newRow("stopped at beat 10") << 10.0;
    QTest::newRow("stopped at beat 0.5") << 0.5;
}

void EditorCommandsTest::record_takeEndsAtThePlayhead()
{
    QFETCH(double, stopBeat);
    const auto window = makeWindow();
    // The song's time moves only when the test sets it, while the microphone runs in real time. So
    // the stop beat is exact, and only the length of the take varies from run to run.
    enginefixture::ManualClock* clock = enginefixture::installClock(*window->engine);
    QCOMPARE(window->project->bpm, 120);

    // Without a microphone the test still checks something: the refusal must come before playback
    // starts and before a voice track is added.
    if (!m_hasMicrophone) {
        BoxLog log;
        answerBox(QMessageBox::Ok, &log);
        window->toggleVoiceRecording();
        QCOMPARE(log, QStringList{QStringLiteral("Grabación|No hay micrófono disponible.")});
        QVERIFY(!window->recordingVoice);
        QVERIFY(!window->engine->isPlaying());
        QVERIFY(window->project->audioTracks.isEmpty());
        return;
    }

    // Recording starts playback so that the singer hears the song.
    window->toggleVoiceRecording();
    QVERIFY(window->recordingVoice);
    QVERIFY(window->engine->isPlaying());
    QCOMPARE(window->statusBar()->currentMessage(),
             QStringLiteral("Grabando voz… tocá «Grabar voz» de nuevo para terminar."));
    QElapsedTimer recording;
    recording.start();
    QVERIFY(audiofixtures::recordFor(*window->recorder, 0.7));
    clock->setSeconds(stopBeat / 2); // 120 beats per minute from beat 0
    window->toggleVoiceRecording();
    const double recordedSeconds = double(recording.nsecsElapsed()) / 1e9;

    QVERIFY(!window->recordingVoice);
    QVERIFY(!window->engine->isPlaying());
    QCOMPARE(window->engine->playheadBeat(), stopBeat);
    const soundfiles::FileInfo take = soundfiles::read(root() + QStringLiteral("/voz_1.wav"));
    QVERIFY(take.ok);
    QVERIFY(take.frames > 0);
    const double seconds = double(take.frames) / take.sampleRate;
    QCOMPARE(window->project->audioTracks.size(), 1);
    const AudioTrack& voice = window->project->audioTracks.first();
    QCOMPARE(voice.name, QStringLiteral("Voz"));
    QCOMPARE(voice.volume, 0.8f);
    QCOMPARE(voice.clips.size(), 1);
    const AudioClip& clip = voice.clips.first();
    QCOMPARE(clip.audioFilePath, QStringLiteral("voz_1.wav"));
    // The take, read back, sets the clip's length. It is no longer than the recording and
    // lies where the song stood while it was taken: it ends by the stop beat, and one that
    // would start before the song does starts at 0.
    QVERIFY2(seconds <= recordedSeconds, qPrintable(QString::number(seconds)));
    // At 120 beats per minute a second is 2 beats. The length comes from the frames in the file
    // and not from the time between the two clicks on the button, which also covers the start and
    // stop of the microphone.
    QCOMPARE(clip.durationBeats, 2 * seconds);
    // The clip's start is bounded from both sides. For a stop at 10, 0.8 s of recording and 0.6 s
    // of sound in the file, it has to lie between 10 - 1.6 = 8.4 and 10 - 1.2 = 8.8. The 1e-9
    // allows for rounding.
    QVERIFY(clip.offsetBeats >= std::max(0.0, stopBeat - 2 * recordedSeconds));
    QVERIFY(clip.offsetBeats <= std::max(0.0, stopBeat - clip.durationBeats) + 1e-9);
    QCOMPARE(clip.gain, 1.0f);
    QVERIFY(!clip.tune.enabled);
    QCOMPARE(clip.tune.intensity, 0.5f);
    // One decimal with a comma, as Spanish writes it: 0.72 s is shown as "0,7 s".
    QCOMPARE(window->statusBar()->currentMessage(),
             QStringLiteral("Voz grabada (%1 s).")
                 .arg(QString::number(seconds, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','))));
    QCOMPARE(window->undoStack->count(), 2);
}

void EditorCommandsTest::record_namesTakeFirstFreeNumber()
{
    if (!m_hasMicrophone)
        QSKIP("No microphone: record_takeEndsAtThePlayhead checks the refusal instead.");
    const auto window = makeWindow();
    // An empty file is enough to take a name. The temporary QFile closes it at the end of the
    // statement.
    QFile(root() + QStringLiteral("/voz_1.wav")).open(QIODevice::WriteOnly);
    QFile(root() + QStringLiteral("/voz_2.wav")).open(QIODevice::WriteOnly);
    const auto recordTake = [&] {
        window->toggleVoiceRecording();
        // A take that never got sound leaves no clip, which the checks below see.
        static_cast<void>(audiofixtures::recordFor(*window->recorder, 0.3));
        window->toggleVoiceRecording();
        // value() gives a default object for an index outside the list, here -1 when there are no
        // clips. A missing take therefore shows up as an empty name that fails the comparison, and
        // not as a crash.
        return window->project->audioTracks.value(0).clips.value(
            window->project->audioTracks.value(0).clips.size() - 1).audioFilePath;
    };

    // With 1 and 2 taken the first free number is 3. Once voz_1.wav is removed the gap is used
    // again, and the next take, with 1, 2 and 3 all there, becomes 4. The number follows the files
    // in the folder, not the count of clips.
    QCOMPARE(recordTake(), QStringLiteral("voz_3.wav"));
    QVERIFY(QFile::remove(root() + QStringLiteral("/voz_1.wav")));
    QCOMPARE(recordTake(), QStringLiteral("voz_1.wav"));
    QCOMPARE(recordTake(), QStringLiteral("voz_4.wav"));
    // All takes go to the one voice track.
    QCOMPARE(window->project->audioTracks.size(), 1);
    QCOMPARE(window->project->audioTracks.first().clips.size(), 3);
    QVERIFY(soundfiles::read(root() + QStringLiteral("/voz_1.wav")).frames > 0);
}

void EditorCommandsTest::record_emptyTake_noClip()
{
    // The parent runs this branch and judges the child by its result; the child skips it and does
    // the test proper below.
    if (!qEnvironmentVariableIsSet(kChildVariable)) {
        // A microphone that nobody feeds: it opens and never delivers a sample.
        QByteArray output;
        const ChildRun run = runAgainstPipeMicrophone(QStringLiteral("record_emptyTake_noClip"), &output);
        if (run == ChildRun::NoServer)
            QSKIP("PulseAudio cannot start here: the empty take is not checked.");
        QVERIFY2(run == ChildRun::Passed, output.constData());
        return;
    }
    // In the child the microphone has to open. Otherwise the test would be looking at the refusal
    // and not at an empty take.
    QVERIFY2(m_hasMicrophone, "the silent microphone does not open");
    const auto window = makeWindow();

    window->toggleVoiceRecording();
    QVERIFY(window->recordingVoice);
    // Proves the take stays empty: half a second on the microphone's own clock, which runs
    // while it delivers nothing.
    QTRY_VERIFY_WITH_TIMEOUT(audiofixtures::microphoneUSecs(window->recorder) >= 500000, 30000);
    window->toggleVoiceRecording();

    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("La grabación quedó vacía."));
    QVERIFY(!window->recordingVoice);
    QVERIFY(window->project->audioTracks.isEmpty());
    // The file of the empty take must not stay behind, or it would hold on to the number 1 and the
    // next take would be voz_2.wav.
    QVERIFY(!QFileInfo::exists(root() + QStringLiteral("/voz_1.wav")));
    QCOMPARE(window->undoStack->count(), 1);
}

void EditorCommandsTest::record_clickLandsOnItsBeat_data()
{
    QTest::addColumn<int>("bpm");
    QTest::addColumn<double>("fromBeat");
    QTest::addColumn<double>("clickBeat");
    QTest::addColumn<bool>("alreadyPlaying");

    // The click comes 2 beats after the start, 1 s at 120 and about 1.33 s at 90, or 3 beats after
    // it, 1.5 s. The starts at 8 and 4 show errors that a start at 0 hides, such as a clip placed
    // from the beginning of the song.
    QTest::newRow("from the start, 120 bpm") << 120 << 0.0 << 2.0 << false;
    QTest::newRow("from beat 8, 90 bpm") << 90 << 8.0 << 10.0 << false;
    QTest::newRow("song already playing") << 120 << 4.0 << 7.0 << true;
}

void EditorCommandsTest::record_clickLandsOnItsBeat()
{
    if (!qEnvironmentVariableIsSet(kChildVariable)) {
        QByteArray output;
        // QtTest runs a single row when it is given as "function:row". The row's name contains
        // spaces and a comma, but it travels as one argument, with no shell to split it.
        const ChildRun run = runAgainstPipeMicrophone(
            QStringLiteral("record_clickLandsOnItsBeat:%1").arg(QString::fromUtf8(QTest::currentDataTag())),
            &output);
        if (run == ChildRun::NoServer)
            QSKIP("PulseAudio cannot start here: the placement of a take is not checked.");
        QVERIFY2(run == ChildRun::Passed, output.constData());
        // Repeats the child's line with the measured offset in the parent's output, which would
        // otherwise show only that the test passed.
        const qsizetype figures = output.indexOf("click placed");
        if (figures >= 0)
            qInfo("%s", output.mid(figures, output.indexOf('\n', figures) - figures).constData());
        return;
    }
    QFETCH(int, bpm);
    QFETCH(double, fromBeat);
    QFETCH(double, clickBeat);
    QFETCH(bool, alreadyPlaying);
    const double secondsPerBeat = 60.0 / bpm;
    // The 30 ms allowed, turned into beats: at 120 beats per minute a beat lasts 0.5 s, which
    // gives 0.06, and at 90 it gives 0.045. The limit is thus the same in time at any tempo.
    const double toleranceBeats = 0.030 / secondsPerBeat;

    // given: a song of 64 beats on the real transport and clock, and a microphone fed at
    // real-time pace while nobody recorded, so that the server hands stale audio over first
    const auto window = makeWindow();
    openSong(*window, [bpm](Project& song) {
        song.bpm = bpm;
        Track track = melodyTrack(QStringLiteral("M1"));
        track.melodyBlocks = {MelodyBlock{0, 64, {}}};
        song.tracks = {track};
    });
    testsupport::PipeMicrophone microphone(qEnvironmentVariable(kChildVariable));
    QVERIFY(microphone.isOpen());
    microphone.start();
    (void)QTest::qWaitFor([&] { return microphone.wasFull(); }, 5000);
    window->engine->setPlayheadBeat(fromBeat);
    // In this row the song is already moving when the recording begins, so the take has to be
    // placed from where the playhead is then and not from where playback started.
    if (alreadyPlaying)
        window->engine->play(fromBeat);

    // when: recording, a click goes into the microphone as the playhead passes the beat
    window->toggleVoiceRecording();
    QVERIFY(window->recordingVoice);
    QVERIFY(window->engine->isPlaying());
    // The condition is polled, so it first holds a little after the playhead passes clickBeat. The
    // beat seen at that moment is kept and used for the comparison; clickBeat itself would add the
    // polling delay to the error.
    double heardBeat = -1;
    microphone.clickWhen([&] {
        const double beat = window->engine->playheadBeat();
        if (beat < clickBeat)
            return false;
        heardBeat = beat;
        return true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(microphone.hasClicked(), 60000);
    // Recording goes on for one more beat, to give the click time to come through the sound server
    // and into the take before the stop.
    QTRY_VERIFY_WITH_TIMEOUT(window->engine->playheadBeat() >= clickBeat + 1, 60000);
    window->toggleVoiceRecording();
    // Read after the stop, when the playhead no longer moves.
    const double stoppedBeat = window->engine->playheadBeat();

    // then: the click lies at the beat it was made within 30 ms, and the take holds nothing
    // from before the song started moving or after it was stopped
    QVERIFY(!window->recordingVoice);
    const AudioClip clip = window->project->audioTracks.value(0).clips.value(0);
    QCOMPARE(clip.audioFilePath, QStringLiteral("voz_1.wav"));
    // openSong() stored this song, so the take lies in the song's own folder and not in the root,
    // where the other recording tests look.
    const soundfiles::FileInfo take = soundfiles::read(
        window->storage->projectFolder(window->currentProjectId) + QStringLiteral("/voz_1.wav"));
    QVERIFY(take.ok);
    const auto loud = std::find_if(take.samples.cbegin(), take.samples.cend(),
                                   [](float sample) { return sample > 0.5f; });
    QVERIFY2(loud != take.samples.cend(), "the click is not in the take");
    // The position in the list is the frame number as long as the take has one channel; with two,
    // the samples would alternate and the time would come out doubled.
    const double clickSeconds = double(loud - take.samples.cbegin()) / take.sampleRate;
    // The place in the song is the clip's start plus the time inside the take. A clip from beat
    // 8.1 at 90 beats per minute, with the click 1.2 s in, puts it at 8.1 + 1.8 = 9.9.
    const double placedBeat = clip.offsetBeats + clickSeconds / secondsPerBeat;
    qInfo("click placed %+.1f ms from the moment it was made; take of %.3f s from beat %.3f",
          (placedBeat - heardBeat) * secondsPerBeat * 1000, double(take.frames) / take.sampleRate,
          clip.offsetBeats);
    QVERIFY2(std::fabs(placedBeat - heardBeat) <= toleranceBeats,
             qPrintable(QStringLiteral("made at beat %1, placed at %2").arg(heardBeat).arg(placedBeat)));
    // Sound from before the recording would make the take longer at the front and push its start
    // ahead of fromBeat. The next check does the same for the end, against the beat where the song
    // stopped.
    QVERIFY2(clip.offsetBeats >= fromBeat - toleranceBeats, qPrintable(QString::number(clip.offsetBeats)));
    QVERIFY(clip.offsetBeats + clip.durationBeats <= stoppedBeat + toleranceBeats);
}

// --- Imports ------------------------------------------------------------------------------

void EditorCommandsTest::import_copiesAsWavAtWholeBeat_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");

    // The rates and channels differ from row to row so that the copy can be seen to keep those of
    // its source.
    QTest::newRow("coro.mp3") << QStringLiteral("coro.mp3") << soundfiles::mp3() << 44100 << 1;
    QTest::newRow("coro.wav") << QStringLiteral("coro.wav") << soundfiles::wavPcm16() << 22050 << 2;
    QTest::newRow("coro.ogg") << QStringLiteral("coro.ogg") << soundfiles::oggVorbis() << 48000 << 2;
}

void EditorCommandsTest::import_copiesAsWavAtWholeBeat()
{
    QFETCH(QString, fileName);
    QFETCH(int, format);
    QFETCH(int, rate);
    QFETCH(int, channels);
    // Not every build of libsndfile can write MP3, so the row is skipped where the source cannot
    // be made.
    if (!soundfiles::canWrite(format, rate, channels))
        QSKIP("This libsndfile does not write the format.");
    const QString source = writeTone(fileName, format, rate, channels, 1.5);
    QVERIFY(!source.isEmpty());
    const auto window = makeWindow();
    window->project->bpm = 90;
    // 5.7 is nearer to 6, yet the clip is expected at 5, and 2.2 gives 2: the start is rounded
    // down to a whole beat and not to the nearest one.
    window->engine->setPlayheadBeat(5.7);

    // when: the same file is imported twice
    QVERIFY(importFile(*window, source));
    window->engine->setPlayheadBeat(2.2);
    QVERIFY(importFile(*window, source));

    // then: two WAV copies in the projects root (the song is unsaved), one clip each
    QCOMPARE(window->project->audioTracks.size(), 1);
    const QList<AudioClip>& clips = window->project->audioTracks.first().clips;
    QCOMPARE(clips.size(), 2);
    // The copy takes the source's name with the ending .wav, even for the MP3 and the Ogg. The
    // second import finds that name in use and gets "_2" before the ending.
    const QStringList names{QStringLiteral("coro.wav"), QStringLiteral("coro_2.wav")};
    const double offsets[] = {5.0, 2.0};
    for (int i = 0; i < 2; ++i) {
        const soundfiles::FileInfo copy = soundfiles::read(root() + QLatin1Char('/') + names.at(i));
        QVERIFY2(copy.ok, qPrintable(names.at(i)));
        QCOMPARE(copy.format, soundfiles::wavPcm16());
        QCOMPARE(copy.sampleRate, rate);
        QCOMPARE(copy.channels, channels);
        // Lossy encoders add some silence at the ends, so the length may be off by up to 0.1 s.
        QVERIFY(std::abs(double(copy.frames) / rate - 1.5) < 0.1);
        QCOMPARE(clips.at(i).audioFilePath, names.at(i));
        QCOMPARE(clips.at(i).offsetBeats, offsets[i]);
        // Worked out from the frames of the copy, so that padding counts as well: exactly 1.5 s at
        // 90 beats per minute would be 90 * 1.5 / 60 = 2.25 beats.
        QCOMPARE(clips.at(i).durationBeats, 90 * (double(copy.frames) / rate) / 60);
        QCOMPARE(clips.at(i).gain, 1.0f);
        QVERIFY(!clips.at(i).tune.enabled);
    }
    // The starting entry and one step for each import, so each can be undone alone.
    QCOMPARE(window->undoStack->count(), 3);
    // The chosen file itself is not referenced or touched.
    QVERIFY(QFileInfo::exists(source));
}

void EditorCommandsTest::import_failures_addNoClip_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("dialog cancelled") << QStringLiteral("cancel");
    QTest::newRow("unreadable file") << QStringLiteral("unreadable");
    QTest::newRow("copy not writable") << QStringLiteral("blocked");
}

void EditorCommandsTest::import_failures_addNoClip()
{
    QFETCH(QString, kind);
    const auto window = makeWindow();
    // A good file to begin with. The blocked row keeps it, so there the reading works and only the
    // writing of the copy can fail.
    QString path = writeTone(QStringLiteral("coro.wav"), soundfiles::wavPcm16(), 44100, 1, 0.5);
    QString expected;
    if (kind == QStringLiteral("cancel")) {
        path.clear();
    } else if (kind == QStringLiteral("unreadable")) {
        path = m_files->filePath(QStringLiteral("roto.mp3"));
        QFile broken(path);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(4096, 'x'));
        broken.close();
        // In Spanish, never libsndfile's English.
        expected = QStringLiteral("Importar audio|No pude leer el archivo: está dañado.");
    } else {
        // A saved song whose folder became a plain file: the copy cannot be written.
        openSong(*window, tracks(1, {}), QStringLiteral("bloqueada"));
        const QString folder = window->storage->projectFolder(QStringLiteral("bloqueada"));
        QVERIFY(QDir(folder).removeRecursively());
        QFile plain(folder);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        expected = QStringLiteral("Importar audio|No pude guardar %1/coro.wav: la carpeta no existe.")
                       .arg(folder);
    }
    const QJsonObject before = window->project->toJson();

    BoxLog log;
    // A cancelled dialog has an empty path and passes whatever importFile() returns; the other
    // rows must have seen the right dialog.
    QVERIFY(importFile(*window, path, &log) || path.isEmpty());

    if (expected.isEmpty()) {
        QCoreApplication::processEvents(); // where a box queued by the import would come
        QVERIFY(log.isEmpty());
    } else {
        QCOMPARE(log, QStringList{expected});
    }
    QCOMPARE(window->project->toJson(), before);
    // A failed import must not leave an undo step that undoes nothing.
    QCOMPARE(window->undoStack->count(), 1);
}

// --- Exports ------------------------------------------------------------------------------

void EditorCommandsTest::export_writesChosenFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::newRow("MIDI") << QStringLiteral("mid") << QStringLiteral("Exportar MIDI")
                          << QStringLiteral("MIDI (*.mid)");
    QTest::newRow("WAV") << QStringLiteral("wav") << QStringLiteral("Exportar WAV")
                         << QStringLiteral("WAV (*.wav)");
    QTest::newRow("MP3") << QStringLiteral("mp3") << QStringLiteral("Exportar MP3")
                         << QStringLiteral("MP3 (*.mp3)");
}

void EditorCommandsTest::export_writesChosenFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    const auto window = makeWindow();
    window->project->name = QStringLiteral("Mi zamba");
    // The song needs a melody and an accompaniment: the MIDI file is expected to have a track for
    // each, and the audio must not be silent.
    MelodyBlock block;
    block.durationBeats = 4;
    block.notes = {NoteEvent{60, 0, 1, 100}, NoteEvent{64, 1, 1, 100}};
    window->project->tracks[0].melodyBlocks.append(block);
    window->handleLoopChosen(bassBlock(0), QStringLiteral("gm_bajo"), QStringLiteral("Cumbia · Bajo"));
    const QString path = m_files->filePath(QStringLiteral("salida.") + kind);

    const auto seen = testsupport::answerFileDialog(path);
    if (kind == QStringLiteral("mid"))
        window->exportMidi();
    else
        window->exportAudio(kind == QStringLiteral("mp3"));

    QVERIFY(seen->shown);
    QCOMPARE(seen->title, title);
    QCOMPARE(seen->filters, QStringList{filter});
    // Named after the song, in the documents folder's "Zurel", whatever the working folder.
    QCOMPARE(seen->proposed, orvane::platform::documentsFolder() + QStringLiteral("/Zurel/Mi zamba.") + kind);
    QVERIFY(!seen->proposed.startsWith(QDir::currentPath()));
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Exportado a %1").arg(path));
    if (kind == QStringLiteral("mid")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const ReadFile midi = readMidi(file.readAll());
        QVERIFY2(midi.ok, qPrintable(midi.error));
        QCOMPARE(midi.format, 1);
        QCOMPARE(midi.tracks.size(), 3); // conductor, melody, accompaniment
    } else {
        const soundfiles::FileInfo audio = soundfiles::read(path);
        QVERIFY(audio.ok);
        QCOMPARE(audio.format, kind == QStringLiteral("mp3") ? soundfiles::mp3() : soundfiles::wavPcm16());
        QCOMPARE(audio.sampleRate, 44100);
        QCOMPARE(audio.channels, 2);
        // The first second of the left channel must hold sound. A file with the right header but
        // only silence would pass the checks before this one.
        QVERIFY(soundfiles::rms(soundfiles::channel(audio.samples, 2, 0), 0, 44100) > 0.01);
    }
    // No busy cursor may remain. Qt stacks override cursors, so one set without a matching restore
    // would stay over the whole application.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void EditorCommandsTest::export_failure_warns_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    // The box after a failed MIDI export has the title of its file dialog, while the two audio
    // exports share a plain "Exportar".
    QTest::newRow("MIDI") << QStringLiteral("mid") << QStringLiteral("Exportar MIDI");
    QTest::newRow("WAV") << QStringLiteral("wav") << QStringLiteral("Exportar");
    QTest::newRow("MP3") << QStringLiteral("mp3") << QStringLiteral("Exportar");
}

void EditorCommandsTest::export_failure_warns()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    const auto window = makeWindow();
    // The chosen file's folder is a plain file: no export can be written there.
    const QString blocker = m_files->filePath(QStringLiteral("no_es_carpeta"));
    // A path that goes through a plain file fails for any user, whereas a folder without write
    // permission would not stop root.
    QFile plain(blocker);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString path = blocker + QStringLiteral("/salida.") + kind;
    // The expected text comes from running the exporter itself against the same path. The test
    // then requires the window to pass on that reason word for word, without repeating the text
    // here.
    QString error;
    if (kind == QStringLiteral("mid"))
        MidiExporter::exportProject(*window->project, window->loops, window->instruments, path, &error);
    else if (kind == QStringLiteral("wav"))
        AudioExporter::exportWav(*window->project, root(), window->loops, window->instruments,
                                 window->resourcesDir() + QStringLiteral("/soundfonts/zurel_bank_gm.sf2"),
                                 path, &error);
    else
        AudioExporter::exportMp3(*window->project, root(), window->loops, window->instruments,
                                 window->resourcesDir() + QStringLiteral("/soundfonts/zurel_bank_gm.sf2"),
                                 path, &error);
    // Makes sure that the direct call failed and gave a reason; an empty one would let a box
    // without an explanation pass.
    QVERIFY(!error.isEmpty());

    BoxLog log;
    testsupport::answerFileDialog(path, [&log] { answerBox(QMessageBox::Ok, &log); });
    if (kind == QStringLiteral("mid"))
        window->exportMidi();
    else
        window->exportAudio(kind == QStringLiteral("mp3"));

    QCOMPARE(log, QStringList{title + QStringLiteral("|Falló la exportación: ") + error});
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void EditorCommandsTest::export_unsavedSong_findsTakesInProjectsRoot_data()
{
    QTest::addColumn<bool>("mp3");
    QTest::newRow("WAV") << false;
    QTest::newRow("MP3") << true;
}

void EditorCommandsTest::export_unsavedSong_findsTakesInProjectsRoot()
{
    QFETCH(bool, mp3);
    // given: an unsaved song whose only sound is an imported voice at beat 0
    const auto window = makeWindow();
    // No playhead is set, so the voice goes to beat 0 and sounds from the start of the mix. The
    // tone is the default 440 Hz.
    const QString source = writeTone(QStringLiteral("voz.wav"), soundfiles::wavPcm16(), 44100, 1, 1.0);
    QVERIFY(importFile(*window, source));
    QVERIFY(QFileInfo::exists(root() + QStringLiteral("/voz.wav")));

    // when
    const QString path = m_files->filePath(mp3 ? QStringLiteral("mezcla.mp3") : QStringLiteral("mezcla.wav"));
    const auto seen = testsupport::answerFileDialog(path);
    window->exportAudio(mp3);

    // then: the voice is heard in the export, at its pitch
    const soundfiles::FileInfo mix = soundfiles::read(path);
    QVERIFY(mix.ok);
    const QList<float> left = soundfiles::channel(mix.samples, 2, 0);
    // Samples 4410 to 39690 are 0.1 s to 0.9 s of the second of sound, which leaves out the ends,
    // where MP3 adds padding.
    QVERIFY(soundfiles::rms(left, 4410, 39690) > 0.05);
    // Loudness alone would not notice a voice played at the wrong speed. A file of 44100 Hz played
    // as if it were 48000 Hz would give about 479 Hz, well outside the 5 Hz allowed.
    QVERIFY(std::abs(soundfiles::zeroCrossingHz(left, 44100, 4410, 39690) - 440) < 5);
}

// --- The first save -----------------------------------------------------------------------

void EditorCommandsTest::firstSave_movesTakesIntoSongFolder()
{
    // given: an unsaved song with two imports, written to the projects root
    const auto window = makeWindow();
    const QString source = writeTone(QStringLiteral("coro.wav"), soundfiles::wavPcm16(), 44100, 1, 1.0);
    QVERIFY(importFile(*window, source));
    QVERIFY(importFile(*window, source));
    QVERIFY(QFileInfo::exists(root() + QStringLiteral("/coro_2.wav")));

    // when: it is saved for the first time
    BoxLog log;
    // The song has no name in the store yet, so saving asks for one. The answer has to be prepared
    // before the call, which waits on that prompt.
    answerPrompt(QStringLiteral("Con coro"), false, &log);
    QVERIFY(window->saveCurrentProject());

    // then: the takes are in the song's folder, none is left behind, the clips still name them
    const QString folder = window->storage->projectFolder(window->currentProjectId);
    // The engine has to look in the new folder from now on, since the files are no longer in the
    // root.
    QCOMPARE(window->engine->voiceFolder(), folder);
    for (const QString& name : {QStringLiteral("coro.wav"), QStringLiteral("coro_2.wav")}) {
        QVERIFY2(QFileInfo::exists(folder + QLatin1Char('/') + name), qPrintable(name));
        QVERIFY2(!QFileInfo::exists(root() + QLatin1Char('/') + name), qPrintable(name));
    }
    // Read back from disk, to check what was written and not what the window holds in memory. The
    // caller owns the loaded song, hence the unique_ptr.
    std::unique_ptr<Project> stored(window->storage->loadProject(window->currentProjectId, nullptr));
    QVERIFY(stored);
    QCOMPARE(stored->audioTracks.first().clips.at(1).audioFilePath, QStringLiteral("coro_2.wav"));

    // and an export after the save still hears them
    const QString path = m_files->filePath(QStringLiteral("mezcla.wav"));
    const auto seen = testsupport::answerFileDialog(path);
    window->exportAudio(false);
    const soundfiles::FileInfo mix = soundfiles::read(path);
    QVERIFY(mix.ok);
    QVERIFY(soundfiles::rms(soundfiles::channel(mix.samples, 2, 0), 4410, 39690) > 0.05);
}

void EditorCommandsTest::moveVoiceFiles_nameTaken_getsFreeNameAndClipFollows()
{
    // given: the song's folder already holds a voz_1.wav, and the song's own take of that
    // name is still in the projects root
    const auto window = makeWindow();
    // Two clips share one file, which can be moved only once, so the second has to follow the new
    // name too. The third names a file that exists nowhere and must keep its name without stopping
    // the rest.
    openSong(*window, [](Project& song) {
        AudioTrack voice;
        voice.name = QStringLiteral("Voz");
        voice.clips = {AudioClip{QStringLiteral("voz_1.wav"), 0, 2, 1, 0, 0, {}},
                       AudioClip{QStringLiteral("voz_1.wav"), 8, 2, 1, 0, 0, {}},
                       AudioClip{QStringLiteral("falta.wav"), 4, 2, 1, 0, 0, {}}};
        song.audioTracks = {voice};
    }, QStringLiteral("destino"));
    const QString folder = window->storage->projectFolder(QStringLiteral("destino"));
    // The two files differ in length so that they can be told apart after the move: at 8000 Hz,
    // 0.2 s is 1600 frames and 0.4 s is 3200.
    const QString theirs = writeTone(QStringLiteral("theirs.wav"), soundfiles::wavPcm16(), 8000, 1, 0.2, 200);
    const QString ours = writeTone(QStringLiteral("ours.wav"), soundfiles::wavPcm16(), 8000, 1, 0.4, 600);
    QVERIFY(QFile::copy(theirs, folder + QStringLiteral("/voz_1.wav")));
    QVERIFY(QFile::copy(ours, root() + QStringLiteral("/voz_1.wav")));

    // when
    window->moveVoiceFilesIntoProjectFolder();

    // then: the take moved under a free name, both clips follow, the file there is untouched
    const QList<AudioClip>& clips = window->project->audioTracks.first().clips;
    // The suffix goes after the whole base name, so "voz_1" becomes "voz_1_2" and does not count
    // on to "voz_2".
    QCOMPARE(clips.at(0).audioFilePath, QStringLiteral("voz_1_2.wav"));
    QCOMPARE(clips.at(1).audioFilePath, QStringLiteral("voz_1_2.wav"));
    QCOMPARE(clips.at(2).audioFilePath, QStringLiteral("falta.wav"));
    QVERIFY(!QFileInfo::exists(root() + QStringLiteral("/voz_1.wav")));
    QCOMPARE(soundfiles::read(folder + QStringLiteral("/voz_1_2.wav")).frames, qint64(3200));
    QCOMPARE(soundfiles::read(folder + QStringLiteral("/voz_1.wav")).frames, qint64(1600));
    // and the saved song names the new file
    std::unique_ptr<Project> stored(window->storage->loadProject(QStringLiteral("destino"), nullptr));
    QCOMPARE(stored->audioTracks.first().clips.at(0).audioFilePath, QStringLiteral("voz_1_2.wav"));
}

// The test object lives only for this call, so the staged resources and the last folder of files
// are gone when the suite returns its result.
static int runEditorCommandsTests(int argc, char** argv)
{
    EditorCommandsTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
// The list in main() does not name this suite; registering it here is what makes it known to the
// test program.
ORVANE_REGISTER_SUITE(runEditorCommandsTests);

#include "tst_editorcommands.moc"
