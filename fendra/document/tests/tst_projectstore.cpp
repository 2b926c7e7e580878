/*
 * Qt Test cases drive LocalStorageProvider on real folders and check what it returns, what it
 * reports and which files it leaves on disk. The root and naming tests use the default store; the
 * others pass a root inside a QTemporaryDir, so each starts empty and is removed at the end. A
 * slot ending in _data feeds its rows to the slot of the same name, which reads them back with
 * QFETCH. The last test also opens a work session, because saves and loads are recorded in each
 * member's list of recent files. runProjectStoreTests hands the whole class to QTest::qExec.
 */
#include "drawingfixtures.h"

#include "fendra/document/localstorageprovider.h"
#include "fendra/document/vectordocument.h"

#include "platform/platform.h"
#include "suite/recientes.h"
#include "suite/sesion.h"

#include "testsupport/filesizelimit.h"
#include "testsupport/plantedlink.h"
#include "testsupport/filetime.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The document has its fields filled by the fixture, so comparing a loaded object with this one
// covers far more than the name. insert replaces any projectName that toJson wrote.
QJsonObject drawingObject(const QString& name)
{
    VectorDocument document;
    fixtures::fillEveryField(document);
    QJsonObject object = document.toJson();
    object.insert(QStringLiteral("projectName"), name);
    return object;
}

// ARGB32 is fixed here because QImage equality also compares the pixel format, not just the
// colours.
QImage filledImage(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // WriteOnly truncates an existing file. The file is flushed and closed when it goes out of
    // scope, so the bytes are in place once the caller goes on. Missing parent folders are not
    // created.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened and an empty file both give an empty array, so a comparison means
// something only when the expected bytes are not empty.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sets a folder's modification time, seconds since the epoch.
void setFolderTime(const QString& path, qint64 seconds)
{
    // QVERIFY returns from this helper alone: a failure is recorded, but the calling test runs on
    // to its next line.
    QVERIFY(testsupport::setModificationTime(path, QDateTime::fromSecsSinceEpoch(seconds)));
}

// Keeps the order that listar gives, since the tests compare it to see which file was used last.
QStringList recentPaths(const QString& member)
{
    QStringList paths;
    for (const murcano::ArchivoReciente& entry : murcano::Recientes::listar(member))
        paths.append(entry.ruta);
    return paths;
}

// A work session of two members that ends with the test.
struct SessionOfTwo
{
    SessionOfTwo()
    {
        // The unique_ptr owns the session that iniciar returns. A test should still check it for
        // null before relying on the two members.
        session.reset(murcano::Sesion::iniciar(
            murcano::ModoSesion::Standalone, QString(), QStringLiteral("3ºB"),
            {murcano::Integrante{QStringLiteral("ana"), QStringLiteral("Ana"), QStringLiteral("#ff0000")},
             murcano::Integrante{QStringLiteral("beto"), QStringLiteral("Beto"), QString()}},
            45, nullptr));
    }
    ~SessionOfTwo()
    {
        // The destructor body runs before the members are destroyed, so the session is closed
        // before the unique_ptr lets go of it.
        murcano::Sesion::cerrar();
        // The recents files lie outside the test's QTemporaryDir, so they are removed by hand.
        // Left behind, their entries would break a later run that expects an empty list before the
        // session starts.
        QFile::remove(murcano::Recientes::rutaArchivo(QStringLiteral("ana")));
        QFile::remove(murcano::Recientes::rutaArchivo(QStringLiteral("beto")));
    }
    std::unique_ptr<murcano::Sesion> session;
};

} // namespace

// Lets the enum travel through QTest::addColumn and QFETCH, which store values in QVariant. The
// macro has to stand at global scope, outside the unnamed namespace, and before the first use of
// the type.
Q_DECLARE_METATYPE(testsupport::PlantedLink::At)

