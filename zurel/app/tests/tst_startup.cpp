/*
 * Checks how the program starts, in two ways. The first tests call the argument, folder,
 * application and widget dump functions directly in this process. The staged ones launch the real
 * program through a child process wrapper and judge it from outside, by its output, exit code,
 * files and recents lists. Parent and child meet in the same song store, recents and session, so a
 * test must store its song, remove old recents and start the session before it launches the
 * program, and close the session at the end.
 */
#include "zurel/app/localstorageprovider.h"
#include "zurel/app/selftest.h"
#include "platform/platform.h"
#include "zurel/app/startup.h"
#include "zurel/model/project.h"

#include "glyphs/igualadorsimbolos.h"
#include "suite/recientes.h"
#include "suite/sesion.h"
#include "testsupport/memorylimit.h"
#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <memory>

#include <unistd.h>

namespace {

// The macro has to expand to a string literal, the path of the program that the child process
// wrapper starts.
const QString kProgram = QStringLiteral(ZUREL_PROGRAM);

// Paths are cleaned here, and the tests clean the project folder they look for, so an exact string
// comparison works whatever redundant separators or dots either side had.
QStringList recentPaths(const QString& member)
{
    QStringList paths;
    for (const murcano::ArchivoReciente& entry : murcano::Recientes::listar(member))
        paths.append(QDir::cleanPath(entry.ruta));
    return paths;
}

// Whether the widget dump at `path` lists a window of that class at the top level.
bool dumpListsWindow(const QString& path, const QString& className)
{
    QFile file(path);
    // A dump that does not exist yet counts as not listing the window, which lets callers poll
    // this while the program is still starting.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // Child widgets are indented by two spaces per depth, so a match at the very start of a
        // line means a top-level window. The two spaces before "min=" rule out longer class names,
        // and also windows with an object name, which would show " #name" there.
        if (line.startsWith(className + QStringLiteral("  min=")))
            return true;
    }
    return false;
}

// The staged program in this test's temporary home; `display` false takes every display
// away, as an installer's console has none. A memory limit above 0 holds it to that many
// megabytes.
struct Zurel
{
    // Everything about the child, its environment, memory limit, channels and working folder, is
    // settled before start(), because a process takes these at launch. The constructor does not
    // wait; callers use waitForStarted or waitForFinished themselves.
    Zurel(const QStringList& arguments, bool display, const QString& temporaryFolder = QString(),
          const QProcessEnvironment& extra = QProcessEnvironment(), int memoryMegabytes = 0,
          const QString& workingFolder = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Extras go in before the display variables are removed, so an extra cannot bring a
        // display back.
        for (const QString& name : extra.keys())
            env.insert(name, extra.value(name));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // With a display wanted, Qt's offscreen platform stands in for one, so these tests need no
        // screen of their own.
        if (display)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // On Unix QDir::tempPath() follows TMPDIR, so this moves the self-test's default folder
        // into the caller's folder.
        if (!temporaryFolder.isEmpty())
            env.insert(QStringLiteral("TMPDIR"), temporaryFolder);
        // Keeps the JACK client library from launching a sound server on behalf of the child.
        env.insert(QStringLiteral("JACK_NO_START_SERVER"), QStringLiteral("1"));
        process.setProcessEnvironment(env);
        if (memoryMegabytes > 0)
            testsupport::limitMemory(process, memoryMegabytes);
        // Standard output stays apart from standard error, so the self-test's lines can be counted
        // and compared without warnings mixed in.
        process.setProcessChannelMode(QProcess::SeparateChannels);
        if (!workingFolder.isEmpty())
            process.setWorkingDirectory(workingFolder);
        process.start(kProgram, arguments);
    }
    // Ends a child that is still running, both after tests that expect it to stay open and after a
    // failed check that returned early. Tests declare their temporary folder before this object,
    // so the child is gone before the folder is removed.
    ~Zurel()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QProcess process;
};

