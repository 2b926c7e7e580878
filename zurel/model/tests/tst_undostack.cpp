#include "songfixtures.h"

#include "zurel/model/project.h"
#include "zurel/model/undostack.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>

using songfixtures::melody;
using songfixtures::note;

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

// Notes enough that a block written twice and a block shared differ in cost.
QList<NoteEvent> run(int count, int firstPitch, double step = 0.25)
{
    QList<NoteEvent> notes;
    for (int i = 0; i < count; ++i)
        notes.append(note(i * step, firstPitch + i % 12, step, 40 + i % 80));
    return notes;
}

// Every field set (songfixtures), plus a track of several well-filled blocks.
void fillSong(Project& song)
{
    songfixtures::fillEveryField(song);
    Track piano = namedTrack(QStringLiteral("Piano"));
    piano.melodyBlocks = {melody(0, 16, run(60, 48)), melody(16, 16, run(60, 55)),
                          melody(32, 8, run(30, 60, 0.5))};
    song.tracks.append(piano);
}

using Edit = std::function<void(Project&)>;

} // namespace

Q_DECLARE_METATYPE(Edit)

class TestUndoStack : public QObject
{
    Q_OBJECT

private slots:
    void undoRedo_editSequence_followsHistory();
    void snapshot_neverReset_recordsFirstEntry();
    void snapshot_afterSeveralUndos_dropsAllRedoEntries();
    void snapshot_beyondCap_dropsOldestEntry();
    void snapshot_edit_recordsSongAndRestoresBoth_data();
    void snapshot_edit_recordsSongAndRestoresBoth();
    void snapshot_songUnchanged_recordsNothing_data();
    void snapshot_songUnchanged_recordsNothing();
    void snapshot_noteWrittenThroughHeldPointer_isRecorded();
    void undoRedo_longBranchingHistory_restoresEveryState();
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

void TestUndoStack::snapshot_edit_recordsSongAndRestoresBoth_data()
{
    QTest::addColumn<Edit>("edit");
    // Melody blocks of the fourth track ("Piano") unless said otherwise.
    QTest::newRow("one note's pitch") << Edit([](Project& p) { p.tracks[3].melodyBlocks[1].notes[7].pitch = 90; });
    QTest::newRow("note appended") << Edit([](Project& p) { p.tracks[3].melodyBlocks[0].notes.append(note(15, 72)); });
    QTest::newRow("first note removed") << Edit([](Project& p) { p.tracks[3].melodyBlocks[2].notes.removeFirst(); });
    QTest::newRow("notes reversed") << Edit([](Project& p) {
        QList<NoteEvent>& notes = p.tracks[3].melodyBlocks[0].notes;
        std::reverse(notes.begin(), notes.end());
    });
    QTest::newRow("one of two equal notes changed") << Edit([](Project& p) {
        QList<NoteEvent>& notes = p.tracks[3].melodyBlocks[2].notes;
        notes.append(notes.first());
        notes.first().velocity = 9;
    });
    QTest::newRow("block moved") << Edit([](Project& p) { p.tracks[3].melodyBlocks[1].startBeat = 40; });
    QTest::newRow("block lengthened") << Edit([](Project& p) { p.tracks[3].melodyBlocks[2].durationBeats = 12; });
    QTest::newRow("block added to the empty track") << Edit([](Project& p) { p.tracks[2].melodyBlocks.append(melody(9, 4, run(8, 40))); });
    QTest::newRow("first block removed") << Edit([](Project& p) { p.tracks[3].melodyBlocks.removeFirst(); });
    QTest::newRow("blocks swapped") << Edit([](Project& p) { p.tracks[3].melodyBlocks.swapItemsAt(0, 2); });
    QTest::newRow("notes exchanged between tracks") << Edit([](Project& p) {
        std::swap(p.tracks[0].melodyBlocks[0].notes, p.tracks[3].melodyBlocks[0].notes);
    });
    QTest::newRow("notes copied onto an empty block") << Edit([](Project& p) {
        p.tracks[2].melodyBlocks[0].notes = p.tracks[3].melodyBlocks[1].notes;
    });
    QTest::newRow("notes emptied") << Edit([](Project& p) { p.tracks[3].melodyBlocks[1].notes.clear(); });
    QTest::newRow("equal notes in a new list") << Edit([](Project& p) {
        p.tracks[3].melodyBlocks[1].notes = run(60, 55);
        p.tracks[3].melodyBlocks[0].notes[0].velocity = 1;
    });
    QTest::newRow("first track removed") << Edit([](Project& p) { p.tracks.removeFirst(); });
    QTest::newRow("track inserted first") << Edit([](Project& p) {
        Track added = namedTrack(QStringLiteral("Nueva"));
        added.melodyBlocks = {melody(4, 8, run(20, 62))};
        p.tracks.prepend(added);
    });
    QTest::newRow("every track removed") << Edit([](Project& p) { p.tracks.clear(); });
    QTest::newRow("track renamed") << Edit([](Project& p) { p.tracks[1].name = QStringLiteral("Otra"); });
    QTest::newRow("humanizer seed") << Edit([](Project& p) { p.tracks[3].humanize.seed = 99; });
    QTest::newRow("loop variation") << Edit([](Project& p) { p.tracks[1].loopBlocks[0].variantIndex = 9; });
    QTest::newRow("clip moved") << Edit([](Project& p) { p.audioTracks[0].clips[0].offsetBeats = 30; });
    QTest::newRow("voice track removed") << Edit([](Project& p) { p.audioTracks.removeLast(); });
    QTest::newRow("chord inserted") << Edit([](Project& p) {
        p.harmonyTrack.insertEvent(30, 2, 5, ChordExtension::Seventh, 3);
    });
    QTest::newRow("meter and name") << Edit([](Project& p) {
        p.timeSignature = songfixtures::meter(3, 4);
        p.name = QStringLiteral("Vals");
    });
    QTest::newRow("group collapsed") << Edit([](Project& p) { p.collapsedGroups.append(QStringLiteral("voces")); });
}

void TestUndoStack::snapshot_edit_recordsSongAndRestoresBoth()
{
    QFETCH(Edit, edit);

    // given: a full song as the only entry
    Project project;
    fillSong(project);
    UndoStack stack;
    stack.reset(project);
    const QJsonObject before = project.toJson();
    QSignalSpy spy(&stack, &UndoStack::availabilityChanged);

    // when: the edit is recorded
    edit(project);
    const QJsonObject after = project.toJson();
    QVERIFY(after != before);
    stack.snapshot(project);

    // then: both states come back whole, as JSON and as a song
    QCOMPARE(stack.count(), 2);
    QCOMPARE(takeEmitted(spy), QList<Availability>({{true, false}}));
    const QJsonObject undone = stack.undo(project);
    QCOMPARE(undone, before);
    project.loadJson(undone);
    QCOMPARE(project.toJson(), before);
    const QJsonObject redone = stack.redo();
    QCOMPARE(redone, after);
    project.loadJson(redone);
    QCOMPARE(project.toJson(), after);

    // and: an edit of the song loaded from the history is recorded on top of it
    stack.snapshot(project);
    QCOMPARE(stack.count(), 2);
    project.bpm = 61;
    if (!project.tracks.isEmpty() && !project.tracks.last().melodyBlocks.isEmpty()
        && !project.tracks.last().melodyBlocks.last().notes.isEmpty())
        project.tracks.last().melodyBlocks.last().notes.last().velocity = 3;
    const QJsonObject further = project.toJson();
    stack.snapshot(project);
    QCOMPARE(stack.count(), 3);
    QCOMPARE(stack.undo(project), after);
    QCOMPARE(stack.redo(), further);
}

void TestUndoStack::snapshot_songUnchanged_recordsNothing_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::newRow("lists written to with the same values") << Edit([](Project& p) {
        p.tracks[3].melodyBlocks[1].notes[0].pitch = p.tracks[3].melodyBlocks[1].notes[0].pitch;
        p.tracks[1].loopBlocks.detach();
        p.audioTracks[0].clips.detach();
    });
    QTest::newRow("song reloaded from its own JSON") << Edit([](Project& p) { p.loadJson(p.toJson()); });
    QTest::newRow("blocks swapped twice") << Edit([](Project& p) {
        p.tracks[3].melodyBlocks.swapItemsAt(0, 1);
        p.tracks[3].melodyBlocks.swapItemsAt(0, 1);
    });
}