class TestProjectStore : public QObject
{
    Q_OBJECT

private slots:
    void root_isUnderTheDocumentsFolder();
    void createProjectId_followsTheNamingRule_data();
    void createProjectId_followsTheNamingRule();
    void createProjectId_longName_cutSoTheDrawingSaves_data();
    void createProjectId_longName_cutSoTheDrawingSaves();
    void saveLoad_roundTripWithImages();
    void save_nullImages_removeReferenceKeepThumbnail();
    void save_fullDisk_keepsPreviousSaveAndFails_data();
    void save_fullDisk_keepsPreviousSaveAndFails();
    void ids_notOneSegment_touchNothing_data();
    void ids_notOneSegment_touchNothing();
    void listProjects_newestFirstBrokenAndMissing();
    void deleteProject_removesTheFolder();
    void deleteProject_linkedFolder_removesOnlyTheLink();
    void save_plantedLink_writesNothingThrough_data();
    void save_plantedLink_writesNothingThrough();
    void saveAndLoad_registerInEveryMembersRecents();
};

void TestProjectStore::root_isUnderTheDocumentsFolder()
{
    LocalStorageProvider store;
    QCOMPARE(store.root, orvane::platform::documentsFolder() + QStringLiteral("/Fendra/proyectos"));
    // Nothing in this test saves a project, so constructing the store has to be enough for the
    // folder to exist.
    QVERIFY(QFileInfo(store.root).isDir());
    // The test home, never the real one.
    QVERIFY(store.root.startsWith(QDir::homePath()));
    QVERIFY(qEnvironmentVariable("HOME").contains(QStringLiteral("/home")));
}

void TestProjectStore::createProjectId_followsTheNamingRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    // Letters are lowered, each run of other characters becomes one hyphen, and a hyphen with 8
    // hex digits follows. "Mi dibujo" gives "mi-dibujo" and then the digits.
    QTest::newRow("two words") << "Mi dibujo" << "^mi-dibujo-[0-9a-f]{8}$";
    // Hyphens at the ends are not trimmed: "¡" gives the first one, ", " the middle one and "!"
    // the last, which is followed by the separator. Hence the double hyphen before the digits.
    QTest::newRow("punctuation at both ends") << QStringLiteral("¡Hola, Mundo!") << "^-hola-mundo--[0-9a-f]{8}$";
    // With no characters at all there is nothing to replace, so a fixed base takes the name's
    // place.
    QTest::newRow("empty") << "" << "^proyecto-[0-9a-f]{8}$";
    // "Á" becomes a hyphen, " Ñ" together one more, and "ú " another, which leaves "-rbol-and-2".
    QTest::newRow("accents count as outside")
        << QStringLiteral("Árbol Ñandú 2") << "^-rbol-and-2-[0-9a-f]{8}$";
    QTest::newRow("path characters") << "../a\\b:c" << "^-a-b-c-[0-9a-f]{8}$";
    // Three spaces are one run and give one hyphen. The name is not trimmed first, so it does not
    // count as empty.
    QTest::newRow("only spaces") << "   " << "^--[0-9a-f]{8}$";
}

void TestProjectStore::createProjectId_followsTheNamingRule()
{
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    LocalStorageProvider store;
    const QString id = store.createProjectId(name);
    QVERIFY2(QRegularExpression(pattern).match(id).hasMatch(), qPrintable(id));
    QVERIFY(LocalStorageProvider::isValidId(id));
    // The same name must give a new id on each call, otherwise two drawings with equal names would
    // share a folder and overwrite each other.
    QVERIFY(store.createProjectId(name) != id);
}

void TestProjectStore::createProjectId_longName_cutSoTheDrawingSaves_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("base"); // the id before its hyphen and 8 digits
    // The base stops at 40 characters. One repeat becomes the 22 characters
    // "mi-dibujo-de-la-clase-", and the next adds 18 more, ending in the middle of "clase".
    QTest::newRow("ASCII, 308 characters")
        << QStringLiteral("Mi dibujo de la clase ").repeated(14)
        << "mi-dibujo-de-la-clase-mi-dibujo-de-la-cl";
    QTest::newRow("ASCII, 247 characters") << QStringLiteral("a").repeated(247)
                                           << QStringLiteral("a").repeated(40);
    // The cut comes after the replacing: 24 characters of the name shrink to the 21 of
    // "canci-n-del-rbol-and-", and 19 from the second repeat fill the 40.
    QTest::newRow("accented words") << QStringLiteral("Canción del árbol ñandú ").repeated(11)
                                    << "canci-n-del-rbol-and-canci-n-del-rbol-an";
    // All 300 letters form a single run outside a-z, so the base is one hyphen and no cut is
    // needed.
    QTest::newRow("accented letters only") << QStringLiteral("ÁÉÍÓÚñ").repeated(50) << "-";
}