// Starts a session with two members, ana and beto, whose recents the tests read. The caller owns
// the result and must check it for null before launching the program.
std::unique_ptr<murcano::Sesion> startSession()
{
    return std::unique_ptr<murcano::Sesion>(murcano::Sesion::iniciar(
        murcano::ModoSesion::Standalone, QString(), QStringLiteral("4ºA"),
        {murcano::Integrante{QStringLiteral("ana"), QStringLiteral("Ana"), QStringLiteral("#ff0000")},
         murcano::Integrante{QStringLiteral("beto"), QStringLiteral("Beto"), QString()}},
        45, nullptr));
}

} // namespace

// The plain tests run in this process; those prefixed staged_ launch the program. Each _data slot
// feeds the rows to the test that shares its name.
class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void projectId_data();
    void projectId();
    void selfTestFolder_data();
    void selfTestFolder();
    void defaultSelfTestFolder_refusesWhatIsNotTheUsers_data();
    void defaultSelfTestFolder_refusesWhatIsNotTheUsers();
    void prepareApplication_namesAndSpanishButtons();
    void dump_reportsVisibleWidgetsByDepth();
    void dump_unwritableFile_writesNothing();

    void staged_selfTestWithoutDisplay_passes();
    void staged_selfTestPlantedLink_refused();
    void staged_selfTestLinkedOutputFile_leftAlone_data();
    void staged_selfTestLinkedOutputFile_leftAlone();
    void staged_proyecto_registersInSessionRecents();
    void staged_badProyecto_registersNothing();
    void staged_wildSong_opensUnderOneGigabyte();
    void staged_medirAlturas_dumpsAfterTwoSeconds_data();
    void staged_medirAlturas_dumpsAfterTwoSeconds();
};

// The rows fix the lookup rules: --open takes precedence over --proyecto wherever it stands, the
// first --open counts, and the argument right after the option is the value.
void StartupTest::projectId_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("id");
    QTest::newRow("none") << QStringList{"zurel"} << false << QString();
    QTest::newRow("proyecto") << QStringList{"zurel", "--proyecto", "tema"} << true << "tema";
    QTest::newRow("open") << QStringList{"zurel", "--open", "tema"} << true << "tema";
    QTest::newRow("open wins over proyecto")
        << QStringList{"zurel", "--proyecto", "a", "--open", "b"} << true << "b";
    // A trailing --open has no value, yet it still decides the result: the lookup reports nothing
    // found instead of falling back to "a" from --proyecto.
    QTest::newRow("open last hides proyecto")
        << QStringList{"zurel", "--proyecto", "a", "--open"} << false << QString();
    QTest::newRow("proyecto last") << QStringList{"zurel", "--proyecto"} << false << QString();
    QTest::newRow("upper case not an option") << QStringList{"zurel", "--OPEN", "a"} << false << QString();
    QTest::newRow("first open counts")
        << QStringList{"zurel", "--open", "uno", "--open", "dos"} << true << "uno";
    // The value is not examined, so even something that looks like an option becomes the id.
    QTest::newRow("value taken whatever it is")
        << QStringList{"zurel", "--open", "--proyecto"} << true << "--proyecto";
    // Parsing does not judge the id. Turning down one that leads out of the store happens later,
    // when the program opens it, as staged_badProyecto_registersNothing shows.
    QTest::newRow("path passed unchanged") << QStringList{"zurel", "--proyecto", "../x"} << true << "../x";
}

void StartupTest::projectId()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, found);
    QFETCH(QString, id);
    QString value;
    QCOMPARE(projectIdFromArguments(arguments, &value), found);
    // The id is compared only when one was found, so the content of value after a failed lookup is
    // left open.
    if (found)
        QCOMPARE(value, id);
}

