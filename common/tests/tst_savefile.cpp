/*
 * Checks that a save either puts the whole new file in place or leaves the old one as it was, with
 * a reason in Spanish and no temporary file left over. The cases work on real files in a temporary
 * directory: plain saves, a size limit, a missing folder, a writer that gives up and planted
 * links.
 */
#include "common/savefile.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/plantedlink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that cannot be opened reads as "<missing>", so a comparison does not take it for an empty
// one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class SaveFileTest : public QObject
{
    Q_OBJECT

private slots:
    void writesAndReplaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("state.json");
        QString error;
        QVERIFY(orvane::saveFile(path, "first", &error));
        QCOMPARE(readAll(path), QByteArray("first"));
        QVERIFY(orvane::saveFile(path, "second, longer", &error));
        QCOMPARE(readAll(path), QByteArray("second, longer"));
        // A temporary file left by QSaveFile would show here as a second entry.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {"state.json"});
    }

    // The case Qt 6.4 gets wrong on its own: the last buffered flush fails on a full disk
    // and commit() still reports success with a truncated file.
    void fullDiskKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("state.json");
        QVERIFY(orvane::saveFile(path, "old contents"));

        // 256 KiB against a limit of 4096 bytes is too much for the write buffer, so the write
        // itself fails, unlike the 100 bytes further down.
        const QByteArray big(256 * 1024, 'x');
        QString error;
        // Starts as true, so the check after the block can only pass if the save really returned
        // false.
        bool saved = true;
        {
            // The limit lives only in this block, so that it is gone before the checks below.
            testsupport::FileSizeLimit limit(4096);
            QVERIFY(limit.isActive());
            saved = orvane::saveFile(path, big, &error);
        }
        QVERIFY(!saved);
        // The system's reason in Spanish (the limit stands for a disk without room).
        QCOMPARE(error, QStringLiteral("el archivo no cabe en el disco"));
        QCOMPARE(readAll(path), QByteArray("old contents"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {"state.json"});

        // Small enough to fit only in the buffer: the failure shows at flush time.
        {
            testsupport::FileSizeLimit limit(10);
            saved = orvane::saveFile(path, QByteArray(100, 'y'), &error);
        }
        QVERIFY(!saved);
        QCOMPARE(error, QStringLiteral("el archivo no cabe en el disco"));
        QCOMPARE(readAll(path), QByteArray("old contents"));
    }

    void failuresLeaveNothingBehind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("folder missing") << 0;
        QTest::newRow("writer reports short write") << 1;
    }

    void failuresLeaveNothingBehind()
    {
        QFETCH(int, kind);
        QTemporaryDir dir;
        QString error;
        if (kind == 0) {
            // QSaveFile creates no folders, so the open already fails and there is no old file to
            // keep.
            QVERIFY(!orvane::saveFile(dir.filePath("no/such/folder/a.json"), "x", &error));
            QCOMPARE(error, QStringLiteral("la carpeta no existe"));
        } else {
            const QString path = dir.filePath("a.json");
            QVERIFY(orvane::saveFile(path, "kept"));
            QVERIFY(!orvane::saveFileWith(
                path,
                [](QIODevice& device) {
                    // Four bytes reach the device and no device error is set, so the reason comes
                    // from the clause of saveFileWith() and not from a system text.
                    device.write("half");
                    return false;
                },
                &error));
            QCOMPARE(error, QStringLiteral("no se pudieron escribir los datos"));
            QCOMPARE(readAll(path), QByteArray("kept"));
        }
        // Nothing is left in the first case and only a.json in the second; one more entry would be
        // a leftover temporary file.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files);
        QVERIFY2(left.size() <= 1, qPrintable(left.join(", ")));
    }

    // Another user of the computer plants a link where a save goes: the save must not
    // write through it. Only a store (a root given) has its folders checked.
    void links_data()
    {
        QTest::addColumn<QString>("planted"); // file, dangling, folder, root
        QTest::addColumn<bool>("withRoot");
        QTest::addColumn<bool>("saved");
        QTest::newRow("link at the file") << "file" << true << false;
        // A link at the file itself is refused with or without a root; the root only adds the
        // check of the folders, as the two folder rows show.
        QTest::newRow("link at the file, no root") << "file" << false << false;
        QTest::newRow("dangling link at the file") << "dangling" << false << false;
        QTest::newRow("linked folder in the store") << "folder" << true << false;
        QTest::newRow("linked folder, no root (an export)") << "folder" << false << true;
        // The check covers what lies below the root, so a store whose own root is a link can still
        // be saved to.
        QTest::newRow("the root itself a link") << "root" << true << true;
    }

    void links()
    {
        QFETCH(QString, planted);
        QFETCH(bool, withRoot);
        QFETCH(bool, saved);
        QTemporaryDir dir;
        QString root = dir.filePath("store");
        QVERIFY(QDir().mkpath(root));
        const QString path = root + "/sub/state.json";
        testsupport::PlantedLink link(dir.path());
        if (planted == "file") {
            QVERIFY(link.plant(testsupport::PlantedLink::At::File, path));
        } else if (planted == "folder") {
            QVERIFY(link.plant(testsupport::PlantedLink::At::Folder, path));
        } else if (planted == "dangling") {
            // This link is made by hand because its target must not exist; a test with exists()
            // alone would report that nothing stands at the path.
            QVERIFY(QDir().mkpath(root + "/sub"));
            QVERIFY(QFile::link(dir.filePath("nowhere.json"), path));
        } else {
            // The real folder is made with its sub folder, since the save will not create it, and
            // the link to it becomes the root.
            QVERIFY(QDir().mkpath(dir.filePath("real/sub")));
            QVERIFY(QFile::link(dir.filePath("real"), dir.filePath("linked-root")));
            root = dir.filePath("linked-root");
        }

        QString error;
        // path still begins with the first root, so the root row builds its own from the new one.
        const bool ok = orvane::saveFile(planted == "root" ? root + "/sub/state.json" : path,
                                         "nuevo", &error, withRoot ? root : QString());

        QCOMPARE(ok, saved);
        if (planted == "root") {
            QCOMPARE(readAll(dir.filePath("real/sub/state.json")), QByteArray("nuevo"));
            return;
        }
        // Without a root the folder link is followed, so the new file is expected in the folder it
        // leads to.
        if (planted == "folder" && saved) {
            QCOMPARE(readAll(link.victimFolder() + "/state.json"), QByteArray("nuevo"));
            return;
        }
        QCOMPARE(error, QStringLiteral("No pude guardar %1: es un enlace.").arg(path));
        QString difference;
        QVERIFY2(link.victimUntouched(&difference), qPrintable(difference));
        // A save through the dangling link would have created its target.
        QVERIFY(!QFileInfo::exists(dir.filePath("nowhere.json")));
        // The link must still stand too: a save that replaced it with a plain file would leave the
        // victim untouched and pass the check above.
        QVERIFY(QFileInfo(planted == "folder" ? root + "/sub" : path).isSymLink());
    }
};

int runSaveFileTests(int argc, char** argv)
{
    SaveFileTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_savefile.moc"