void TestProjectStore::createProjectId_longName_cutSoTheDrawingSaves()
{
    QFETCH(QString, name);
    QFETCH(QString, base);
    QTemporaryDir dir;
    LocalStorageProvider store(dir.path() + QStringLiteral("/proyectos"));

    const QString id = store.createProjectId(name);
    QVERIFY2(QRegularExpression(QStringLiteral("^%1-[0-9a-f]{8}$").arg(base)).match(id).hasMatch(),
             qPrintable(id));
    // 40 for the base, 1 for the hyphen and 8 for the digits make 49. encodeName measures bytes as
    // the file system sees them, which is what limits a folder name.
    QVERIFY(QFile::encodeName(id).size() <= 49);

    // The folder can be made: the drawing saves and opens again.
    const QJsonObject project = drawingObject(name);
    QString error;
    QVERIFY2(store.saveProject(id, project, QImage(), QImage(), &error), qPrintable(error));
    QCOMPARE(store.loadProject(id, nullptr), project);
    // Only the id is cut; the listed name is the full one from the JSON. value(0) gives a default
    // entry on an empty list, so a missing project fails the comparison instead of reading out of
    // range.
    QCOMPARE(store.listProjects().value(0).name, name);
}

void TestProjectStore::saveLoad_roundTripWithImages()
{
    QTemporaryDir dir;
    // The test does not make this subfolder, so the store has to create its own root.
    LocalStorageProvider store(dir.path() + QStringLiteral("/proyectos"));
    const QJsonObject project = drawingObject(QStringLiteral("Mi dibujo"));
    const QImage reference = filledImage(30, 20, QColor(10, 200, 30));
    const QImage thumbnail = filledImage(24, 18, QColor(200, 10, 30));

    QString error;
    QVERIFY2(store.saveProject(QStringLiteral("mi-dibujo-1"), project, reference, thumbnail, &error),
             qPrintable(error));
    const QString folder = store.projectDir(QStringLiteral("mi-dibujo-1"));
    // Indented JSON, the documented file names, no temporary files left behind.
    const QByteArray written = readFile(folder + QStringLiteral("/project.json"));
    // QJsonObject keeps its keys sorted, so equal objects serialise to equal bytes and the file
    // can be compared whole.
    QCOMPARE(written, QJsonDocument(project).toJson(QJsonDocument::Indented));
    // entryList sorts by name, so the expected names are in alphabetical order.
    QCOMPARE(QDir(folder).entryList(QDir::Files),
             (QStringList{"project.json", "reference.png", "thumbnail.png"}));

    QImage loadedReference;
    QCOMPARE(store.loadProject(QStringLiteral("mi-dibujo-1"), &loadedReference), project);
    // The PNG reader may choose another pixel format for an opaque image, and images of different
    // formats never compare equal. PNG is lossless, so after the conversion the pixels must match
    // exactly.
    QCOMPARE(loadedReference.convertToFormat(QImage::Format_ARGB32), reference);
    // A null pointer is allowed.
    QCOMPARE(store.loadProject(QStringLiteral("mi-dibujo-1"), nullptr), project);

    // A missing project gives an empty object and leaves the image alone.
    QImage untouched = filledImage(2, 2, Qt::blue);
    QVERIFY(store.loadProject(QStringLiteral("no-existe"), &untouched).isEmpty());
    QCOMPARE(untouched.size(), QSize(2, 2));
}

void TestProjectStore::save_nullImages_removeReferenceKeepThumbnail()
{
    QTemporaryDir dir;
    LocalStorageProvider store(dir.path());
    const QString id = QStringLiteral("p");
    QVERIFY(store.saveProject(id, drawingObject("P"), filledImage(4, 4, Qt::red), filledImage(4, 4, Qt::green)));
    // The two null images mean different things: a null reference says the drawing has none and
    // removes the file, while a null thumbnail says there is no new one and keeps the old file.
    QVERIFY(store.saveProject(id, drawingObject("P"), QImage(), QImage()));
    QVERIFY(!QFile::exists(store.projectDir(id) + QStringLiteral("/reference.png")));
    QVERIFY(QFile::exists(store.projectDir(id) + QStringLiteral("/thumbnail.png")));

    // Loading then gives a null reference image.
    QImage reference = filledImage(2, 2, Qt::blue);
    QVERIFY(!store.loadProject(id, &reference).isEmpty());
    QVERIFY(reference.isNull());
}