// Presence of the option and the folder it names are separate columns, since the option may come
// last with no folder after it.
void StartupTest::selfTestFolder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("selfTest");
    QTest::addColumn<QString>("folder");
    // The default carries the user's id, so two users sharing a temporary folder get different
    // names: with /tmp and id 1000 it is /tmp/zurel_selftest-1000.
    const QString fallback = QDir::tempPath() + QStringLiteral("/zurel_selftest-")
                             + QString::number(orvane::platform::currentUserId());
    QTest::newRow("no option") << QStringList{"zurel", "--open", "a"} << false << QString();
    QTest::newRow("folder given") << QStringList{"zurel", "--selftest", "/tmp/x"} << true << "/tmp/x";
    // As with the project id, the next argument is taken as it is, here giving a folder called
    // "--open".
    QTest::newRow("followed by --open") << QStringList{"zurel", "--selftest", "--open", "a"} << true
                                        << "--open";
    QTest::newRow("last: the user's own default") << QStringList{"zurel", "--open", "a", "--selftest"}
                                                  << true << fallback;
    // The search starts at the first argument, where the program path normally stands, so the
    // option counts even there.
    QTest::newRow("program path counts") << QStringList{"--selftest"} << true << fallback;
}

void StartupTest::selfTestFolder()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, selfTest);
    QFETCH(QString, folder);
    QCOMPARE(hasSelfTestOption(arguments), selfTest);
    // The folder function is called only when the option is present; without it, no result is
    // expected of it.
    if (selfTest)
        QCOMPARE(selfTestFolderFromArguments(arguments), folder);
}

// Each row names what already stands at the folder's path before the call. A missing folder and a
// real one of the user's own are accepted; the rest must be refused.
void StartupTest::defaultSelfTestFolder_refusesWhatIsNotTheUsers_data()
{
    QTest::addColumn<QString>("planted");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("missing: created") << "nothing" << true;
    QTest::newRow("own folder") << "own folder" << true;
    QTest::newRow("link to a folder") << "link" << false;
    QTest::newRow("dangling link") << "dangling link" << false;
    QTest::newRow("a file") << "file" << false;
    QTest::newRow("another user's folder") << "foreign folder" << false;
}

void StartupTest::defaultSelfTestFolder_refusesWhatIsNotTheUsers()
{
    QFETCH(QString, planted);
    QFETCH(bool, accepted);
    QTemporaryDir temp;
    const QString folder = temp.filePath(QStringLiteral("zurel_selftest-1"));
    const QString target = temp.filePath(QStringLiteral("elsewhere"));
    // The target really exists, so in the link row the refusal is due to the link itself and not
    // to a missing destination.
    QVERIFY(QDir().mkdir(target));
    // The "nothing" row matches none of these branches and leaves the path free.
    if (planted == "own folder") {
        QVERIFY(QDir().mkdir(folder));
    } else if (planted == "link") {
        QVERIFY(QFile::link(target, folder));
    } else if (planted == "dangling link") {
        // Existence checks that follow links report a dangling link as missing, so this row
        // catches code that would take the path for free.
        QVERIFY(QFile::link(temp.filePath(QStringLiteral("gone")), folder));
    } else if (planted == "file") {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (planted == "foreign folder") {
        // Changing a folder's owner needs root, so for other users this row is skipped and not
        // failed.
        if (::getuid() != 0)
            QSKIP("only root can give a folder to another user");
        QVERIFY(QDir().mkdir(folder));
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    }

    QString error;
    QCOMPARE(prepareDefaultSelfTestFolder(folder, &error), accepted);
    // The error text must be empty exactly when the folder is accepted, so a refusal without an
    // explanation fails as well.
    QCOMPARE(error.isEmpty(), accepted);
    if (accepted) {
        // isDir() follows links, so isSymLink() is needed to prove that the path itself is a
        // folder.
        const QFileInfo info(folder);
        QVERIFY(info.isDir() && !info.isSymLink());
        // Only a folder created by the call has its permissions checked. The mask keeps the group
        // and other bits, which must all be clear: mode 0700 passes, 0755 does not. The owner's
        // bits are not compared.
        if (planted == "nothing")
            QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                           | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                     QFile::Permissions());
    } else {
        QVERIFY(error.contains(folder));
    }
}

