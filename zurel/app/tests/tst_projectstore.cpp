/*
 * Checks LocalStorageProvider, which keeps song projects as folders holding a project.json,
 * together with the suite session and the members' recent files that its saves and loads update.
 * Tests build a state on disk with the byte helpers, call the store, then compare folder trees and
 * file bytes with what was there before. Most refusal and failure tests start a session first, so
 * that an empty recents list shows that the store registered nothing. The session data, the
 * default root and the older projects folder lie outside the temporary folder and are shared by
 * the tests, so they are wiped before each one.
 */
#include "zurel/app/localstorageprovider.h"
#include "zurel/model/project.h"

#include "platform/platform.h"
#include "suite/recientes.h"
#include "suite/reloj.h"
#include "suite/sesion.h"

#include "testsupport/filesizelimit.h"
#include "testsupport/plantedlink.h"
#include "testsupport/filetime.h"
#include "testsupport/testselect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using murcano::ArchivoReciente;
using murcano::Integrante;
using murcano::Recientes;
using murcano::Sesion;

// QTest keeps column values by meta-type, so addColumn and QFETCH need this enum declared. The
// declaration has to stay at global scope, ahead of its first use.
Q_DECLARE_METATYPE(testsupport::PlantedLink::At)

namespace {

// Creates missing parent folders and replaces an existing file. The result of mkpath is not
// checked because a missing parent makes the open fail, which returns false.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as an empty array, the same as an empty file. Comparisons
// therefore prove something only when the expected bytes are not empty.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sets a file's or folder's modification time, whole seconds from now.
bool setModified(const QString& path, int secondsAgo)
{
    // The sign is flipped, so 300 means five minutes in the past.
    return testsupport::setModificationTime(path,
                                            QDateTime::currentDateTime().addSecs(-secondsAgo));
}

// Every entry below a folder, as relative paths, sorted.
QStringList tree(const QString& folder)
{
    // A missing folder gives an empty list, so callers need not check that it exists. Names are
    // sorted level by level and a folder comes right before its contents, as in "dos",
    // "dos/project.json", "uno".
    QStringList entries;
    const QDir dir(folder);
    const QFileInfoList infos = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : infos) {
        entries.append(info.fileName());
        // Links are listed but not entered, so a link to an outside folder adds one entry and a
        // link cycle cannot recurse forever.
        if (info.isDir() && !info.isSymLink()) {
            for (const QString& child : tree(info.absoluteFilePath()))
                entries.append(info.fileName() + QLatin1Char('/') + child);
        }
    }
    return entries;
}

// Fills nested parts as well as plain fields: a track with one note, a chord event, and a name
// with an accent. A round trip through JSON thus has something to lose at each of these levels.
// The caller owns the song.
std::unique_ptr<Project> sampleSong(const QString& name)
{
    auto song = std::make_unique<Project>();
    song->name = name;
    song->bpm = 96;
    song->timeSignature = {3, 4, false};
    song->keySignature.rootPitchClass = 7;
    Track track;
    track.name = QStringLiteral("Melodía");
    track.instrumentId = QStringLiteral("gm_flauta");
    MelodyBlock block;
    block.notes.append(NoteEvent{67, 0.5, 1.0, 90});
    track.melodyBlocks.append(block);
    song->tracks.append(track);
    song->harmonyTrack.insertEvent(0, 3, 4, ChordExtension::Seventh, 3);
    return song;
}

// The same argument gives the same bytes, so tests call this again to get the expected file
// content. A default QJsonValue() is null, not undefined, so it writes "name": null; only an
// undefined value leaves the key out.
QByteArray projectText(const QJsonValue& name)
{
    QJsonObject object{{QStringLiteral("bpm"), 100}};
    if (!name.isUndefined())
        object.insert(QStringLiteral("name"), name);
    return QJsonDocument(object).toJson();
}

// The Sesion object is destroyed on return; what later calls see is the stored session, which
// Sesion::cargar reads back. A failed QVERIFY here leaves only this helper, so the calling test
// runs on although it is already marked as failed.
void startSession()
{
    const QList<Integrante> members = {
        {QStringLiteral("ana"), QStringLiteral("Ana"), QStringLiteral("#e53935")},
        {QStringLiteral("beto"), QStringLiteral("Beto"), QStringLiteral("#1e88e5")},
    };
    std::unique_ptr<Sesion> session(Sesion::iniciar(murcano::ModoSesion::Standalone, QString(),
                                                    QStringLiteral("4°B"), members, 60, nullptr));
    QVERIFY(session);
}