void TestProjectStore::save_fullDisk_keepsPreviousSaveAndFails_data()
{
    QTest::addColumn<int>("failing"); // 0 project.json, 1 reference.png, 2 thumbnail.png
    QTest::newRow("project file") << 0;
    QTest::newRow("reference image") << 1;
    QTest::newRow("thumbnail") << 2;
}

void TestProjectStore::save_fullDisk_keepsPreviousSaveAndFails()
{
    QFETCH(int, failing);
    QTemporaryDir dir;
    LocalStorageProvider store(dir.path());
    const QString id = QStringLiteral("lleno");
    const QString folder = store.projectDir(id);
    // A complete earlier save, so that each of the three files has old content to lose.
    QVERIFY(store.saveProject(id, QJsonObject{{"projectName", "viejo"}}, filledImage(2, 2, Qt::red),
                              filledImage(2, 2, Qt::red)));
    const QByteArray oldJson = readFile(folder + "/project.json");
    const QByteArray oldReference = readFile(folder + "/reference.png");
    const QByteArray oldThumbnail = readFile(folder + "/thumbnail.png");

    // Given a disk that takes only small files, and only the chosen file is large
    QJsonObject project = drawingObject(QStringLiteral("nuevo"));
    // Both small images differ from the red 2 by 2 ones saved before, so a file that was replaced
    // would no longer match its old bytes.
    QImage reference = filledImage(2, 2, Qt::green);
    QImage thumbnail = filledImage(3, 3, Qt::green);
    // A plain fill would compress to a tiny PNG. This varied pattern over 160,000 pixels
    // compresses badly, so the file goes past the 16 KiB limit, and the fixed formula makes it the
    // same on each run.
    QImage noise(400, 400, QImage::Format_ARGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgba((x * 7919 + y * 104729) % 251, (x * y) % 253, (x ^ y) & 255, 255));
    if (failing == 0) {
        QJsonArray padding;
        // Each entry has at least 25 characters, so 2000 of them exceed 50,000 bytes, well over
        // the limit of 16,384.
        for (int i = 0; i < 2000; ++i)
            padding.append(QStringLiteral("relleno relleno relleno %1").arg(i));
        project.insert(QStringLiteral("padding"), padding);
    } else if (failing == 1) {
        reference = noise;
    } else {
        thumbnail = noise;
    }

    QString error;
    bool saved = true;
    {
        // The inner scope ends the limit right after the save, so the checks and the test output
        // below are not bound by it.
        testsupport::FileSizeLimit limit(16 * 1024);
        QVERIFY(limit.isActive());
        saved = store.saveProject(id, project, reference, thumbnail, &error);
    }

    // Then the save fails with a reason, and the failing file is the old one whole
    QVERIFY(!saved);
    QVERIFY(!error.isEmpty());
    if (failing == 0) {
        QCOMPARE(readFile(folder + "/project.json"), oldJson);
        // A failure at project.json must also leave the reference untouched. In the other two rows
        // only the failing file is compared, because files written before it may already be the
        // new ones.
        QCOMPARE(readFile(folder + "/reference.png"), oldReference);
    } else if (failing == 1) {
        QCOMPARE(readFile(folder + "/reference.png"), oldReference);
    } else {
        QCOMPARE(readFile(folder + "/thumbnail.png"), oldThumbnail);
    }
    // Still the three files of the first save: no partial or temporary file may remain beside
    // them.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 3);
}

void TestProjectStore::ids_notOneSegment_touchNothing_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("parent") << "..";
    QTest::newRow("current") << ".";
    QTest::newRow("empty") << "";
    // Begins with a project that exists, so checking the first segment alone would let it through.
    // Resolved, it leads to the folder above the root.
    QTest::newRow("slash") << "proyecto/../..";
    QTest::newRow("backslash") << "a\\b";
    QTest::newRow("drive") << "c:";
}

