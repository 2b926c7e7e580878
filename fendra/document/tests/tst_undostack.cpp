/*
 * Checks that an undo history brings a drawing back exactly as it was recorded. Each test edits a
 * VectorDocument, calls push to record the state after the edit, and compares the document after
 * undo and redo, either by its full JSON or, in small cases, by the string shapesOf builds. Edits
 * are passed around as functions, so one test body runs over a table of them. Many write straight
 * into public fields, so push has to notice a difference without being told. Shapes are addressed
 * by their position in z order, which an edit can shift.
 */
#include "drawingfixtures.h"

#include "fendra/document/basicshape.h"
#include "fendra/document/pathshape.h"
#include "fendra/document/textshape.h"
#include "fendra/document/undostack.h"
#include "fendra/document/vectordocument.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// The x of each shape's first anchor, bottom to top: enough to tell states apart.
QString shapesOf(const VectorDocument& document)
{
    // Works for drawings made of paths with at least one anchor: the cast is not checked, and
    // first() needs an element. Rectangles at x 1 and 3 give "1 3", an empty drawing gives an
    // empty string.
    QStringList xs;
    for (VectorShape* shape : document.shapes())
        xs.append(QString::number(static_cast<PathShape*>(shape)->anchors.first().pos.x()));
    return xs.join(' ');
}

// The rectangles differ in x alone, which is what shapesOf reads.
void addRect(VectorDocument& document, double x)
{
    document.addShape(BasicShape::rectangle(QRectF(x, 0, 10, 10)));
}

// Every field set (drawingfixtures), then enough shapes that the history keeps them in
// several runs: rectangles, ellipses and lines, a text now and then, some rotated.
void fillLargeDrawing(VectorDocument& document)
{
    // These shapes come first and take positions 0 to 2, so the shape made for i in the loop ends
    // up at position i + 3. The edit tables below depend on that.
    fixtures::fillEveryField(document);
    for (int i = 0; i < 700; ++i) {
        // A grid of 40 to a row. The integer division must come before the multiplication: i = 85
        // gives column 5 and row 2, so x = 100, y = 40, width 15 + 1 and height 12 + 0.
        const QRectF box(i % 40 * 20, i / 40 * 20, 15 + i % 7, 12 + i % 5);
        VectorShape* shape = nullptr;
        // Tested first, so multiples of 97 become texts whatever their remainder by 3. For i = 0
        // that puts a text at position 3, which the font size edit casts to TextShape.
        if (i % 97 == 0) {
            auto* text = new TextShape;
            text->setText(QStringLiteral("Texto %1").arg(i));
            shape = text;
        } else if (i % 3 == 0) {
            shape = BasicShape::ellipse(box);
        } else if (i % 3 == 1) {
            shape = BasicShape::rectangle(box);
        } else {
            shape = BasicShape::line(box.topLeft(), box.bottomRight());
        }
        // The angle is i % 45 degrees, so i = 48 turns by 3 degrees and i = 180 by none.
        if (i % 4 == 0)
            shape->setTransform(QTransform().rotate(i % 45));
        document.addShape(shape);
    }
}

// The position counts from the bottom and is valid only until the next change of order or number,
// so look shapes up again after each edit.
VectorShape* shapeAt(const VectorDocument& document, int index)
{
    return document.shapes().at(index);
}

// The cast is unchecked: the caller must know that a path sits at this position, not a text.
PathShape* pathAt(const VectorDocument& document, int index)
{
    return static_cast<PathShape*>(shapeAt(document, index));
}

// The topmost path of the drawing, a new one when it has none.
PathShape* topPath(VectorDocument& document)
{
    // The list is kept in a local so that both iterators belong to the same one. Walking it
    // backwards finds the topmost path first. The result is never null, even after an edit that
    // removed all shapes.
    const QList<VectorShape*> shapes = document.shapes();
    for (auto it = shapes.crbegin(); it != shapes.crend(); ++it) {
        if ((*it)->kind() == PathKind)
            return static_cast<PathShape*>(*it);
    }
    PathShape* shape = BasicShape::rectangle(QRectF(1, 1, 5, 5));
    document.addShape(shape);
    return shape;
}