// prepareApplication changes the application object that all suites in this process share. The
// results are therefore copied first, then the changes that would disturb other suites are undone,
// and the comparisons come last, because a failed one returns at once and would skip the undoing.
void StartupTest::prepareApplication_namesAndSpanishButtons()
{
    prepareApplication(*qApp);
    const QString name = QCoreApplication::applicationName();
    const QString organisation = QCoreApplication::organizationName();
    const QString version = QCoreApplication::applicationVersion();
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("x"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    // Button texts may carry an ampersand marking the keyboard shortcut, which is removed so that
    // the plain words can be compared.
    const QStringList texts = {box.button(QMessageBox::Save)->text().remove('&'),
                               box.button(QMessageBox::Discard)->text().remove('&'),
                               box.button(QMessageBox::Cancel)->text().remove('&')};
    // The other suites run on Qt's own texts and without the glyph sizing.
    delete qApp->findChild<QTranslator*>();
    for (QObject* child : qApp->children())
        if (dynamic_cast<orvane::IgualadorSimbolos*>(child))
            delete child;
    QCoreApplication::setApplicationVersion(QString());

    QCOMPARE(name, QStringLiteral("Zurel"));
    QCOMPARE(organisation, QStringLiteral("Orvane"));
    QCOMPARE(version, QStringLiteral("0.1"));
    QCOMPARE(texts, (QStringList{"Guardar", "Descartar", "Cancelar"}));
}

// Builds one widget tree that meets each rule of the dump and compares the lines written. The min=
// figures are the larger of size hint and minimum size: the window has no layout, so its hint is
// -1 by -1, its minimum is 0 by 0, and the line reads min=0x0.
void StartupTest::dump_reportsVisibleWidgetsByDepth()
{
    // Given a window with a hidden branch, a deep chain of small and tall widgets, and a
    // dialog child that is a window of its own
    QWidget window;
    window.setObjectName(QStringLiteral("ventana"));
    window.resize(300, 200);
    auto* hidden = new QWidget(&window);
    // The label itself is never hidden, only its parent is, so its absence from the dump shows
    // that the whole branch is left out.
    new QLabel(QStringLiteral("oculto"), hidden);
    hidden->hide();
    QWidget* parent = &window;
    // Each widget is the parent of the next, so dN sits at depth N below the window. A dump that
    // stopped at a skipped widget would lose everything beneath it.
    for (int depth = 1; depth <= 10; ++depth) {
        auto* child = new QWidget(parent);
        child->setObjectName(QStringLiteral("d%1").arg(depth));
        child->setMinimumSize(20, depth % 2 ? 50 : 10); // odd depths tall, even short
        parent = child;
    }
    auto* dialog = new QDialog(&window);
    dialog->setObjectName(QStringLiteral("dialogo"));
    window.show();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("alturas.txt"));
    orvane::volcarAlturas(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);

    // Then the hidden branch is missing, short widgets below depth 2 are skipped but their
    // children reached, nothing deeper than 9 appears, and the dialog is its own top level
    QVERIFY2(lines.contains(QStringLiteral("QWidget #ventana  min=%1x%2  actual=%3x%4")
                                .arg(qMax(window.sizeHint().width(), window.minimumWidth()))
                                .arg(qMax(window.sizeHint().height(), window.minimumHeight()))
                                .arg(window.width())
                                .arg(window.height())),
             qPrintable(lines.join('\n')));
    QVERIFY(!lines.join('\n').contains(QStringLiteral("QLabel")));
    // Looks for the exact start of a line: two spaces of indentation per depth, so d3 needs six.
    // The two spaces after the name keep #d1 from matching #d10.
    auto hasDepth = [&](int depth) {
        const QString start = QString(depth * 2, ' ') + QStringLiteral("QWidget #d%1  ").arg(depth);
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(start); });
    };
    // d2 is short but still listed, as skipping begins below depth 2. d5, d7 and d9 can only
    // appear if the dump went on through the skipped d4, d6 and d8.
    QVERIFY(hasDepth(1) && hasDepth(2) && hasDepth(3) && hasDepth(5) && hasDepth(7) && hasDepth(9));
    QVERIFY(!hasDepth(4) && !hasDepth(6) && !hasDepth(8));
    QVERIFY(!lines.join('\n').contains(QStringLiteral("#d10")));
    // QStringList::contains compares whole lines, so the missing indentation proves that the
    // dialog is listed at the top level.
    QVERIFY(lines.contains(QStringLiteral("QDialog #dialogo  min=%1x%2  actual=%3x%4")
                               .arg(qMax(dialog->sizeHint().width(), dialog->minimumWidth()))
                               .arg(qMax(dialog->sizeHint().height(), dialog->minimumHeight()))
                               .arg(dialog->width())
                               .arg(dialog->height())));
    // One line in total, so the dialog is not repeated under the window that is its parent.
    QCOMPARE(lines.filter(QStringLiteral("#dialogo")).size(), 1);
}

