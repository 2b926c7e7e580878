/*
 * Checks two rules about links in a store: deleting a folder tree must not reach what a link leads
 * to, and linkedFolderOnTheWay() must report a linked folder between the root and a file. Both
 * tests build real folders and links in a temporary directory.
 */
#include "common/links.h"
#include "testsupport/plantedlink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using testsupport::PlantedLink;

class LinksTest : public QObject
{
    Q_OBJECT

private slots:
    // A store's delete given a folder planted as a link, or holding one: what the link
    // leads to stays whole.
    void removeFolderTree_entersNoLink_data()
    {
        QTest::addColumn<bool>("folderIsLink");
        QTest::newRow("the folder is a link") << true;
        QTest::newRow("a link inside the folder") << false;
    }

    void removeFolderTree_entersNoLink()
    {
        QFETCH(bool, folderIsLink);
        QTemporaryDir dir;
        const QString folder = dir.filePath("store/project");
        PlantedLink link(dir.path());
        if (folderIsLink) {
            QVERIFY(link.plant(PlantedLink::At::Folder, folder + "/project.json"));
        } else {
            // The link is now store/project/inner, one level down, so the delete starts in a real
            // folder and meets the link on its way.
            QVERIFY(link.plant(PlantedLink::At::Folder, folder + "/inner/project.json"));
            QFile own(folder + "/own.json");
            QVERIFY(own.open(QIODevice::WriteOnly));
        }

        QVERIFY(orvane::removeFolderTree(folder));

        // exists() follows links and is false for a dangling one, so the next line asks for the
        // link itself: one left behind without its target would pass this check alone.
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(!QFileInfo(folder).isSymLink());
        QString difference;
        QVERIFY2(link.victimUntouched(&difference), qPrintable(difference));
        QVERIFY(orvane::removeFolderTree(folder)); // missing: nothing to do
    }

    void linkedFolderOnTheWay_data()
    {
        QTest::addColumn<QString>("path"); // relative to the store root
        QTest::addColumn<QString>("root"); // relative to the temporary folder
        QTest::addColumn<bool>("linked");
        QTest::newRow("file in the root") << "a.json" << "store" << false;
        QTest::newRow("root with a final slash") << "linked/a.json" << "store/" << true;
        QTest::newRow("below a linked folder") << "linked/deep/a.json" << "store" << true;
        QTest::newRow("real folders") << "real/a.json" << "store" << false;
        // The path becomes store/../elsewhere/a.json. No link is involved, yet a file outside the
        // root is expected to be reported like a linked one.
        QTest::newRow("outside the root") << "../elsewhere/a.json" << "store" << true;
        // The same path as the second row, but without a root there is no stretch of folders to
        // check.
        QTest::newRow("no root") << "linked/a.json" << "" << false;
    }

    void linkedFolderOnTheWay()
    {
        QFETCH(QString, path);
        QFETCH(QString, root);
        QFETCH(bool, linked);
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("store/real")));
        QVERIFY(QDir().mkpath(dir.filePath("target/deep")));
        QVERIFY(QFile::link(dir.filePath("target"), dir.filePath("store/linked")));
        // An empty root is passed on as it is, because filePath("") would give the temporary
        // folder and so a root after all.
        QCOMPARE(orvane::linkedFolderOnTheWay(dir.filePath("store/" + path),
                                              root.isEmpty() ? QString() : dir.filePath(root)),
                 linked);
    }
};

int runLinksTests(int argc, char** argv)
{
    LinksTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_links.moc"