// QTransform applies the left factor first, so the shift comes after the shape's own rotation: a
// turned shape still moves horizontally, not along its tilted axis.
void moveBy(VectorShape* shape, double dx)
{
    shape->setTransform(shape->transform() * QTransform::fromTranslate(dx, 0));
}

using Edit = std::function<void(VectorDocument&)>;

} // namespace

// Lets the test table hold an Edit in a QVariant, as addColumn and QFETCH need. The macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Edit)

class TestUndoStack : public QObject
{
    Q_OBJECT

private slots:
    void undoRedo_editSequence_followsHistory();
    void push_unchangedDocument_recordsNothing();
    void push_beyondCapacity_dropsOldest();
    void undo_keepsReferenceImageAndRestoresSettings();
    void snapshot_isCompactDrawingJson();
    void push_edit_recordsDrawingAndRestoresBoth_data();
    void push_edit_recordsDrawingAndRestoresBoth();
    void push_drawingUnchanged_recordsNothing_data();
    void push_drawingUnchanged_recordsNothing();
    void undoRedo_longBranchingHistory_restoresEveryState();
};

void TestUndoStack::undoRedo_editSequence_followsHistory()
{
    VectorDocument document;
    // The stack records the document as it is on construction. That entry counts, so a new stack
    // has count 1 and index 0, and the first edit can be undone.
    UndoStack stack(&document, 100);
    QSignalSpy changed(&stack, &UndoStack::changed);
    QCOMPARE(stack.count(), 1);
    QCOMPARE(stack.index(), 0);
    QVERIFY(!stack.canUndo());
    QVERIFY(!stack.canRedo());

    addRect(document, 1);
    // push comes after the edit and records its outcome. An edit that is not pushed has no entry
    // of its own to return to.
    stack.push();
    addRect(document, 2);
    stack.push();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(stack.count(), 3);
    QVERIFY(stack.canUndo());
    QVERIFY(!stack.canRedo());

    stack.undo();
    QCOMPARE(shapesOf(document), QStringLiteral("1"));
    QVERIFY(stack.canRedo());
    stack.undo();
    QCOMPARE(shapesOf(document), QString());
    QVERIFY(!stack.canUndo());
    stack.undo(); // at the oldest: nothing
    // Two pushes and two effective undos make 4; the undo at the oldest entry emits nothing.
    QCOMPARE(changed.count(), 4);

    stack.redo();
    QCOMPARE(shapesOf(document), QStringLiteral("1"));
    QCOMPARE(changed.count(), 5);

    // A new edit after undo drops the redo entry.
    addRect(document, 3);
    stack.push();
    // The entries were empty, "1" and "1 2". The new state replaces "1 2", so the count is 3
    // again, and the redo that follows has nowhere to go.
    QCOMPARE(stack.count(), 3);
    QVERIFY(!stack.canRedo());
    stack.redo();
    QCOMPARE(shapesOf(document), QStringLiteral("1 3"));
    stack.undo();
    QCOMPARE(shapesOf(document), QStringLiteral("1"));

    // reset keeps only the current document.
    stack.reset();
    QCOMPARE(stack.count(), 1);
    QVERIFY(!stack.canUndo());
    QVERIFY(!stack.canRedo());
}

void TestUndoStack::push_unchangedDocument_recordsNothing()
{
    VectorDocument document;
    UndoStack stack(&document, 100);
    addRect(document, 1);
    stack.push();
    // Attached after the first push, so that only the pushes without a change are counted.
    QSignalSpy changed(&stack, &UndoStack::changed);
    stack.push();
    // A new reference image alone is no step either.
    document.setReferenceImage(QImage(2, 2, QImage::Format_ARGB32));
    stack.push();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(stack.count(), 2);
}