QString recentsFolder()
{
    return Sesion::dirDatos() + QStringLiteral("/recientes");
}

// Runs before and after each test, so a session left by an aborted run cannot make a later save
// register files.
void clearSuiteData()
{
    Sesion::cerrar();
    QDir(recentsFolder()).removeRecursively();
}

// The place from which a store built with an empty root moves projects. This path must match the
// store's own, or the construct tests would plant projects where it never looks.
QString oldProjectsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
           + QStringLiteral("/proyectos");
}

// The root a store picks when it is given an empty one. init() removes this folder with all its
// contents, so whatever documentsFolder() returns decides what is deleted.
QString defaultRoot()
{
    return orvane::platform::documentsFolder() + QStringLiteral("/Zurel");
}

} // namespace

// QTest runs the private slots as tests and pairs a slot with the one of the same name ending in
// _data, which supplies its rows. init() and cleanup() surround each row, not just each function.
// As the class is defined in a .cpp file, its generated code comes in through the .moc include at
// the end, which must follow this definition.
class TestProjectStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createProjectId_fromName_data();
    void createProjectId_fromName();
    void refusedId_touchesNothing_data();
    void refusedId_touchesNothing();
    void projectFolder_emptyId_isRoot();

    void listProjects_marksDamagedAndNamesByFolder();
    void listProjects_newestFolderFirst();
    void listProjects_followsEverySave();

    void saveThenLoad_givesTheSameSong();
    void saveAndLoad_registerInEveryMembersRecents();
    void saveAndLoad_withoutSession_registerNothing();
    void saveProject_failure_keepsLastSaveAndRegistersNothing_data();
    void saveProject_failure_keepsLastSaveAndRegistersNothing();
    void loadProject_unreadable_isNullAndRegistersNothing_data();
    void loadProject_unreadable_isNullAndRegistersNothing();
    void saveProject_plantedLink_writesNothingThrough_data();
    void saveProject_plantedLink_writesNothingThrough();

    void deleteProject_removesFolder();
    void deleteProject_linkedFolder_removesOnlyTheLink();

    void construct_movesOlderProjects();
    void construct_takenNameStaysInOldFolder();
    void construct_withRoot_movesNothing();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // A subfolder of m_dir that init() only names; the store creates it. The level above stays
    // free for things outside the root, such as the target of ".." or of a link.
    QString m_root;
};

void TestProjectStore::init()
{
    // Replacing the pointer destroys the previous QTemporaryDir, which removes its folder unless a
    // failure switched that off.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = m_dir->path() + QStringLiteral("/root");
    clearSuiteData();
    // Leftovers here would change results: projects in the old folder would be moved by a store
    // with the default root, and construct_withRoot_movesNothing expects the default root not to
    // exist.
    QDir(defaultRoot()).removeRecursively();
    QDir(oldProjectsFolder()).removeRecursively();
}

void TestProjectStore::cleanup()
{
    // A test may have installed a clock that refers to one of its local variables, which is gone
    // by now. It is dropped first, before closing the session can ask for the time.
    murcano::reloj::fijarParaPruebas({});
    // Keeps the files of a failed test on disk so they can be inspected.
    if (QTest::currentTestFailed())
        m_dir->setAutoRemove(false);
    clearSuiteData();
}

