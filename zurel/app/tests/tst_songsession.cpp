#include "windowfixture.h"

#include "zurel/app/localstorageprovider.h"
#include "zurel/app/projectflows.h"
#include "zurel/app/songsession.h"

#include "zurel/model/project.h"
#include "zurel/model/undostack.h"

#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

enum class Change { EditStep, Mixing, Undo, ThemeRepaint, TakeMoved, FirstSaveName };

} // namespace

Q_DECLARE_METATYPE(Change)

// The session without a window or an engine: what it reports about the song after each
// kind of change, and the project flows that clear it, on a real store.
class SongSessionTest : public QObject
{
    Q_OBJECT

private slots:
    void change_setsModifiedAndEmitsOnce_data();
    void change_setsModifiedAndEmitsOnce();
    void save_clearsModifiedOnlyWhenWritten();
};

void SongSessionTest::change_setsModifiedAndEmitsOnce_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("changedSignals");
    QTest::newRow("edit step") << Change::EditStep << true << 1;
    QTest::newRow("mixing, no undo step") << Change::Mixing << true << 0;
    QTest::newRow("undo") << Change::Undo << true << 1;
    QTest::newRow("theme repaint") << Change::ThemeRepaint << false << 1;
    QTest::newRow("take renamed as it moved") << Change::TakeMoved << true << 1;
    QTest::newRow("name at the first save") << Change::FirstSaveName << true << 0;
}

void SongSessionTest::change_setsModifiedAndEmitsOnce()
{
    QFETCH(Change, change);
    QFETCH(bool, modified);
    QFETCH(int, changedSignals);

    // Given a song adopted after an edit that was then written
    QTemporaryDir root;
    LocalStorageProvider store(root.path());
    SongSession session(&store, nullptr);
    auto* song = new Project(&session);
    session.adoptSong(song, QString());
    session.resetHistory();
    QVERIFY(!session.isModified());
    song->bpm = 90;
    session.snapshotAndRefresh();
    QVERIFY(session.isModified());
    session.markSaved();
    QVERIFY(!session.isModified());

    // When one change comes
    QSignalSpy changed(song, &Project::changed);
    switch (change) {
    case Change::EditStep:
        song->bpm = 100;
        session.snapshotAndRefresh();
        break;
    case Change::Mixing:
        session.refreshMixing();
        break;
    case Change::Undo:
        QVERIFY(session.undoEdit());
        QCOMPARE(song->bpm, Project::kDefaultBpm);
        break;
    case Change::ThemeRepaint:
        session.notifyChanged();
        break;
    case Change::TakeMoved:
        session.notifyChangeOutsideHistory();
        break;
    case Change::FirstSaveName:
        session.takeId(QStringLiteral("Tema"));
        QVERIFY(session.isSaved());
        break;
    }

    // Then the session says so, and the views heard it as often as they must rebuild
    QCOMPARE(session.isModified(), modified);
    QCOMPARE(changed.size(), changedSignals);

    // And adopting another song starts it unchanged
    session.adoptSong(new Project(&session), QString());
    QVERIFY(!session.isModified());
}

void SongSessionTest::save_clearsModifiedOnlyWhenWritten()
{
    // Given a stored song opened through the flows and edited
    QTemporaryDir root;
    LocalStorageProvider store(root.path());
    QMainWindow window;
    SongSession session(&store, nullptr);
    ProjectFlows flows(&session, &store, nullptr, &window);
    flows.createProject(QStringLiteral("Tema"), TimeSignature(), KeySignature(), 120);
    QVERIFY(session.isSaved());
    QVERIFY(!session.isModified());
    session.project()->bpm = 96;
    session.snapshotAndRefresh();
    QVERIFY(session.isModified());

    // When its folder cannot be written, the save fails and the song stays modified
    const QString folder = store.projectFolder(session.projectId());
    QVERIFY(QDir(folder).rename(QStringLiteral("project.json"), QStringLiteral("apart.json")));
    QVERIFY(QDir(folder).mkdir(QStringLiteral("project.json")));
    windowfixture::BoxLog log;
    windowfixture::answerBox(QMessageBox::Ok, &log);
    QVERIFY(!flows.saveCurrentProject());
    QCOMPARE(log, QStringList{QStringLiteral("Guardar|No pude guardar la obra.")});
    QVERIFY(session.isModified());

    // When it can again, the save writes the edit and the song is unchanged since
    QVERIFY(QDir(folder).rmdir(QStringLiteral("project.json")));
    QVERIFY(flows.saveCurrentProject());
    QVERIFY(!session.isModified());
    const std::unique_ptr<Project> stored(store.loadProject(session.projectId(), nullptr));
    QVERIFY(stored);
    QCOMPARE(stored->bpm, 96);
}

static int runSongSessionTests(int argc, char** argv)
{
    SongSessionTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
ORVANE_REGISTER_SUITE(runSongSessionTests);

#include "tst_songsession.moc"