void TestUndoStack::push_beyondCapacity_dropsOldest()
{
    VectorDocument document;
    UndoStack stack(&document, 3);
    // Six states arise, counting the empty start, for three places. Those ending in 3, 4 and 5
    // remain, so two undos reach the oldest one, "1 2 3".
    for (int i = 1; i <= 5; ++i) {
        addRect(document, i);
        stack.push();
    }
    QCOMPARE(stack.count(), 3);
    QCOMPARE(stack.index(), 2);
    stack.undo();
    stack.undo();
    QVERIFY(!stack.canUndo());
    QCOMPARE(shapesOf(document), QStringLiteral("1 2 3"));
    stack.redo();
    stack.redo();
    QCOMPARE(shapesOf(document), QStringLiteral("1 2 3 4 5"));

    // A capacity below 1 still keeps the current document.
    UndoStack tiny(&document, 0);
    // The pushed state takes the place of the only entry, so there is nothing to go back to.
    addRect(document, 6);
    tiny.push();
    QCOMPARE(tiny.count(), 1);
    QVERIFY(!tiny.canUndo());
}

void TestUndoStack::undo_keepsReferenceImageAndRestoresSettings()
{
    VectorDocument document;
    UndoStack stack(&document, 100);
    document.setArtboardSize(QSizeF(300, 200));
    document.setReferenceOpacity(0.9);
    addRect(document, 4);
    stack.push();

    // Set after the first push and therefore absent when that state was recorded. Undo must still
    // leave it in place, while artboard size and opacity return to their recorded values.
    QImage image(3, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    document.setReferenceImage(image);
    document.setArtboardSize(QSizeF(50, 60));
    document.setReferenceOpacity(0.1);
    addRect(document, 5);
    stack.push();

    QSignalSpy changed(&document, &VectorDocument::referenceChanged);
    stack.undo();
    QCOMPARE(document.artboardSize(), QSizeF(300, 200));
    QCOMPARE(document.referenceOpacity(), 0.9);
    QCOMPARE(shapesOf(document), QStringLiteral("4"));
    QCOMPARE(document.referenceImage(), image);
    // At least one signal is required so that views update; the exact number is left open.
    QVERIFY(changed.count() >= 1);

    // Bytes that do not parse give the blank drawing, still with the image.
    document.restoreSnapshot("not json");
    QCOMPARE(document.artboardSize(), QSizeF(800, 600));
    QVERIFY(document.shapes().isEmpty());
    QCOMPARE(document.referenceImage(), image);
}

void TestUndoStack::snapshot_isCompactDrawingJson()
{
    VectorDocument document;
    addRect(document, 1);
    const QByteArray bytes = document.snapshot();
    // The bytes match the document's own JSON exactly, so a snapshot contains what toJson contains
    // and nothing else.
    QCOMPARE(bytes, QJsonDocument(document.toJson()).toJson(QJsonDocument::Compact));
    QVERIFY(!bytes.contains('\n'));
}

void TestUndoStack::push_edit_recordsDrawingAndRestoresBoth_data()
{
    QTest::addColumn<Edit>("edit");
    // Shapes 0 to 2 come from fillEveryField (a closed path, a text, an open line); the
    // other 700 follow in z order.
    QTest::newRow("shape moved") << Edit([](VectorDocument& d) { moveBy(shapeAt(d, 300), 5); });
    // Written to the public list, with no call that announces the change. The rows marked as
    // direct, and the group id, check that push finds such edits too.
    QTest::newRow("anchor written directly") << Edit([](VectorDocument& d) {
        pathAt(d, 301)->anchors[1].pos += QPointF(1, 0);
    });
    QTest::newRow("anchor appended directly") << Edit([](VectorDocument& d) {
        pathAt(d, 302)->anchors.append(AnchorPoint{});
    });
    QTest::newRow("anchor removed") << Edit([](VectorDocument& d) { pathAt(d, 4)->removeAnchor(0); });
    QTest::newRow("path closed directly") << Edit([](VectorDocument& d) { pathAt(d, 2)->closed = true; });
    QTest::newRow("group id") << Edit([](VectorDocument& d) { shapeAt(d, 600)->groupId = 42; });
    QTest::newRow("style") << Edit([](VectorDocument& d) {
        shapeAt(d, 450)->setStyle(fixtures::unusualStyle());
    });
    QTest::newRow("text") << Edit([](VectorDocument& d) {
        static_cast<TextShape*>(shapeAt(d, 1))->setText(QStringLiteral("Otro"));
    });
    QTest::newRow("font size") << Edit([](VectorDocument& d) {
        static_cast<TextShape*>(shapeAt(d, 3))->setPointSize(12);
    });
    QTest::newRow("brought to front") << Edit([](VectorDocument& d) { d.bringToFront({shapeAt(d, 10)}); });
    QTest::newRow("moved between two others in z") << Edit([](VectorDocument& d) {
        shapeAt(d, 500)->setZValue(250.5);
    });
    QTest::newRow("two swapped in z") << Edit([](VectorDocument& d) {
        VectorShape* low = shapeAt(d, 100);
        VectorShape* high = shapeAt(d, 400);
        // Saved before the first write, which would otherwise leave both shapes with the same z.
        const double z = low->zValue();
        low->setZValue(high->zValue());
        high->setZValue(z);
    });
    QTest::newRow("shape removed in the middle") << Edit([](VectorDocument& d) {
        d.removeShape(shapeAt(d, 300));
    });
    QTest::newRow("shape added on top") << Edit([](VectorDocument& d) { addRect(d, 7); });
    QTest::newRow("shape added at the bottom") << Edit([](VectorDocument& d) {
        PathShape* shape = BasicShape::ellipse(QRectF(0, 0, 9, 9));
        d.addShape(shape);
        shape->setZValue(-1);
    });
    // Leaves no path behind, so the follow-up edit of the test goes through the branch of topPath
    // that adds a rectangle.
    QTest::newRow("every shape removed") << Edit([](VectorDocument& d) { d.clearShapes(); });
    QTest::newRow("artboard and reference") << Edit([](VectorDocument& d) {
        d.setArtboardSize(QSizeF(640, 480));
        d.setReferenceOpacity(0.2);
        d.setReferenceVisible(true);
    });
}

void TestUndoStack::push_edit_recordsDrawingAndRestoresBoth()
{
    QFETCH(Edit, edit);

    // Given a large drawing as the only entry.
    VectorDocument document;
    // Filled before the stack is made, so the whole drawing is the first entry and undo has to
    // return to it.
    fillLargeDrawing(document);
    UndoStack stack(&document, 100);
    const QJsonObject before = document.toJson();
    QSignalSpy changed(&stack, &UndoStack::changed);

    // When the edit is recorded.
    edit(document);
    const QJsonObject after = document.toJson();
    // Guards the premise: an edit without effect would make the comparisons below pass or fail for
    // the wrong reason.
    QVERIFY(after != before);
    stack.push();

    // Then both states come back whole.
    QCOMPARE(stack.count(), 2);
    QCOMPARE(changed.count(), 1);
    stack.undo();
    QCOMPARE(document.toJson(), before);
    stack.redo();
    QCOMPARE(document.toJson(), after);

    // And an edit of the restored drawing, written straight into a path, is recorded on top.
    stack.push();
    // The push after redo added nothing: a restored drawing must compare equal to the entry it
    // came from.
    QCOMPARE(stack.count(), 2);
    // The path is looked up again in the restored drawing; a pointer taken before undo or redo may
    // no longer belong to it.
    topPath(document)->anchors[0].pos += QPointF(0.5, 0.5);
    const QJsonObject further = document.toJson();
    stack.push();
    QCOMPARE(stack.count(), 3);
    stack.undo();
    QCOMPARE(document.toJson(), after);
    stack.redo();
    QCOMPARE(document.toJson(), further);
}

void TestUndoStack::push_drawingUnchanged_recordsNothing_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::newRow("anchors written with their own values") << Edit([](VectorDocument& d) {
        PathShape* path = pathAt(d, 300);
        path->anchors[0] = path->anchors.at(0);
        path->invalidateGeometry();
    });
    QTest::newRow("every style set again") << Edit([](VectorDocument& d) {
        for (VectorShape* shape : d.shapes())
            shape->setStyle(shape->style());
    });
    // 0.25 is an exact binary fraction, so adding and subtracting it leaves no rounding residue
    // that would count as a change.
    QTest::newRow("moved and moved back") << Edit([](VectorDocument& d) {
        moveBy(shapeAt(d, 400), 0.25);
        moveBy(shapeAt(d, 400), -0.25);
    });
    // Raising the shape at 200 swaps it with its neighbour, so it is found at 201 afterwards and
    // lowered from there.
    QTest::newRow("raised and lowered back") << Edit([](VectorDocument& d) {
        d.raiseOne({shapeAt(d, 200)});
        d.lowerOne({shapeAt(d, 201)});
    });
    QTest::newRow("drawing reloaded from its own JSON") << Edit([](VectorDocument& d) {
        d.loadFromJson(d.toJson());
    });
}