void TestProjectStore::createProjectId_fromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("folders"); // taken folder names under the root
    QTest::addColumn<QStringList>("files");   // plain files under the root
    QTest::addColumn<QString>("id");

    const QString fifty = QStringLiteral("ABCDEFGHIJ").repeated(5);
    const QString forty = fifty.left(40).toLower();
    // Letters are lowered, and the space and the accented letter each become an underscore.
    QTest::newRow("accent") << QStringLiteral("Mi Canción") << QStringList() << QStringList()
                            << QStringLiteral("mi_canci_n");
    QTest::newRow("inverted marks") << QStringLiteral("¡Hola!") << QStringList() << QStringList()
                                    << QStringLiteral("_hola_");
    // A run of replaced characters gives a single underscore: three marks become "_", not "___".
    // The next row shows the same for spaces, which are not trimmed away to an empty name.
    QTest::newRow("only marks") << QStringLiteral("!!!") << QStringList() << QStringList()
                                << QStringLiteral("_");
    QTest::newRow("only spaces") << QStringLiteral("   ") << QStringList() << QStringList()
                                 << QStringLiteral("_");
    QTest::newRow("empty") << QString() << QStringList() << QStringList()
                           << QStringLiteral("proyecto");
    QTest::newRow("third of its name")
        << QString() << QStringList{QStringLiteral("proyecto"), QStringLiteral("proyecto_2")}
        << QStringList() << QStringLiteral("proyecto_3");
    QTest::newRow("cut at 40") << fifty << QStringList() << QStringList() << forty;
    // The suffix is added after the cut, so the id grows to 42 characters instead of losing
    // letters to stay within 40. isAcceptedId must therefore accept more than 40.
    QTest::newRow("suffix after the cut")
        << fifty << QStringList{forty} << QStringList() << forty + QStringLiteral("_2");
    // A plain file blocks a name just as a folder does, since the project's folder could not be
    // created over it. The clash is with the lowered id "zamba", not with the name as typed.
    QTest::newRow("a file takes the name")
        << QStringLiteral("Zamba") << QStringList() << QStringList{QStringLiteral("zamba")}
        << QStringLiteral("zamba_2");
}

void TestProjectStore::createProjectId_fromName()
{
    QFETCH(QString, name);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, files);
    QFETCH(QString, id);

    LocalStorageProvider store(m_root);
    for (const QString& folder : folders)
        QVERIFY(QDir().mkpath(m_root + QLatin1Char('/') + folder));
    for (const QString& file : files)
        QVERIFY(writeBytes(m_root + QLatin1Char('/') + file, "x"));
    const QStringList before = tree(m_root);

    // Asking for an id reserves nothing; until something is saved under it, the name stays free on
    // disk.
    QCOMPARE(store.createProjectId(name), id);
    QVERIFY(LocalStorageProvider::isAcceptedId(id));
    QCOMPARE(tree(m_root), before); // the first save creates the folder
}

void TestProjectStore::refusedId_touchesNothing_data()
{
    QTest::addColumn<QString>("id");
    // Where a store that did not refuse the id would read and write "project.json".
    QTest::addColumn<QString>("reachedFolder");
    QTest::newRow("empty") << QString() << QStringLiteral("root");
    QTest::newRow("dot") << QStringLiteral(".") << QStringLiteral("root");
    // The root's parent is the temporary folder itself, hence the empty relative path.
    QTest::newRow("two dots") << QStringLiteral("..") << QString();
    QTest::newRow("slash") << QStringLiteral("a/b") << QStringLiteral("root/a/b");
    // Where a backslash is an ordinary character this is one folder called "a\b"; where it
    // separates paths it means the same as the row above. The id is refused in either case.
    QTest::newRow("backslash") << QStringLiteral("a\\b") << QStringLiteral("root/a\\b");
}

void TestProjectStore::refusedId_touchesNothing()
{
    QFETCH(QString, id);
    QFETCH(QString, reachedFolder);

    // Given a readable project where the id would lead, and an active session.
    LocalStorageProvider store(m_root);
    const QString reached = m_dir->path() + QLatin1Char('/') + reachedFolder;
    // Without a valid project at that spot, loading would fail merely because the file is missing,
    // and the test would pass even if the id were accepted.
    QVERIFY(writeBytes(reached + QStringLiteral("/project.json"), projectText("bait")));
    startSession();
    // Taken from the temporary folder, not from the root, so that a write through ".." shows up
    // too.
    const QStringList before = tree(m_dir->path());

    // When the store is asked to load, save and delete under the id.
    QObject parent;
    QVERIFY(!store.loadProject(id, &parent));
    // A refused load must not leave a half-built Project owned by the parent.
    QVERIFY(parent.children().isEmpty());
    QVERIFY(!store.saveProject(id, *sampleSong(QStringLiteral("x"))));
    QVERIFY(!store.deleteProject(id));

    // Then nothing was written, removed or registered.
    QCOMPARE(tree(m_dir->path()), before);
    // tree() compares names only, so an overwritten file would go unnoticed without this check of
    // its bytes.
    QCOMPARE(readBytes(reached + QStringLiteral("/project.json")), projectText("bait"));
    QVERIFY(Recientes::listar(QStringLiteral("ana")).isEmpty());
}