// The folders leading to the file do not exist, so it cannot be opened. The call must simply
// return and leave nothing at the path.
void StartupTest::dump_unwritableFile_writesNothing()
{
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("no/existe/alturas.txt"));
    QWidget window;
    window.show();
    orvane::volcarAlturas(path);
    QVERIFY(!QFileInfo::exists(path));
}

void StartupTest::staged_selfTestWithoutDisplay_passes()
{
    // Given no display at all and a temporary folder of the test's own
    QTemporaryDir temp;
    // No folder follows the option, so the program picks its default one, which TMPDIR places
    // inside temp.
    Zurel zurel({QStringLiteral("--selftest")}, false, temp.path());
    QVERIFY2(zurel.process.waitForFinished(120000), qPrintable(zurel.process.errorString()));
    const QStringList lines = QString::fromUtf8(zurel.process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);

    // Then it passes, prints each step, and writes into the user's own default folder
    QCOMPARE(zurel.process.exitStatus(), QProcess::NormalExit);
    // The exit code is checked before the lines, with both output channels in the message, so a
    // failing step is reported by its own words and not as a wrong line count.
    QVERIFY2(zurel.process.exitCode() == 0, qPrintable(lines.join('\n') + zurel.process.readAllStandardError()));
    // The count is exact and the lines are matched by position, so a step added to the self-test,
    // removed or moved must be changed here too. Lines with a varying tail are compared by their
    // beginning.
    QCOMPARE(lines.size(), 7);
    QVERIFY(lines.at(0).startsWith(QStringLiteral("estilos: ")));
    QCOMPARE(lines.at(1), QStringLiteral("acompañamiento sigue los acordes: OK"));
    QCOMPARE(lines.at(2), QStringLiteral("acordes silenciados sin tocar el arreglo: OK"));
    QVERIFY(lines.at(3).startsWith(QStringLiteral("MIDI OK: ")));
    QVERIFY(lines.at(4).startsWith(QStringLiteral("WAV OK: ")));
    QVERIFY(lines.at(5).startsWith(QStringLiteral("MP3 OK: ")));
    QCOMPARE(lines.at(6), QStringLiteral("roundtrip JSON: OK"));
    const QString folder = temp.filePath(QStringLiteral("zurel_selftest-%1").arg(orvane::platform::currentUserId()));
    // QFileInfo::size() gives 0 for a missing file, so this proves both that the file exists and
    // that it has content.
    for (const char* name : {"selftest.mid", "selftest.wav", "selftest.mp3"})
        QVERIFY(QFileInfo(folder + '/' + QLatin1String(name)).size() > 0);
}