void TestProjectStore::ids_notOneSegment_touchNothing()
{
    QFETCH(QString, id);
    QTemporaryDir dir;
    // The root lies two levels down inside the temporary folder, so an id that climbs out of it
    // still lands where the test can look.
    const QString root = dir.path() + QStringLiteral("/docs/Fendra/proyectos");
    LocalStorageProvider store(root);
    // A file beside the root and a project above it that the wrong id would reach.
    QVERIFY(writeFile(dir.path() + "/docs/Fendra/project.json", R"({"projectName":"fuera"})"));
    QVERIFY(writeFile(dir.path() + "/docs/Fendra/reference.png", "x"));
    QVERIFY(store.saveProject(QStringLiteral("proyecto"), drawingObject("dentro"), QImage(), QImage()));

    QImage reference = filledImage(2, 2, Qt::blue);
    // The arguments are chosen to leave traces: by the rules for null images, a save that reached
    // the parent would delete its reference.png and write a thumbnail.png there. Both are checked
    // below.
    QVERIFY(!store.saveProject(id, drawingObject("malo"), QImage(), filledImage(2, 2, Qt::red)));
    QVERIFY(store.loadProject(id, &reference).isEmpty());
    QCOMPARE(reference.size(), QSize(2, 2));
    // For "" or "." the path would be the root itself, and for ".." its parent, so a delete that
    // went ahead would take other projects with it.
    QVERIFY(!store.deleteProject(id));

    QCOMPARE(readFile(dir.path() + "/docs/Fendra/project.json"), QByteArray(R"({"projectName":"fuera"})"));
    QVERIFY(QFile::exists(dir.path() + "/docs/Fendra/reference.png"));
    QVERIFY(!QFile::exists(dir.path() + "/docs/Fendra/thumbnail.png"));
    QVERIFY(!QFile::exists(root + "/thumbnail.png"));
    QVERIFY(QFile::exists(root + "/proyecto/project.json"));
}