void TestProjectStore::projectFolder_emptyId_isRoot()
{
    LocalStorageProvider store(m_root);
    // The path is the root, a slash and the id, so an empty id leaves the slash at the end.
    QCOMPARE(store.projectFolder(QString()), m_root + QLatin1Char('/'));
    QCOMPARE(store.projectFolder(QStringLiteral("zamba")), m_root + QStringLiteral("/zamba"));
    QVERIFY(QFileInfo(m_root).isDir());
}

void TestProjectStore::listProjects_marksDamagedAndNamesByFolder()
{
    LocalStorageProvider store(m_root);
    QVERIFY(writeBytes(m_root + QStringLiteral("/named/project.json"), projectText("Mi zamba")));
    // A null name, like the number in the next line, makes the folder name stand in, but the
    // project does not count as damaged.
    QVERIFY(writeBytes(m_root + QStringLiteral("/noname/project.json"), projectText(QJsonValue())));
    QVERIFY(writeBytes(m_root + QStringLiteral("/numbername/project.json"), projectText(7)));
    // A folder without project.json is not a project, and neither is the plain file written below;
    // both must be absent from the list.
    QVERIFY(QDir().mkpath(m_root + QStringLiteral("/nofile")));
    QVERIFY(writeBytes(m_root + QStringLiteral("/notjson/project.json"), "{ \"name\": "));
    QVERIFY(writeBytes(m_root + QStringLiteral("/array/project.json"), "[{\"name\": \"x\"}]"));
    // The JSON breaks off after a complete name, so the store can still show "Cueca". The
    // "notjson" text ends before any value and falls back to its folder name.
    QVERIFY(writeBytes(m_root + QStringLiteral("/cut/project.json"), "{\"name\": \"Cueca\", \"tracks\": [{"));
    QVERIFY(writeBytes(m_root + QStringLiteral("/empty/project.json"), ""));
    QVERIFY(writeBytes(m_root + QStringLiteral("/plainfile"), projectText("file")));
    // Makes the file an hour older than its folder, so the checks below can tell which of the two
    // times is reported as modified.
    QVERIFY(setModified(m_root + QStringLiteral("/named/project.json"), 3600));

    QMap<QString, ProjectInfo> byId;
    for (const ProjectInfo& info : store.listProjects())
        byId.insert(info.id, info);

    // The map sorts its keys, so this checks which projects are listed and not their order.
    QCOMPARE(byId.keys(), (QStringList{"array", "cut", "empty", "named", "noname", "notjson", "numbername"}));
    QCOMPARE(byId["named"].name, QStringLiteral("Mi zamba"));
    QCOMPARE(byId["noname"].name, QStringLiteral("noname"));
    QCOMPARE(byId["numbername"].name, QStringLiteral("numbername"));
    // Damaged ones stay listed, under the name their file still gives or their folder's
    QStringList damaged;
    for (const ProjectInfo& info : std::as_const(byId)) {
        if (info.damaged)
            damaged.append(info.id + QLatin1Char('=') + info.name);
    }
    QCOMPARE(damaged, (QStringList{"array=array", "cut=Cueca", "empty=empty", "notjson=notjson"}));
    QCOMPARE(byId["named"].folder, m_root + QStringLiteral("/named"));
    QCOMPARE(byId["named"].modified,
             QFileInfo(m_root + QStringLiteral("/named/project.json")).lastModified());
    QVERIFY(byId["named"].modified < QDateTime::currentDateTime().addSecs(-3000));
}

void TestProjectStore::listProjects_newestFolderFirst()
{
    LocalStorageProvider store(m_root);
    const QStringList ids = {"viejo", "nuevo", "medio"};
    for (const QString& id : ids)
        QVERIFY(writeBytes(m_root + QLatin1Char('/') + id + "/project.json", projectText(id)));
    // The folders' own times order the list, not the files'.
    QVERIFY(setModified(m_root + "/viejo", 300));
    QVERIFY(setModified(m_root + "/medio", 200));
    QVERIFY(setModified(m_root + "/nuevo", 100));
    QVERIFY(setModified(m_root + "/viejo/project.json", 10));

    QStringList listed;
    for (const ProjectInfo& info : store.listProjects())
        listed.append(info.id);
    QCOMPARE(listed, (QStringList{"nuevo", "medio", "viejo"}));
}

