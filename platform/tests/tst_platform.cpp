/*
 * Checks the platform functions against what Qt and the process environment report. The
 * data-driven tests feed environment values or names through a table and compare the outcome,
 * while the others call a function and look at the state it leaves. Environment variables, the C
 * locale, Qt's default locale and the title bar record belong to the whole process, so tests that
 * change the environment capture their results first, restore it, and only then compare. The date
 * and number test relies on useSpanishLocale() having run before the application object.
 */
#include "platform/platform.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>

#include <langinfo.h>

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
    void spanishLocale_datesAndNumbers();
    void spanishLocale_environment_data();
    void spanishLocale_environment();
};

void TestPlatform::machineDataFolder_data()
{
    // A null QString and an empty one are different rows here: the first removes the variable, the
    // second sets it to nothing. Both must fall back to the user folder.
    QTest::addColumn<QString>("programData"); // null: unset
    QTest::addColumn<bool>("usesVariable");
    QTest::newRow("set") << QString("/srv/compartido") << true;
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

    // Both folders are read while the row's value is in force. The comparisons wait until after
    // the variable is put back, because a failing QCOMPARE returns from the function at once.
    const QString userFolder = platform::userDataFolder();
    const QString machineFolder = platform::machineDataFolder();
    qputenv("ProgramData", saved);

    QCOMPARE(userFolder,
             QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Orvane");
    QCOMPARE(machineFolder, usesVariable ? programData : userFolder);
}

void TestPlatform::documentsFolder_isTheUsersDocuments()
{
    // Qt uses Documents under the home folder when the user's user-dirs.dirs names no other place,
    // so this expects a home without such a setting.
    QCOMPARE(platform::documentsFolder(), QDir::homePath() + "/Documents");
}

void TestPlatform::darkTitleBar_recordsTheLastRequest()
{
    // The record is static and has no reset, so this holds only while nothing earlier in the
    // process has asked for a title bar.
    QVERIFY(!platform::hasDarkTitleBarRequest());
    QWidget* const window = reinterpret_cast<QWidget*>(this); // never dereferenced
    platform::setDarkTitleBar(window, true);
    QVERIFY(platform::hasDarkTitleBarRequest());
    QVERIFY(platform::lastDarkTitleBarRequest());
    QCOMPARE(platform::lastDarkTitleBarWindow(), window);
    // A second request replaces both values, a null window included, so the record never keeps the
    // older pointer.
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
    // The suffix is cut once, by four characters: "a.exe.exe" leaves "a.exe", not "a".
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
    // The two names differ only in the case of one letter, so an insensitive comparison would give
    // 0.
    QVERIFY(QString("Tema").compare("tema", platform::pathCaseSensitivity()) != 0);
}

void TestPlatform::currentUserId_ownsWhatItCreates()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Compares with the owner the file system recorded for a folder this process has just made,
    // not with another call to getuid().
    QCOMPARE(QFileInfo(dir.path()).ownerId(), platform::currentUserId());
}

void TestPlatform::noOps_doNothingVisible()
{
    const QString before = QDir::currentPath();
    platform::attachConsole();
    // The folder need not exist, since on Linux the argument is ignored.
    platform::setSharedLibraryFolder(QDir::tempPath() + "/shared");
    QCOMPARE(QDir::currentPath(), before);
}

// The test binary called it before its application object, as the programs do.
void TestPlatform::spanishLocale_datesAndNumbers()
{
    const QLocale argentina(QLocale::Spanish, QLocale::Argentina);
    const QDateTime moment(QDate(2024, 4, 5), QTime(14, 7));
    // The system locale is what Qt's file dialogs date their files with.
    QCOMPARE(QLocale::system().toString(moment, QLocale::ShortFormat),
             argentina.toString(moment, QLocale::ShortFormat));
    // Without this check, the comparison above could not show that the Argentine format differs
    // from the plain C one, which a system locale left unset would give.
    QVERIFY(QLocale::system().toString(moment, QLocale::ShortFormat)
            != QLocale::c().toString(moment, QLocale::ShortFormat));
    QCOMPARE(QLocale().name(), QStringLiteral("es_AR"));
    // The decimal comma shows that the default locale governs number formatting, not just its
    // name.
    QCOMPARE(QLocale().toString(1.5, 'f', 1), QStringLiteral("1,5"));
}