void TestProjectStore::listProjects_newestFirstBrokenAndMissing()
{
    QTemporaryDir dir;
    LocalStorageProvider store(dir.path());
    QVERIFY(store.saveProject("antiguo", drawingObject(QStringLiteral("El antiguo")), QImage(),
                              filledImage(24, 18, Qt::red)));
    QVERIFY(store.saveProject("reciente", drawingObject(QStringLiteral("El reciente")), QImage(), QImage()));
    QVERIFY(QDir().mkpath(dir.path() + "/roto"));
    QVERIFY(writeFile(dir.path() + "/roto/project.json", "{ esto no es JSON"));
    QVERIFY(QDir().mkpath(dir.path() + "/vacio"));
    QVERIFY(writeFile(dir.path() + "/vacio/notas.txt", "sin proyecto"));
    QVERIFY(QDir().mkpath(dir.path() + "/sinnombre"));
    // Valid JSON whose name is not a string. It is listed under its folder's name and does not
    // count as damaged.
    QVERIFY(writeFile(dir.path() + "/sinnombre/project.json", R"({"projectName": 5})"));
    QVERIFY(QDir().mkpath(dir.path() + "/cortado"));
    // The text breaks off inside the shapes, after a complete projectName, so the name can still
    // be recovered.
    QVERIFY(writeFile(dir.path() + "/cortado/project.json", R"({"projectName": "Mi casa", "shapes": [{)"));
    // Times are set last, because creating a file in a folder updates that folder's time. "vacio"
    // gets none, since a folder without project.json is not listed.
    setFolderTime(dir.path() + "/antiguo", 1'600'000'000);
    setFolderTime(dir.path() + "/roto", 1'700'000'000);
    setFolderTime(dir.path() + "/reciente", 1'750'000'000);
    setFolderTime(dir.path() + "/sinnombre", 1'650'000'000);
    setFolderTime(dir.path() + "/cortado", 1'550'000'000);

    const QList<ProjectInfo> projects = store.listProjects();
    QStringList ids;
    QStringList damaged;
    for (const ProjectInfo& info : projects) {
        ids.append(info.id);
        if (info.damaged)
            damaged.append(info.name);
    }
    // The order follows the folder times, from 1'750'000'000 down to 1'550'000'000. It differs
    // from the order of creation, so an unsorted listing would fail.
    QCOMPARE(ids, (QStringList{"reciente", "roto", "sinnombre", "antiguo", "cortado"}));
    QCOMPARE(projects.at(0).name, QStringLiteral("El reciente"));
    QVERIFY(projects.at(0).thumbnail.isNull());
    QCOMPARE(projects.at(1).name, QStringLiteral("roto"));
    QCOMPARE(projects.at(2).name, QStringLiteral("sinnombre"));
    QCOMPARE(projects.at(3).name, QStringLiteral("El antiguo"));
    QCOMPARE(projects.at(3).thumbnail.size(), QSize(24, 18));
    // The reported date is that of project.json, not the folder time that decides the order. Here
    // the two differ, as only the folder was set back.
    QCOMPARE(projects.at(3).modified,
             QFileInfo(dir.path() + "/antiguo/project.json").lastModified());
    // Broken files are listed marked, under the name they still give or their folder's
    QCOMPARE(damaged, (QStringList{"roto", "Mi casa"}));

    // A broken project cannot be opened, and the store says why.
    QString error;
    QVERIFY(store.loadProject(QStringLiteral("roto"), nullptr, &error).isEmpty());
    // Two kinds of damage have their own messages: a syntax error names its line, while text that
    // simply stops is reported as cut off.
    QCOMPARE(error, QStringLiteral("El proyecto «roto» está dañado y no se pudo abrir: "
                                   "el archivo project.json tiene un error de formato en la línea 1."));
    QVERIFY(store.loadProject(QStringLiteral("cortado"), nullptr, &error).isEmpty());
    QCOMPARE(error, QStringLiteral("El proyecto «Mi casa» está dañado y no se pudo abrir: "
                                   "el archivo project.json está cortado (le falta el final)."));
    // Cleared so that the next check proves nothing was written. An empty object with an empty
    // error means there is no project, and with a text it means the project is damaged.
    error.clear();
    QVERIFY(store.loadProject(QStringLiteral("vacio"), nullptr, &error).isEmpty());
    QVERIFY(error.isEmpty());
}

void TestProjectStore::deleteProject_removesTheFolder()
{
    QTemporaryDir dir;
    LocalStorageProvider store(dir.path());
    QVERIFY(store.saveProject("borrar", drawingObject("B"), filledImage(2, 2, Qt::red), QImage()));
    QVERIFY(store.deleteProject("borrar"));
    QVERIFY(!QFileInfo::exists(dir.path() + "/borrar"));
    QVERIFY(store.listProjects().isEmpty());
    // Deleting the last project must leave the root itself standing.
    QVERIFY(QFileInfo(dir.path()).isDir());
}

void TestProjectStore::deleteProject_linkedFolder_removesOnlyTheLink()
{
    QTemporaryDir dir;
    LocalStorageProvider store(dir.filePath("proyectos"));
    testsupport::PlantedLink link(dir.path());
    // The project folder itself is the link here, so a recursive delete that followed it would
    // empty the folder it points to.
    QVERIFY(link.plant(testsupport::PlantedLink::At::Folder, store.projectDir("ajeno") + "/project.json"));

    QVERIFY(store.deleteProject("ajeno"));

    // isSymLink looks at the entry itself and not at its target, so it tells whether the link is
    // gone.
    QVERIFY(!QFileInfo(store.projectDir("ajeno")).isSymLink());
    QString difference;
    QVERIFY2(link.victimUntouched(&difference), qPrintable(difference));
}

void TestProjectStore::save_plantedLink_writesNothingThrough_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<testsupport::PlantedLink::At>("at");
    QTest::addColumn<bool>("keep"); // keeping the original first, else the save itself
    QTest::newRow("link at project.json") << "project.json" << testsupport::PlantedLink::At::File
                                          << false;
    QTest::newRow("link at reference.png") << "reference.png" << testsupport::PlantedLink::At::File
                                           << false;
    QTest::newRow("link at thumbnail.png") << "thumbnail.png" << testsupport::PlantedLink::At::File
                                           << false;
    QTest::newRow("linked project folder") << "project.json" << testsupport::PlantedLink::At::Folder
                                           << false;
    QTest::newRow("keeping the original: link at its name")
        << "project.json.original" << testsupport::PlantedLink::At::File << true;
    QTest::newRow("keeping the original: linked project folder")
        << "project.json" << testsupport::PlantedLink::At::Folder << true;
}

void TestProjectStore::save_plantedLink_writesNothingThrough()
{
    QFETCH(QString, file);
    QFETCH(testsupport::PlantedLink::At, at);
    QFETCH(bool, keep);
    QTemporaryDir dir;
    LocalStorageProvider store(dir.filePath("proyectos"));
    const QString path = store.projectDir("dibujo") + "/" + file;
    // This row needs a saved drawing for keepOriginal to work on, and it must exist before the
    // link is planted. The linked-folder row skips it, since there the folder's own place is taken
    // by the link.
    if (file == QLatin1String("project.json.original"))
        QVERIFY(store.saveProject("dibujo", drawingObject("D"), QImage(), QImage()));
    testsupport::PlantedLink link(dir.path());
    QVERIFY(link.plant(at, path));

    QString error;
    if (keep)
        QVERIFY(!store.keepOriginal("dibujo", &error));
    else
        QVERIFY(!store.saveProject("dibujo", drawingObject("D"), filledImage(2, 2, Qt::red),
                                   filledImage(2, 2, Qt::blue), &error));

    // The message names the file about to be written, not the link found. With a linked folder,
    // keepOriginal still reports project.json.original, although the row's path is project.json.
    const QString refused = keep ? store.projectDir("dibujo") + "/project.json.original" : path;
    // Only the end is compared, so the store may put its own words before the reason.
    QVERIFY2(error.endsWith(QStringLiteral("No pude guardar %1: es un enlace.").arg(refused)),
             qPrintable(error));
    QString difference;
    QVERIFY2(link.victimUntouched(&difference), qPrintable(difference));
}

void TestProjectStore::saveAndLoad_registerInEveryMembersRecents()
{
    QTemporaryDir dir;
    LocalStorageProvider store(dir.path());

    // Without a session nothing is registered and saving still works.
    QVERIFY(store.saveProject("sola", drawingObject("S"), QImage(), QImage()));
    QVERIFY(recentPaths(QStringLiteral("ana")).isEmpty());

    // Declared after dir and store, so it is destroyed first and the session closes while both
    // still exist.
    SessionOfTwo session;
    QVERIFY(session.session);
    QVERIFY(store.saveProject("primero", drawingObject("1"), QImage(), QImage()));
    QVERIFY(store.saveProject("segundo", drawingObject("2"), QImage(), QImage()));
    const QString first = store.projectDir("primero");
    const QString second = store.projectDir("segundo");
    for (const QString& member : {QStringLiteral("ana"), QStringLiteral("beto")})
        QCOMPARE(recentPaths(member), (QStringList{second, first}));
    const murcano::ArchivoReciente entry = murcano::Recientes::listar(QStringLiteral("beto")).first();
    QCOMPARE(entry.app, QStringLiteral("fendra"));
    QCOMPARE(entry.temporal, false);
    QVERIFY(entry.ultimoUso.isValid());

    // A load that finds the project moves it to the top; a broken one registers nothing.
    QVERIFY(!store.loadProject("primero", nullptr).isEmpty());
    // The load moves the existing entry instead of adding another: there are still two paths, now
    // in the opposite order.
    QCOMPARE(recentPaths(QStringLiteral("ana")), (QStringList{first, second}));
    QVERIFY(QDir().mkpath(dir.path() + "/roto"));
    QVERIFY(writeFile(dir.path() + "/roto/project.json", "[1, 2"));
    QVERIFY(store.loadProject("roto", nullptr).isEmpty());
    QVERIFY(store.loadProject("falta", nullptr).isEmpty());
    QCOMPARE(recentPaths(QStringLiteral("ana")), (QStringList{first, second}));

    // A failed save registers nothing either.
    {
        // 64 bytes are too few for the JSON of a filled drawing, so the save fails at
        // project.json.
        testsupport::FileSizeLimit limit(64);
        QVERIFY(!store.saveProject("tercero", drawingObject("3"), QImage(), QImage()));
    }
    QCOMPARE(recentPaths(QStringLiteral("beto")), (QStringList{first, second}));
}

// Returns qExec's result, which is 0 when no test failed. The class is defined in a .cpp file, so
// its moc output has to be included below for Q_OBJECT to link.
int runProjectStoreTests(int argc, char** argv)
{
    TestProjectStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_projectstore.moc"