void TestProjectStore::listProjects_followsEverySave()
{
    // Given two saved songs, the first saved longest ago.
    LocalStorageProvider store(m_root);
    QVERIFY(store.saveProject("primera", *sampleSong("Primera")));
    QVERIFY(store.saveProject("segunda", *sampleSong("Segunda")));
    // Backdated so that "segunda" is the newer one, 10 seconds against 20; without an update of
    // the folder's time it would stay first.
    QVERIFY(setModified(m_root + "/primera", 20));
    QVERIFY(setModified(m_root + "/segunda", 10));

    // When the first is saved again, it comes first.
    QVERIFY(store.saveProject("primera", *sampleSong("Primera otra vez")));

    const QList<ProjectInfo> listed = store.listProjects();
    QCOMPARE(listed.size(), 2);
    QCOMPARE(listed[0].id, QStringLiteral("primera"));
    QCOMPARE(listed[0].name, QStringLiteral("Primera otra vez"));
    QCOMPARE(listed[1].id, QStringLiteral("segunda"));
}

void TestProjectStore::saveThenLoad_givesTheSameSong()
{
    LocalStorageProvider store(m_root);
    const std::unique_ptr<Project> song = sampleSong(QStringLiteral("Vidala"));
    QVERIFY(store.saveProject(QStringLiteral("vidala"), *song));

    const QByteArray text = readBytes(m_root + QStringLiteral("/vidala/project.json"));
    QCOMPARE(text, QJsonDocument(song->toJson()).toJson(QJsonDocument::Indented));
    // A successful save leaves no temporary file beside the project.
    QCOMPARE(tree(m_root + QStringLiteral("/vidala")), QStringList{"project.json"});

    QObject parent;
    Project* loaded = store.loadProject(QStringLiteral("vidala"), &parent);
    QVERIFY(loaded);
    QCOMPARE(loaded->parent(), &parent);
    // Comparing the JSON covers whatever toJson() writes, without naming the fields one by one.
    QCOMPARE(loaded->toJson(), song->toJson());
}

void TestProjectStore::saveAndLoad_registerInEveryMembersRecents()
{
    // Given an active session started ten minutes ago.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-600);
    QDateTime now = start;
    // The lambda holds a reference, so assigning to now moves the clock for all later calls. It
    // also means the clock must not outlive this function, which cleanup() takes care of.
    murcano::reloj::fijarParaPruebas([&now]() { return now; });
    startSession();
    LocalStorageProvider store(m_root);
    const QString folder = store.projectFolder(QStringLiteral("cueca"));

    // When a song is saved now.
    now = start.addSecs(600);
    QVERIFY(store.saveProject(QStringLiteral("cueca"), *sampleSong(QStringLiteral("Cueca"))));

    // Then every member's recents start with the folder, and the session saw activity.
    for (const QString& member : {QStringLiteral("ana"), QStringLiteral("beto")}) {
        const QList<ArchivoReciente> recents = Recientes::listar(member);
        QCOMPARE(recents.size(), 1);
        QCOMPARE(recents[0].ruta, folder);
        QCOMPARE(recents[0].app, QStringLiteral("zurel"));
        QCOMPARE(recents[0].temporal, false);
    }
    // The stored session has to be loaded to see the update, because the object that
    // startSession() created no longer exists.
    std::unique_ptr<Sesion> session(Sesion::cargar(nullptr));
    QVERIFY(session);
    QCOMPARE(session->ultimaActividad.toSecsSinceEpoch(), now.toSecsSinceEpoch());

    // When another song is saved and the first one loaded, the loaded one comes first again.
    QVERIFY(store.saveProject(QStringLiteral("gato"), *sampleSong(QStringLiteral("Gato"))));
    // The clock has not moved since "cueca" was saved, yet "gato" comes first: the latest
    // registration wins even at the same instant.
    QCOMPARE(Recientes::listar(QStringLiteral("ana")).first().ruta,
             store.projectFolder(QStringLiteral("gato")));
    now = now.addSecs(60);
    // With no parent the caller owns the loaded project, hence the unique_ptr.
    std::unique_ptr<Project> loaded(store.loadProject(QStringLiteral("cueca"), nullptr));
    QVERIFY(loaded);
    const QList<ArchivoReciente> recents = Recientes::listar(QStringLiteral("beto"));
    // Still two entries after three registrations: loading "cueca" again moves its entry to the
    // front and adds no second one.
    QCOMPARE(recents.size(), 2);
    QCOMPARE(recents[0].ruta, folder);
    // The earlier object is a snapshot from before this load, so the session is read again.
    session.reset(Sesion::cargar(nullptr));
    QVERIFY(session);
    QCOMPARE(session->ultimaActividad.toSecsSinceEpoch(), now.toSecsSinceEpoch());
}

