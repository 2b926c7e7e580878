#include "zurel/model/project.h"
#include "zurel/model/undostack.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

namespace {

using Availability = QPair<bool, bool>; // canUndo, canRedo

// The pairs emitted since the last call, oldest first.
QList<Availability> takeEmitted(QSignalSpy& spy)
{
    QList<Availability> pairs;
    for (const QList<QVariant>& arguments : spy)
        pairs.append({arguments.at(0).toBool(), arguments.at(1).toBool()});
    spy.clear();
    return pairs;
}

Track namedTrack(const QString& name)
{
    Track track;
    track.name = name;
    return track;
}

} // namespace

class TestUndoStack : public QObject
{
    Q_OBJECT

private slots:
    void undoRedo_editSequence_followsHistory();
    void snapshot_neverReset_recordsFirstEntry();
    void snapshot_afterSeveralUndos_dropsAllRedoEntries();
    void snapshot_beyondCap_dropsOldestEntry();
};

void TestUndoStack::undoRedo_editSequence_followsHistory()
{
    Project project;
    UndoStack stack;
    QSignalSpy spy(&stack, &UndoStack::availabilityChanged);
    QVERIFY(spy.isValid());

    // A new stack has nothing to step to and says nothing.
    QCOMPARE(stack.currentIndex(), -1);
    QCOMPARE(stack.count(), 0);
    QVERIFY(stack.undo(project).isEmpty());
    QVERIFY(stack.redo().isEmpty());
    QCOMPARE(stack.currentIndex(), -1);
    QCOMPARE(stack.count(), 0);
    QCOMPARE(spy.count(), 0);

    // reset: the live song is the only entry.
    const QJsonObject initial = project.toJson();
    stack.reset(project);
    QCOMPARE(stack.count(), 1);
    QCOMPARE(stack.currentIndex(), 0);
    QCOMPARE(takeEmitted(spy), QList<Availability>({{false, false}}));

    // A snapshot of the unchanged song records nothing.
    stack.snapshot(project);
    QCOMPARE(stack.count(), 1);
    QCOMPARE(stack.currentIndex(), 0);
    QCOMPARE(spy.count(), 0);

    // An edit and its snapshot.
    project.name = QStringLiteral("Canción");
    project.tracks.append(namedTrack(QStringLiteral("Piano")));
    stack.snapshot(project);
    QCOMPARE(stack.count(), 2);
    QCOMPARE(stack.currentIndex(), 1);
    QCOMPARE(takeEmitted(spy), QList<Availability>({{true, false}}));

    // A mixing change takes no snapshot; undo keeps it for redo and returns the first entry.
    project.tracks[0].volume = 0.3f;
    const QJsonObject beforeUndo = project.toJson();
    const QJsonObject undone = stack.undo(project);
    QCOMPARE(undone, initial);
    QCOMPARE(stack.currentIndex(), 0);
    QCOMPARE(stack.count(), 2);
    QCOMPARE(takeEmitted(spy), QList<Availability>({{false, true}}));
    project.loadJson(undone);
    QCOMPARE(project.toJson(), initial);

    // The song unchanged since the undo: no snapshot, redo stays possible.
    stack.snapshot(project);
    QCOMPARE(stack.count(), 2);
    QCOMPARE(stack.currentIndex(), 0);
    QCOMPARE(spy.count(), 0);

    // redo brings back the song as it was when undo was pressed, volume included.
    const QJsonObject redone = stack.redo();
    QCOMPARE(redone, beforeUndo);
    QCOMPARE(redone["tracks"].toArray()[0].toObject()["volume"].toDouble(), double(0.3f));
    QCOMPARE(stack.currentIndex(), 1);
    QCOMPARE(takeEmitted(spy), QList<Availability>({{true, false}}));
    project.loadJson(redone);
    QCOMPARE(project.tracks[0].volume, 0.3f);

    // notify repeats the pair and changes nothing; a redo too far does nothing.
    stack.notify();
    QCOMPARE(takeEmitted(spy), QList<Availability>({{true, false}}));
    QVERIFY(stack.redo().isEmpty());
    QCOMPARE(stack.currentIndex(), 1);
    QCOMPARE(stack.count(), 2);
    QCOMPARE(spy.count(), 0);

    // After an undo, a changed song drops the redo entry.
    project.loadJson(stack.undo(project));
    QCOMPARE(takeEmitted(spy), QList<Availability>({{false, true}}));
    project.bpm = 90;
    stack.snapshot(project);
    QCOMPARE(stack.count(), 2);
    QCOMPARE(stack.currentIndex(), 1);
    QCOMPARE(takeEmitted(spy), QList<Availability>({{true, false}}));
    QVERIFY(stack.redo().isEmpty());
    QCOMPARE(spy.count(), 0);

    // Back to the start, and no further.
    QCOMPARE(stack.undo(project), initial);
    QCOMPARE(takeEmitted(spy), QList<Availability>({{false, true}}));
    QVERIFY(stack.undo(project).isEmpty());
    QCOMPARE(stack.currentIndex(), 0);
    QCOMPARE(spy.count(), 0);
    stack.notify();
    QCOMPARE(takeEmitted(spy), QList<Availability>({{false, true}}));

    // The entry undone from still holds the bpm edit.
    project.loadJson(initial);
    const QJsonObject bpmEdit = stack.redo();
    QCOMPARE(bpmEdit["bpm"].toInt(), 90);
    QCOMPARE(takeEmitted(spy), QList<Availability>({{true, false}}));
}