void TestUndoStack::push_drawingUnchanged_recordsNothing()
{
    QFETCH(Edit, edit);

    // Given an edit recorded after the reset.
    VectorDocument document;
    fillLargeDrawing(document);
    const QJsonObject original = document.toJson();
    UndoStack stack(&document, 100);
    // A real edit first, so that there are two entries which a mistaken push could add to or
    // overwrite.
    moveBy(shapeAt(document, 350), 3);
    stack.push();
    const QJsonObject recorded = document.toJson();
    QSignalSpy changed(&stack, &UndoStack::changed);

    // When the drawing is touched without changing.
    edit(document);
    // Confirms that the edit left the JSON as it was; only then must push record nothing.
    QCOMPARE(document.toJson(), recorded);
    stack.push();

    // Then no step is added and both recorded states stay.
    QCOMPARE(stack.count(), 2);
    QCOMPARE(stack.index(), 1);
    QCOMPARE(changed.count(), 0);
    stack.undo();
    QCOMPARE(document.toJson(), original);
    stack.redo();
    QCOMPARE(document.toJson(), recorded);
}

void TestUndoStack::undoRedo_longBranchingHistory_restoresEveryState()
{
    // Given 60 edits of every kind, with undos between them.
    VectorDocument document;
    fillLargeDrawing(document);
    UndoStack stack(&document, 100);
    // A plain model of the history: full states in a list, with index marking the current one. The
    // stack must agree with it after each step. At most 61 states arise, under the capacity of
    // 100, so none is dropped.
    QList<QJsonObject> expected = {document.toJson()};
    int index = 0;
    for (int step = 1; step <= 60; ++step) {
        // Taken anew in each step because shapes come and go. The remainder by n keeps the chosen
        // position in range, and the different factors spread the edits over the drawing.
        const int n = int(document.shapes().size());
        switch (step % 6) {
        case 0: moveBy(shapeAt(document, step * 37 % n), step); break;
        case 1: topPath(document)->anchors[0].pos += QPointF(step, 0); break;
        case 2: shapeAt(document, step * 11 % n)->groupId = step; break;
        case 3: document.removeShape(shapeAt(document, step * 53 % n)); break;
        case 4: addRect(document, step); break;
        case 5: shapeAt(document, step * 29 % n)->setZValue(step * 7.5); break;
        }
        stack.push();
        // Drops what could still be redone, as push does. After step 7 the model has 8 states and
        // index 7; two undos leave index 5, and step 8 erases entries 6 and 7 before it appends
        // its own. With no undo before, the range is empty.
        expected.erase(expected.begin() + index + 1, expected.end());
        expected.append(document.toJson());
        index = int(expected.size()) - 1;
        QCOMPARE(stack.count(), int(expected.size()));
        if (step % 7 == 0) { // two steps back, as the user does before editing on
            for (int k = 0; k < 2; ++k) {
                stack.undo();
                --index;
                QCOMPARE(document.toJson(), expected.at(index));
            }
        }
    }
    // Of the 60 recorded steps, 16 were undone and then replaced, two at each of the 8 multiples
    // of 7. That leaves 45 states and index 44.
    QCOMPARE(stack.index(), index);

    // Then undo and redo walk through exactly the recorded states.
    while (stack.canUndo()) {
        // Goes down to entry 0, after which the redo loop climbs back to the newest, so each
        // remaining state is reached from above and, apart from the newest, also compared on the
        // way down.
        stack.undo();
        QCOMPARE(document.toJson(), expected.at(stack.index()));
    }
    while (stack.canRedo()) {
        stack.redo();
        QCOMPARE(document.toJson(), expected.at(stack.index()));
    }
}

// Passes on the value of qExec, which differs from 0 when a test failed.
int runUndoStackTests(int argc, char** argv)
{
    TestUndoStack test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_undostack.moc"