void TestProjectStore::saveAndLoad_withoutSession_registerNothing()
{
    LocalStorageProvider store(m_root);
    QVERIFY(store.saveProject(QStringLiteral("solo"), *sampleSong(QStringLiteral("Solo"))));
    std::unique_ptr<Project> loaded(store.loadProject(QStringLiteral("solo"), nullptr));
    QVERIFY(loaded);
    // Saving and loading must not start a session on their own.
    QVERIFY(!QFileInfo::exists(Sesion::rutaArchivo()));
    QVERIFY(tree(recentsFolder()).isEmpty());
}

void TestProjectStore::saveProject_failure_keepsLastSaveAndRegistersNothing_data()
{
    QTest::addColumn<bool>("fileInPlaceOfFolder");
    QTest::newRow("a file where the folder goes") << true;
    QTest::newRow("full disk") << false;
}

void TestProjectStore::saveProject_failure_keepsLastSaveAndRegistersNothing()
{
    QFETCH(bool, fileInPlaceOfFolder);

    // Given the last good state of "zamba" and an active session.
    LocalStorageProvider store(m_root);
    const QString folder = store.projectFolder(QStringLiteral("zamba"));
    const QString file = folder + QStringLiteral("/project.json");
    if (fileInPlaceOfFolder)
        QVERIFY(writeBytes(folder, "not a folder"));
    else
        QVERIFY(store.saveProject(QStringLiteral("zamba"), *sampleSong(QStringLiteral("Antes"))));
    const QStringList before = tree(m_root);
    // Not empty in either row, so the comparison after the failed save can tell a kept file from a
    // lost one.
    const QByteArray lastSave = readBytes(fileInPlaceOfFolder ? folder : file);
    startSession();

    // When a longer song is saved and the write cannot finish (an impossible folder works
    // the same for every user, root included).
    std::unique_ptr<Project> song = sampleSong(QStringLiteral("Después"));
    // Adds 4000 bytes to the text, far beyond the 100 that the limit allows over the last save, so
    // the write has to stop partway.
    song->name.append(QString(4000, QLatin1Char('x')));
    // Starts as true so that only a save that reports failure can satisfy the check below.
    bool saved = true;
    {
        // The limit is confined to this block; the checks and any test output that follow run
        // without it.
        testsupport::FileSizeLimit limit(lastSave.size() + 100);
        QVERIFY(limit.isActive());
        saved = store.saveProject(QStringLiteral("zamba"), *song);
    }

    // Then the save fails, the last save is whole and nothing was registered.
    QVERIFY(!saved);
    QCOMPARE(tree(m_root), before);
    QCOMPARE(readBytes(fileInPlaceOfFolder ? folder : file), lastSave);
    QVERIFY(Recientes::listar(QStringLiteral("ana")).isEmpty());
}

void TestProjectStore::loadProject_unreadable_isNullAndRegistersNothing_data()
{
    // QByteArray() is null while QByteArray("") is empty but not null, which is how the rows tell
    // a missing file from one of zero bytes.
    QTest::addColumn<QByteArray>("text"); // null: no file at all
    QTest::addColumn<QString>("error");   // what the editor shows; empty: its generic warning
    // The first place takes the project's name, the second the reason. The name is the one the
    // broken file still yields, as in "Vidala", or else the folder's, "roto".
    const QString damaged = QStringLiteral("La obra «%1» está dañada y no la pude abrir: el archivo project.json %2.");
    QTest::newRow("missing folder") << QByteArray() << QString();
    QTest::newRow("not JSON") << QByteArray("{\"name\": ")
                              << damaged.arg("roto", "está cortado (le falta el final)");
    QTest::newRow("cut after its name") << QByteArray("{\"name\": \"Vidala\", \"tracks\": [")
                                        << damaged.arg("Vidala", "está cortado (le falta el final)");
    QTest::newRow("an array") << QByteArray("[]") << damaged.arg("roto", "no tiene la forma de un proyecto");
    // Qt's JSON parser accepts only an object or an array at the top level, so a bare string is a
    // syntax error, while the array above parses and fails on its shape.
    QTest::newRow("a string") << QByteArray("\"name\"")
                              << damaged.arg("roto", "tiene un error de formato en la línea 1");
    QTest::newRow("empty file") << QByteArray("") << damaged.arg("roto", "está vacío");
}

