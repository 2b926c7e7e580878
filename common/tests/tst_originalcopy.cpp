#include "common/originalcopy.h"
#include "testsupport/filebytes.h"
#include "testsupport/plantedlink.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(testsupport::PlantedLink::At)

using testsupport::readBytes;
using testsupport::writeBytes;

class OriginalCopyTest : public QObject
{
    Q_OBJECT

private slots:
    void keepOriginal_firstCopyStaysAcrossLaterKeeps()
    {
        // Given a damaged file in a store
        QTemporaryDir dir;
        const QString file = dir.filePath("zamba/project.json");
        const QByteArray damaged = "{\"bpm\": \"90\",\n \"tracks\": \"x\"}\n";
        QVERIFY(writeBytes(file, damaged));

        // When it is kept, rewritten and kept again
        QString error;
        QVERIFY(orvane::keepOriginal(file, dir.path(), &error));
        QVERIFY(writeBytes(file, "{\"bpm\": 120}"));
        QVERIFY(orvane::keepOriginal(file, dir.path(), &error));

        // Then the copy beside it holds the first bytes, and nothing else was made
        QCOMPARE(orvane::originalCopyPath(file), dir.filePath("zamba/project.json.original"));
        QCOMPARE(readBytes(orvane::originalCopyPath(file)), damaged);
        QCOMPARE(QDir(dir.filePath("zamba")).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"project.json", "project.json.original"}));
    }

    void keepOriginal_noFile_keepsNothing()
    {
        QTemporaryDir dir;
        QVERIFY(orvane::keepOriginal(dir.filePath("project.json"), dir.path()));
        QVERIFY(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    // Another user of the computer plants a link where the copy goes: nothing is written
    // through it and the caller hears why, so it does not go on to save over the file.
    void keepOriginal_plantedLink_refused_data()
    {
        QTest::addColumn<testsupport::PlantedLink::At>("at");
        QTest::addColumn<bool>("victimHasFile");
        QTest::addColumn<bool>("atCopy"); // the link stands at the copy's name, else the folder
        QTest::newRow("link at the copy's name") << testsupport::PlantedLink::At::File << true << true;
        QTest::newRow("dangling link at the copy's name")
            << testsupport::PlantedLink::At::File << false << true;
        QTest::newRow("linked project folder") << testsupport::PlantedLink::At::Folder << true << false;
    }

    void keepOriginal_plantedLink_refused()
    {
        QFETCH(testsupport::PlantedLink::At, at);
        QFETCH(bool, victimHasFile);
        QFETCH(bool, atCopy);
        QTemporaryDir dir;
        const QString root = dir.filePath("store");
        const QString file = root + "/zamba/project.json";
        testsupport::PlantedLink link(dir.path());
        if (atCopy) {
            QVERIFY(writeBytes(file, "{}"));
            QVERIFY(link.plant(at, orvane::originalCopyPath(file), victimHasFile));
        } else {
            QVERIFY(QDir().mkpath(root));
            QVERIFY(link.plant(at, file, victimHasFile));
        }

        QString error;
        QVERIFY(!orvane::keepOriginal(file, root, &error));
        QVERIFY2(error.endsWith(QStringLiteral(": es un enlace.")), qPrintable(error));
        QString difference;
        QVERIFY2(link.victimUntouched(&difference), qPrintable(difference));
    }
};

int runOriginalCopyTests(int argc, char** argv)
{
    OriginalCopyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_originalcopy.moc"
