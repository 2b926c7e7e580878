/*
 * Checks the platform functions against Qt's own answers and fixed examples. Two tests touch
 * process-wide state: one changes the "ProgramData" environment variable while it runs, the other
 * needs a title bar record that nothing has written yet. The rest compare return values or check
 * that a call leaves the working folder as it was.
 */
#include "platform/platform.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;

class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    void machineDataFolder_data();
    void machineDataFolder();
    void documentsFolder_isTheUsersDocuments();
    void darkTitleBar_recordsTheLastRequest();
    void executableName_data();
    void executableName();
    void paths_keepCase();
    void currentUserId_ownsWhatItCreates();
    void noOps_doNothingVisible();
};

void TestPlatform::machineDataFolder_data()
{
    QTest::addColumn<QString>("programData"); // null: unset
    QTest::addColumn<bool>("usesVariable");
    QTest::newRow("set") << QString("/srv/compartido") << true;
    // QString("") is empty but not null, unlike QString() in the next row. The test relies on that
    // difference to choose between setting the variable to nothing and removing it.
    QTest::newRow("empty") << QString("") << false;
    QTest::newRow("unset") << QString() << false;
}

void TestPlatform::machineDataFolder()
{
    QFETCH(QString, programData);
    QFETCH(bool, usesVariable);
    const QByteArray saved = qgetenv("ProgramData");
    if (programData.isNull())
        qunsetenv("ProgramData");
    else
        qputenv("ProgramData", programData.toUtf8());

    // Both folders are read while the row's value is in force, which also shows that the user
    // folder does not depend on the variable.
    const QString userFolder = platform::userDataFolder();
    const QString machineFolder = platform::machineDataFolder();
    // Runs before the comparisons: a failed QCOMPARE returns at once and would leave the row's
    // value in the environment for later tests.
    qputenv("ProgramData", saved);

    QCOMPARE(userFolder,
             QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Orvane");
    QCOMPARE(machineFolder, usesVariable ? programData : userFolder);
}

void TestPlatform::documentsFolder_isTheUsersDocuments()
{
    QCOMPARE(platform::documentsFolder(), QDir::homePath() + "/Documents");
}

void TestPlatform::darkTitleBar_recordsTheLastRequest()
{
    // Holds while no earlier code in this process has called setDarkTitleBar(), since the record
    // has no way back to "not requested".
    QVERIFY(!platform::hasDarkTitleBarRequest());
    QWidget* const window = reinterpret_cast<QWidget*>(this); // never dereferenced
    platform::setDarkTitleBar(window, true);
    QVERIFY(platform::hasDarkTitleBarRequest());
    QVERIFY(platform::lastDarkTitleBarRequest());
    QCOMPARE(platform::lastDarkTitleBarWindow(), window);
    // A second request with both values changed proves that the record is replaced, including by a
    // null window.
    platform::setDarkTitleBar(nullptr, false);
    QVERIFY(!platform::lastDarkTitleBarRequest());
    QCOMPARE(platform::lastDarkTitleBarWindow(), nullptr);
}

void TestPlatform::executableName_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("onLinux");
    QTest::newRow("zurel.exe") << "zurel.exe" << "zurel";
    QTest::newRow("upper case suffix") << "Fendra.EXE" << "Fendra";
    QTest::newRow("no suffix") << "tolvara" << "tolvara";
    QTest::newRow("only the last suffix") << "a.exe.exe" << "a.exe";
    QTest::newRow("exe inside") << "exefile" << "exefile";
}

void TestPlatform::executableName()
{
    QFETCH(QString, catalogue);
    QFETCH(QString, onLinux);
    QCOMPARE(platform::executableName(catalogue), onLinux);
}

void TestPlatform::paths_keepCase()
{
    QCOMPARE(platform::pathCaseSensitivity(), Qt::CaseSensitive);
    QVERIFY(QString("Tema").compare("tema", platform::pathCaseSensitivity()) != 0);
}

void TestPlatform::currentUserId_ownsWhatItCreates()
{
    // A folder created by this process belongs to its effective user, which is the real user that
    // currentUserId() reports in an ordinary run.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(QFileInfo(dir.path()).ownerId(), platform::currentUserId());
}

void TestPlatform::noOps_doNothingVisible()
{
    // The working folder stands in for visible side effects, as a library folder setting could be
    // made by changing it.
    const QString before = QDir::currentPath();
    platform::attachConsole();
    platform::setSharedLibraryFolder(QDir::tempPath() + "/shared");
    QCOMPARE(QDir::currentPath(), before);
}

int runPlatformTests(int argc, char** argv)
{
    TestPlatform test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_platform.moc"
