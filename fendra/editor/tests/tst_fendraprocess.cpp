/*
 * Launches the built program as a child process with --proyecto and checks from the test process
 * which members' recents end up holding the project. Each test stores a project, then opens a
 * session, then starts the program, and judges the outcome by the recents lists and the process
 * state. The Fendra local is destroyed when the test body ends, so the program is gone before
 * cleanup() closes the session.
 */
#include "testsupport/testselect.h"

#include "fendra/document/localstorageprovider.h"

#include "suite/recientes.h"
#include "suite/sesion.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <memory>

namespace {

// Cleaned paths can be compared as plain strings: "a//b/" and "a/b" both become "a/b". A member
// without entries gives an empty list.
QStringList recentPaths(const QString& member)
{
    QStringList paths;
    for (const murcano::ArchivoReciente& entry : murcano::Recientes::listar(member))
        paths.append(QDir::cleanPath(entry.ruta));
    return paths;
}

// The staged program, offscreen, in this test's temporary home.
struct Fendra
{
    explicit Fendra(const QStringList& arguments)
    {
        // Starting from the system environment hands the test's own variables on to the child. All
        // settings must be in place before start(), which returns without waiting for the program.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(FENDRA_PROGRAM), arguments);
    }
    ~Fendra()
    {
        // Runs even when a failed check returns early from a test, so no program is left behind.
        // kill() does not wait, hence the bounded wait after it.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QProcess process;
};

} // namespace

class TestFendraProcess : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void proyecto_registersInEveryMembersRecents();
    void proyecto_notOneSegment_registersNothing();

private:
    std::unique_ptr<murcano::Sesion> session;
};

void TestFendraProcess::init()
{
    QFile::remove(murcano::Recientes::rutaArchivo(QStringLiteral("ana")));
    QFile::remove(murcano::Recientes::rutaArchivo(QStringLiteral("beto")));
}

void TestFendraProcess::cleanup()
{
    // The session object is destroyed before cerrar() is called; init() then deletes the recents
    // again so that nothing carries over into the next test.
    session.reset();
    murcano::Sesion::cerrar();
    init();
}

void TestFendraProcess::proyecto_registersInEveryMembersRecents()
{
    // Given a stored project, saved before any session so nothing is registered yet
    LocalStorageProvider store;
    QJsonObject project;
    project.insert(QStringLiteral("projectName"), QStringLiteral("Casa"));
    QVERIFY(store.saveProject(QStringLiteral("casa-proceso"), project, QImage(), QImage()));
    session.reset(murcano::Sesion::iniciar(
        murcano::ModoSesion::Standalone, QString(), QStringLiteral("3ºB"),
        {murcano::Integrante{QStringLiteral("ana"), QStringLiteral("Ana"), QStringLiteral("#ff0000")},
         murcano::Integrante{QStringLiteral("beto"), QStringLiteral("Beto"), QString()}},
        45, nullptr));
    QVERIFY(session);
    const QString dir = QDir::cleanPath(store.projectDir(QStringLiteral("casa-proceso")));

    // When the staged program opens it from the command line
    Fendra fendra({QStringLiteral("--proyecto"), QStringLiteral("casa-proceso")});
    QVERIFY2(fendra.process.waitForStarted(10000), qPrintable(fendra.process.errorString()));

    // Then both members have it among their recents
    QTRY_VERIFY_WITH_TIMEOUT(recentPaths(QStringLiteral("ana")).contains(dir)
                                 && recentPaths(QStringLiteral("beto")).contains(dir),
                             20000);
    QCOMPARE(fendra.process.state(), QProcess::Running);
}

void TestFendraProcess::proyecto_notOneSegment_registersNothing()
{
    // Given a project folder just outside the store's root, reachable as "../x"
    LocalStorageProvider store;
    // Its root is the parent of the store's root, so the project really exists at "../x" and empty
    // recents can't be put down to a missing folder.
    LocalStorageProvider beside(store.root + QStringLiteral("/.."));
    QVERIFY(beside.saveProject(QStringLiteral("x"), QJsonObject{{"projectName", "X"}}, QImage(), QImage()));
    session.reset(murcano::Sesion::iniciar(
        murcano::ModoSesion::Standalone, QString(), QStringLiteral("3ºB"),
        {murcano::Integrante{QStringLiteral("ana"), QStringLiteral("Ana"), QStringLiteral("#ff0000")}},
        45, nullptr));
    QVERIFY(session);

    Fendra fendra({QStringLiteral("--proyecto"), QStringLiteral("../x")});
    QVERIFY(fendra.process.waitForStarted(10000));
    // Nothing can be waited for: the program only shows its warning. Give it the time a
    // good load takes, and more.
    QTest::qWait(3000);
    // A program that had quit would leave the list empty too, so the next check means something
    // only while it still runs.
    QCOMPARE(fendra.process.state(), QProcess::Running);
    QVERIFY(recentPaths(QStringLiteral("ana")).isEmpty());
}

int runFendraProcessTests(int argc, char** argv)
{
    TestFendraProcess suite;
    return testsupport::execOwnTests(&suite, argc, argv);
}

#include "tst_fendraprocess.moc"