void TestProjectStore::loadProject_unreadable_isNullAndRegistersNothing()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    LocalStorageProvider store(m_root);
    if (!text.isNull())
        QVERIFY(writeBytes(store.projectFolder("roto") + "/project.json", text));
    startSession();

    QObject parent;
    QString said;
    QVERIFY(!store.loadProject(QStringLiteral("roto"), &parent, &said));
    // For the missing folder the message must stay empty; the load signals that case by its null
    // result alone.
    QCOMPARE(said, error);
    QVERIFY(parent.children().isEmpty());
    QVERIFY(Recientes::listar(QStringLiteral("ana")).isEmpty());
}

void TestProjectStore::saveProject_plantedLink_writesNothingThrough_data()
{
    QTest::addColumn<testsupport::PlantedLink::At>("at");
    QTest::addColumn<QString>("file"); // where the link is planted, in the project's folder
    QTest::addColumn<bool>("keep");    // keeping the original first, else the save itself
    QTest::newRow("link at project.json") << testsupport::PlantedLink::At::File << "project.json"
                                          << false;
    QTest::newRow("linked project folder") << testsupport::PlantedLink::At::Folder
                                           << "project.json" << false;
    QTest::newRow("keeping the original: link at its name")
        << testsupport::PlantedLink::At::File << "project.json.original" << true;
    QTest::newRow("keeping the original: linked project folder")
        << testsupport::PlantedLink::At::Folder << "project.json" << true;
}

void TestProjectStore::saveProject_plantedLink_writesNothingThrough()
{
    QFETCH(testsupport::PlantedLink::At, at);
    QFETCH(QString, file);
    QFETCH(bool, keep);
    // Given another user's link where the project's file, its kept original or its folder goes.
    LocalStorageProvider store(m_root);
    const QString folder = store.projectFolder(QStringLiteral("zamba"));
    // Keeping an original needs a project.json to start from, so the row with the link at the kept
    // name writes one. In the other rows nothing is written, since it would occupy the place where
    // the link goes.
    if (file != QLatin1String("project.json"))
        QVERIFY(writeBytes(folder + "/project.json", "{\"bpm\": \"90\"}"));
    testsupport::PlantedLink link(m_dir->path());
    QVERIFY(link.plant(at, folder + QLatin1Char('/') + file));
    startSession();

    // Then the save or the keeping fails, what the link leads to is whole and nothing was
    // registered.
    if (keep) {
        QString error;
        QVERIFY(!store.keepOriginal(QStringLiteral("zamba"), &error));
        // Checks the reason as well, because keepOriginal could also fail for something unrelated
        // to the link.
        QVERIFY2(error.endsWith(QStringLiteral(": es un enlace.")), qPrintable(error));
    } else {
        QVERIFY(!store.saveProject(QStringLiteral("zamba"), *sampleSong(QStringLiteral("Zamba"))));
    }
    QString difference;
    // A false result is not enough: the store could have written through the link before it
    // failed.
    QVERIFY2(link.victimUntouched(&difference), qPrintable(difference));
    QVERIFY(Recientes::listar(QStringLiteral("ana")).isEmpty());
}

void TestProjectStore::deleteProject_removesFolder()
{
    LocalStorageProvider store(m_root);
    QVERIFY(store.saveProject(QStringLiteral("chaya"), *sampleSong(QStringLiteral("Chaya"))));
    // Files beside project.json, such as recordings, must go with the folder.
    QVERIFY(writeBytes(store.projectFolder("chaya") + "/voz_1.wav", "RIFF"));
    QVERIFY(store.saveProject(QStringLiteral("otra"), *sampleSong(QStringLiteral("Otra"))));

    QVERIFY(store.deleteProject(QStringLiteral("chaya")));
    QVERIFY(!QFileInfo::exists(store.projectFolder("chaya")));
    QVERIFY(QFileInfo::exists(store.projectFolder("otra") + "/project.json"));
    // Deleting something that is not there reports failure, whether it was deleted before or never
    // existed.
    QVERIFY(!store.deleteProject(QStringLiteral("chaya")));
    QVERIFY(!store.deleteProject(QStringLiteral("nunca")));
}