void StartupTest::staged_selfTestPlantedLink_refused()
{
    // Given the default folder's name planted as a link to somewhere else
    QTemporaryDir temp;
    const QString elsewhere = temp.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkdir(elsewhere));
    // The name must equal the program's own default for this user, or the program would create a
    // fresh folder beside the link and pass.
    QVERIFY(QFile::link(elsewhere, temp.filePath(QStringLiteral("zurel_selftest-%1").arg(orvane::platform::currentUserId()))));

    Zurel zurel({QStringLiteral("--selftest")}, false, temp.path());
    QVERIFY(zurel.process.waitForFinished(60000));

    // Then it fails before writing anything through the link
    QCOMPARE(zurel.process.exitCode(), 1);
    // The failure carries no step label, unlike the "FALLO MIDI: " form of a failed export,
    // because the folder is refused before the first step. The empty target then confirms that
    // nothing was written.
    QVERIFY(QString::fromUtf8(zurel.process.readAllStandardOutput()).startsWith(QStringLiteral("FALLO: ")));
    QVERIFY(QDir(elsewhere).isEmpty());
}

// Each export has its own row, so all three writers are checked for links. The label is how that
// step names itself in its failure line.
void StartupTest::staged_selfTestLinkedOutputFile_leftAlone_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::newRow("MIDI") << "selftest.mid" << "MIDI";
    QTest::newRow("WAV") << "selftest.wav" << "WAV";
    QTest::newRow("MP3") << "selftest.mp3" << "MP3";
}

// A link planted at a file the self-test writes: nothing is written through it.
void StartupTest::staged_selfTestLinkedOutputFile_leftAlone()
{
    QFETCH(QString, name);
    QFETCH(QString, label);
    QTemporaryDir temp;
    const QString folder = temp.filePath(QStringLiteral("salida"));
    QVERIFY(QDir().mkdir(folder));
    const QString victim = temp.filePath(QStringLiteral("ajeno.txt"));
    // The same QFile object is used twice: closed after writing so that the content is on disk
    // before the program runs, then reopened to read what is left.
    QFile file(victim);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("de otro alumno");
    file.close();
    QVERIFY(QFile::link(victim, folder + QLatin1Char('/') + name));

    // The folder is given and is a real one, so the run gets past the folder stage and meets the
    // link at the file itself.
    Zurel zurel({QStringLiteral("--selftest"), folder}, false, temp.path());
    QVERIFY(zurel.process.waitForFinished(120000));

    const QString output = QString::fromUtf8(zurel.process.readAllStandardOutput());
    QCOMPARE(zurel.process.exitCode(), 1);
    // The self-test ends at its first failure, which names the link.
    const QString last = output.trimmed().split(QLatin1Char('\n')).last();
    QVERIFY2(last.startsWith(QStringLiteral("FALLO %1: ").arg(label)), qPrintable(output));
    // For the MIDI row the line starts with "FALLO MIDI: " and ends with "/salida/selftest.mid: es
    // un enlace.".
    QVERIFY2(last.endsWith(QStringLiteral("%1/%2: es un enlace.").arg(folder, name)), qPrintable(output));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The unchanged content is the real proof: an exit code of 1 alone could also follow a write
    // through the link.
    QCOMPARE(file.readAll(), QByteArray("de otro alumno"));
}