void TestUndoStack::snapshot_songUnchanged_recordsNothing()
{
    QFETCH(Edit, edit);

    // given: an edit recorded after the reset
    Project project;
    fillSong(project);
    UndoStack stack;
    stack.reset(project);
    project.tracks[3].melodyBlocks[0].notes[3].durationBeats = 2;
    stack.snapshot(project);
    const QJsonObject recorded = project.toJson();
    QSignalSpy spy(&stack, &UndoStack::availabilityChanged);

    // when: the song is touched without changing
    edit(project);
    stack.snapshot(project);

    // then
    QCOMPARE(stack.count(), 2);
    QCOMPARE(stack.currentIndex(), 1);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(stack.undo(project), [] { Project p; fillSong(p); return p.toJson(); }());
    QCOMPARE(stack.redo(), recorded);
}

void TestUndoStack::snapshot_noteWrittenThroughHeldPointer_isRecorded()
{
    // given: a view holds a note of an edited block across the edit step
    Project project;
    fillSong(project);
    UndoStack stack;
    stack.reset(project);
    NoteEvent* held = &project.tracks[3].melodyBlocks[0].notes[5];
    held->pitch = 30;
    stack.snapshot(project);
    const QJsonObject first = project.toJson();

    // when: it writes through that pointer again
    held->pitch = 31;
    stack.snapshot(project);

    // then: the second edit is a step of its own and the first one is kept
    QCOMPARE(stack.count(), 3);
    QCOMPARE(stack.undo(project), first);
    QCOMPARE(first["tracks"].toArray()[3].toObject()["melodyBlocks"].toArray()[0].toObject()
                 ["notes"].toArray()[5].toObject()["pitch"].toInt(), 30);
}