void TestProjectStore::deleteProject_linkedFolder_removesOnlyTheLink()
{
    // Given a project folder that is a link to a folder outside the root.
    LocalStorageProvider store(m_root);
    const QString outside = m_dir->path() + QStringLiteral("/fotos");
    QVERIFY(writeBytes(outside + QStringLiteral("/project.json"), projectText("Fotos")));
    QVERIFY(writeBytes(outside + QStringLiteral("/vacaciones.jpg"), "JPEG"));
    QVERIFY(QFile::link(outside, store.projectFolder(QStringLiteral("enlace"))));

    QVERIFY(store.deleteProject(QStringLiteral("enlace")));

    // exists() follows links and is false for a dangling one too, so the link itself is checked
    // separately.
    QVERIFY(!QFileInfo(store.projectFolder("enlace")).isSymLink());
    QVERIFY(!QFileInfo::exists(store.projectFolder("enlace")));
    // Removing recursively through the link would have emptied this folder.
    QCOMPARE(tree(outside), (QStringList{"project.json", "vacaciones.jpg"}));
}

void TestProjectStore::construct_movesOlderProjects()
{
    // Given two projects in the application data folder of an older version.
    const QString old = oldProjectsFolder();
    QVERIFY(writeBytes(old + QStringLiteral("/uno/project.json"), projectText("Uno")));
    QVERIFY(writeBytes(old + QStringLiteral("/uno/voz.wav"), "RIFF"));
    QVERIFY(writeBytes(old + QStringLiteral("/dos/project.json"), projectText("Dos")));

    // When the store starts with its default root.
    LocalStorageProvider store{QString()};

    // Then both live in the documents folder and the old folder is gone.
    QCOMPARE(store.root(), defaultRoot());
    QCOMPARE(tree(defaultRoot()),
             (QStringList{"dos", "dos/project.json", "uno", "uno/project.json", "uno/voz.wav"}));
    // The old folder is removed only once nothing remains in it; the next test shows it staying
    // while a project is left behind.
    QVERIFY(!QFileInfo::exists(old));
    QCOMPARE(store.listProjects().size(), 2);
}

void TestProjectStore::construct_takenNameStaysInOldFolder()
{
    const QString old = oldProjectsFolder();
    QVERIFY(writeBytes(old + QStringLiteral("/uno/project.json"), projectText("Uno viejo")));
    QVERIFY(writeBytes(old + QStringLiteral("/dos/project.json"), projectText("Dos")));
    // Takes the name "uno" in the new place. The existing project wins and the older one is
    // neither merged nor renamed, while "dos" still moves.
    QVERIFY(writeBytes(defaultRoot() + QStringLiteral("/uno/project.json"), projectText("Uno")));

    LocalStorageProvider store{QString()};

    QCOMPARE(readBytes(defaultRoot() + "/uno/project.json"), projectText("Uno"));
    QCOMPARE(readBytes(defaultRoot() + "/dos/project.json"), projectText("Dos"));
    QCOMPARE(tree(old), (QStringList{"uno", "uno/project.json"}));

    // A later start tries again and still leaves it there.
    LocalStorageProvider again{QString()};
    QCOMPARE(tree(old), (QStringList{"uno", "uno/project.json"}));
}

void TestProjectStore::construct_withRoot_movesNothing()
{
    const QString old = oldProjectsFolder();
    QVERIFY(writeBytes(old + QStringLiteral("/uno/project.json"), projectText("Uno")));

    LocalStorageProvider store(m_root);

    QCOMPARE(tree(old), (QStringList{"uno", "uno/project.json"}));
    QVERIFY(store.listProjects().isEmpty());
    // An explicit root also keeps the store from creating the default folder; the check relies on
    // init() having removed it.
    QVERIFY(!QFileInfo::exists(defaultRoot()));
}

// Gives this suite's tests a plain function to be started from, and passes the result of
// execOwnTests back to the caller unchanged.
int runProjectStoreTests(int argc, char** argv)
{
    TestProjectStore test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_projectstore.moc"