void StartupTest::staged_proyecto_registersInSessionRecents()
{
    LocalStorageProvider store{QString()};
    Project song;
    song.name = QStringLiteral("Proceso");
    // Saved before the launch into the store that the child opens as well, so the id "proceso" can
    // be found there.
    QVERIFY(store.saveProject(QStringLiteral("proceso"), song));
    // Old lists are removed first, so an entry seen later must come from this run.
    QFile::remove(murcano::Recientes::rutaArchivo(QStringLiteral("ana")));
    QFile::remove(murcano::Recientes::rutaArchivo(QStringLiteral("beto")));
    // The session has to be active before the program starts, since its members are the ones whose
    // recents receive the song.
    const auto session = startSession();
    QVERIFY(session);
    const QString folder = QDir::cleanPath(store.projectFolder(QStringLiteral("proceso")));

    Zurel zurel({QStringLiteral("--proyecto"), QStringLiteral("proceso")}, true);
    QVERIFY2(zurel.process.waitForStarted(10000), qPrintable(zurel.process.errorString()));

    // Registration happens in another process at an unknown moment, so it is polled. Both members
    // must get the entry, not just the first.
    QTRY_VERIFY_WITH_TIMEOUT(recentPaths(QStringLiteral("ana")).contains(folder)
                                 && recentPaths(QStringLiteral("beto")).contains(folder),
                             20000);
    // The program must still be open afterwards: registering a song and then exiting would be a
    // failure.
    QCOMPARE(zurel.process.state(), QProcess::Running);
    murcano::Sesion::cerrar();
}

void StartupTest::staged_badProyecto_registersNothing()
{
    // Given a project just outside the store's root, reachable as "../fuera"
    LocalStorageProvider store{QString()};
    // A second store rooted one level up writes a genuine project there. The id "../fuera" thus
    // leads to a song that exists, and the refusal cannot be put down to a missing file.
    LocalStorageProvider beside(store.root() + QStringLiteral("/.."));
    Project song;
    QVERIFY(beside.saveProject(QStringLiteral("fuera"), song));
    QFile::remove(murcano::Recientes::rutaArchivo(QStringLiteral("ana")));
    const auto session = startSession();
    QVERIFY(session);

    // The widget dump, armed before the open, lists the windows shown at that time.
    QTemporaryDir temp;
    const QString dump = temp.filePath(QStringLiteral("alturas.txt"));
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("MEDIR_ALTURAS"), dump);
    Zurel zurel({QStringLiteral("--proyecto"), QStringLiteral("../fuera")}, true, QString(), extra);
    QVERIFY(zurel.process.waitForStarted(10000));
    // The open is over once its warning box is up.
    QTRY_VERIFY_WITH_TIMEOUT(dumpListsWindow(dump, QStringLiteral("QMessageBox")), 30000);
    // Checked after the warning box has been seen, when the attempt to open is finished. An empty
    // list read earlier might only mean that the program had not got that far.
    QCOMPARE(zurel.process.state(), QProcess::Running);
    QVERIFY(recentPaths(QStringLiteral("ana")).isEmpty());
    murcano::Sesion::cerrar();
}

void StartupTest::staged_wildSong_opensUnderOneGigabyte()
{
    // Given a stored song stretched every way its numbers allow: a loop block of a billion
    // beats, a block a trillion beats out, one of 1e300 beats (INT_MAX bars), levels beyond
    // a float and a chord two billion bars out
    LocalStorageProvider store{QString()};
    // The file is written as text into the folder the store assigns to this id, so the extreme
    // values reach the program's loader exactly as typed.
    const QString folder = store.projectFolder(QStringLiteral("salvaje"));
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/project.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 1e39 exceeds the largest float, about 3.4e38, though it fits a double. Bar 2000000000 still
    // fits a 32-bit int, but multiplying it by the beats of a bar would not, and the degree is the
    // smallest such int.
    file.write(R"({"name": "Salvaje", "tracks": [
        {"name": "Bajo", "instrumentId": "gm_bajo", "volume": 1e39, "isAccompaniment": true,
         "layerId": "tropical_cumbia_bajo",
         "loopBlocks": [{"durationBeats": 1e9, "rhythmId": "tropical_cumbia",
                         "layerId": "tropical_cumbia_bajo", "variantIndex": 2}]},
        {"name": "Lejos", "humanize": {"intensity": 1e39},
         "melodyBlocks": [{"startBeat": 1e12, "durationBeats": 4,
                           "notes": [{"pitch": 1e9, "durationBeats": 1e300}]},
                          {"durationBeats": 1e300}]}],
      "audioTracks": [{"volume": 1e39}],
      "harmonyTrack": {"volume": 1e39, "blocks": [{"barIndex": 2000000000,
                                                   "events": [{"degree": -2147483648}]}]}})");
    file.close();
    QTemporaryDir temp;
    const QString dump = temp.filePath(QStringLiteral("alturas.txt"));
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("MEDIR_ALTURAS"), dump);

    // When the program opens it, held to 1 GB
    Zurel zurel({QStringLiteral("--proyecto"), QStringLiteral("salvaje")}, true, QString(),
                extra, 1024);
    QVERIFY2(zurel.process.waitForStarted(10000), qPrintable(zurel.process.errorString()));

    // Then it gets through the open into its event loop (the size dump comes from there,
    // after the song's views are built and shown) and is still running
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(dump).size() > 0
                                 || zurel.process.state() == QProcess::NotRunning,
                             30000);
    // The wait above also ends when the program dies, so a crash is reported at once with the last
    // 4000 bytes of its error output instead of after the full 30 seconds.
    QVERIFY2(zurel.process.state() == QProcess::Running,
             zurel.process.readAllStandardError().right(4000).constData());
    QVERIFY(QFileInfo(dump).size() > 0);
}