void TestPlatform::spanishLocale_environment_data()
{
    QTest::addColumn<QByteArray>("all");  // LC_ALL before; empty: unset
    QTest::addColumn<QByteArray>("lang"); // LANG before; empty: unset
    QTest::addColumn<QByteArray>("time"); // LC_TIME before; empty: unset
    QTest::addColumn<QByteArray>("langAfter");
    QTest::newRow("the usual") << QByteArray() << QByteArray("C.UTF-8") << QByteArray()
                               << QByteArray("C.UTF-8");
    QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << QByteArray();
    // LC_ALL would outrank LC_TIME: it becomes what the other categories fall back to.
    QTest::newRow("LC_ALL") << QByteArray("C.UTF-8") << QByteArray("en_US.UTF-8") << QByteArray()
                            << QByteArray("C.UTF-8");
    // An editor the launcher started finds the launcher's LC_TIME.
    QTest::newRow("started by the launcher") << QByteArray() << QByteArray("C.UTF-8")
                                             << QByteArray("es_AR.UTF-8") << QByteArray("C.UTF-8");
}

// Plays one program start per row: set the three variables, call useSpanishLocale(), then apply
// the environment to the C library again as the application object would. In the "LC_ALL" row,
// LANG goes from en_US.UTF-8 to C.UTF-8 and LC_ALL disappears.
void TestPlatform::spanishLocale_environment()
{
    QFETCH(QByteArray, all);
    QFETCH(QByteArray, lang);
    QFETCH(QByteArray, time);
    QFETCH(QByteArray, langAfter);
    const QByteArray savedAll = qgetenv("LC_ALL");
    const QByteArray savedLang = qgetenv("LANG");
    const QByteArray savedTime = qgetenv("LC_TIME");
    const auto set = [](const char* name, const QByteArray& value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    set("LC_ALL", all);
    set("LANG", lang);
    set("LC_TIME", time);
    // Starts from the plain C locale, so that a UTF-8 codeset found later can only come from the
    // calls below and not from an earlier row.
    std::setlocale(LC_ALL, "C");

    platform::useSpanishLocale();
    const QByteArray allAfter = qgetenv("LC_ALL");
    const QByteArray langNow = qgetenv("LANG");
    const QByteArray timeNow = qgetenv("LC_TIME");
    // What the application object does next: where the C library has no es_AR this
    // fails and the user's own settings must still stand, UTF-8 included.
    std::setlocale(LC_ALL, "");
    // The codeset follows LC_CTYPE. With LANG at C.UTF-8 it is UTF-8 whether the call above
    // succeeds or fails and leaves the earlier settings in place.
    const QByteArray codeset = nl_langinfo(CODESET);

    set("LC_ALL", savedAll);
    set("LANG", savedLang);
    set("LC_TIME", savedTime);
    // Runs again on the restored variables, so later tests find LC_TIME and the C locale prepared
    // as at program start.
    platform::useSpanishLocale();

    QCOMPARE(allAfter, QByteArray());
    QCOMPARE(langNow, langAfter);
    QCOMPARE(timeNow, QByteArray("es_AR.UTF-8"));
    // With no LANG the C library stays in its plain C locale, which promises no UTF-8, so the
    // "nothing set" row skips this.
    if (!langAfter.isEmpty())
        QCOMPARE(codeset, QByteArray("UTF-8"));
}

// Returns QTest's result, which is 0 when no test failed.
int runPlatformTests(int argc, char** argv)
{
    TestPlatform test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_platform.moc"