void TestUndoStack::undoRedo_longBranchingHistory_restoresEveryState()
{
    // given: 60 edits of every kind, with undos and loads between them
    Project project;
    fillSong(project);
    UndoStack stack;
    stack.reset(project);
    QList<QJsonObject> expected = {project.toJson()};
    int index = 0;
    for (int step = 1; step <= 60; ++step) {
        Track& piano = project.tracks[3];
        switch (step % 6) {
        case 0: piano.melodyBlocks[step % 3].notes[step % 30].pitch = 30 + step; break;
        case 1: piano.melodyBlocks[1].notes.append(note(step * 0.1, 50 + step % 20)); break;
        case 2: project.tracks[step % 3].name = QString::number(step); break;
        case 3: std::swap(piano.melodyBlocks[0], piano.melodyBlocks[2]); break;
        case 4: project.bpm = 60 + step; break;
        case 5: project.tracks[0].melodyBlocks[0].notes[0].velocity = step; break;
        }
        stack.snapshot(project);
        if (project.toJson() != expected.at(index)) { // an edit may bring back the same value
            expected.erase(expected.begin() + index + 1, expected.end());
            expected.append(project.toJson());
            index = int(expected.size()) - 1;
        }
        QCOMPARE(stack.count(), int(expected.size()));
        if (step % 7 == 0) { // two steps back, as the user does before editing on
            for (int k = 0; k < 2; ++k) {
                expected[index] = project.toJson();
                project.loadJson(stack.undo(project));
                --index;
                QCOMPARE(project.toJson(), expected.at(index));
            }
        }
    }
    QCOMPARE(stack.count(), int(expected.size()));
    QCOMPARE(stack.currentIndex(), index);

    // then: undo and redo walk through exactly the recorded states
    while (stack.currentIndex() > 0) {
        const QJsonObject entry = stack.undo(project);
        QCOMPARE(entry, expected.at(stack.currentIndex()));
        project.loadJson(entry);
    }
    while (stack.currentIndex() < stack.count() - 1) {
        const QJsonObject entry = stack.redo();
        QCOMPARE(entry, expected.at(stack.currentIndex()));
        project.loadJson(entry);
    }
}

int runUndoStackTests(int argc, char** argv)
{
    TestUndoStack test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_undostack.moc"