void TestUndoStack::snapshot_neverReset_recordsFirstEntry()
{
    Project project;
    UndoStack stack;
    QSignalSpy spy(&stack, &UndoStack::availabilityChanged);

    stack.snapshot(project);

    QCOMPARE(stack.count(), 1);
    QCOMPARE(stack.currentIndex(), 0);
    QCOMPARE(takeEmitted(spy), QList<Availability>({{false, false}}));
    QVERIFY(stack.undo(project).isEmpty());
    QCOMPARE(spy.count(), 0);
}

void TestUndoStack::snapshot_afterSeveralUndos_dropsAllRedoEntries()
{
    // given: three edits, two of them undone
    Project project;
    UndoStack stack;
    stack.reset(project);
    for (int bpm : {100, 110, 130}) {
        project.bpm = bpm;
        stack.snapshot(project);
    }
    project.loadJson(stack.undo(project));
    project.loadJson(stack.undo(project));
    QCOMPARE(project.bpm, 100);
    QCOMPARE(stack.currentIndex(), 1);
    QSignalSpy spy(&stack, &UndoStack::availabilityChanged);

    // when: a new edit is recorded
    project.name = QStringLiteral("Otra");
    stack.snapshot(project);

    // then: both undone entries are gone
    QCOMPARE(stack.count(), 3);
    QCOMPARE(stack.currentIndex(), 2);
    QCOMPARE(takeEmitted(spy), QList<Availability>({{true, false}}));
    QVERIFY(stack.redo().isEmpty());
    const QJsonObject previous = stack.undo(project);
    QCOMPARE(previous["bpm"].toInt(), 100);
    QVERIFY(previous["name"].toString().isEmpty());
}

void TestUndoStack::snapshot_beyondCap_dropsOldestEntry()
{
    // given: a reset song and 100 different edits
    Project project;
    UndoStack stack;
    stack.reset(project);
    QSignalSpy spy(&stack, &UndoStack::availabilityChanged);
    for (int i = 0; i < 100; ++i) {
        project.bpm = 41 + i;
        stack.snapshot(project);
    }

    // then: the reset state fell off the front
    QCOMPARE(stack.count(), UndoStack::kMaxSnapshots);
    QCOMPARE(stack.count(), 100);
    QCOMPARE(stack.currentIndex(), 99);
    QCOMPARE(spy.count(), 100);
    QCOMPARE(takeEmitted(spy).last(), Availability(true, false));

    // and undoing all the way reaches the state after the first edit
    int steps = 0;
    while (stack.currentIndex() > 0) {
        const QJsonObject entry = stack.undo(project);
        QVERIFY(!entry.isEmpty());
        project.loadJson(entry);
        ++steps;
        QCOMPARE(project.bpm, 41 + 99 - steps);
    }
    QCOMPARE(steps, 99);
    QCOMPARE(project.bpm, 41);
    QVERIFY(stack.undo(project).isEmpty());
    QCOMPARE(stack.count(), 100);
}

int runUndoStackTests(int argc, char** argv)
{
    TestUndoStack test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_undostack.moc"