// The variable is set in both rows; they differ in whether it names a file.
void StartupTest::staged_medirAlturas_dumpsAfterTwoSeconds_data()
{
    QTest::addColumn<bool>("named");
    QTest::newRow("file named") << true;
    QTest::newRow("empty: no dump") << false;
}

void StartupTest::staged_medirAlturas_dumpsAfterTwoSeconds()
{
    QFETCH(bool, named);
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("alturas.txt"));
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("MEDIR_ALTURAS"), named ? path : QString());
    // A song to open, whose entry in the recents tells that the window is up: the dump is
    // armed just before the song opens.
    LocalStorageProvider store{QString()};
    // An empty song is enough here, as its entry in the recents merely serves as the sign that the
    // program has opened it.
    QVERIFY(store.saveProject(QStringLiteral("alturas"), Project()));
    QFile::remove(murcano::Recientes::rutaArchivo(QStringLiteral("ana")));
    const auto session = startSession();
    QVERIFY(session);
    // Run in the temporary folder, where a dump to an empty or relative name would land.
    Zurel zurel({QStringLiteral("--proyecto"), QStringLiteral("alturas")}, true, QString(),
                extra, 0, temp.path());
    QVERIFY(zurel.process.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(
        recentPaths(QStringLiteral("ana"))
            .contains(QDir::cleanPath(store.projectFolder(QStringLiteral("alturas")))),
        30000);
    // Both branches start once the entry is in the recents, by which time the dump has been armed
    // if it is going to be.
    if (named) {
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 0, 30000);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString text = QString::fromUtf8(file.readAll());
        // The main window comes first and without an object name. The ribbon's two leading spaces
        // put it at depth 1, directly under a window.
        QVERIFY2(text.startsWith(QStringLiteral("MainWindow  min=")), qPrintable(text.left(200)));
        QVERIFY(text.contains(QStringLiteral("  TransportControls #ribbon  min=")));
    } else {
        // Proves there is no dump: it would have come 2 s after it was armed.
        QTest::qWait(2500);
        // The folder was empty at the launch and is the child's working folder, so a dump under
        // any relative name would show up here. The 2.5 seconds began after the arming, leaving at
        // least half a second to spare.
        QVERIFY(QDir(temp.path()).isEmpty());
    }
    QCOMPARE(zurel.process.state(), QProcess::Running);
    murcano::Sesion::cerrar();
}

static int runStartupTests(int argc, char** argv)
{
    StartupTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
// The runner is static and no other function here calls it, so the suite runs only through this
// registration.
ORVANE_REGISTER_SUITE(runStartupTests);

#include "tst_startup.moc"
