/*
 * Drives an UndoStack over a real VectorDocument and checks both after each step. The tests edit
 * the document first and push afterwards, then compare the drawing that undo and redo bring back.
 * States are told apart by the x given to each added rectangle, so "1 3" stands for two rectangles
 * at x 1 and x 3. Each test builds its own document and stack, so the tests can run in any order.
 */
#include "fendra/document/basicshape.h"
#include "fendra/document/pathshape.h"
#include "fendra/document/undostack.h"
#include "fendra/document/vectordocument.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {

// The x of each shape's first anchor, bottom to top: enough to tell states apart.
QString shapesOf(const VectorDocument& document)
{
    QStringList xs;
    // The cast is unchecked, so this helper fits only drawings made of PathShapes that have at
    // least one anchor; first() on an empty list is invalid.
    for (VectorShape* shape : document.shapes())
        xs.append(QString::number(static_cast<PathShape*>(shape)->anchors.first().pos.x()));
    return xs.join(' ');
}

void addRect(VectorDocument& document, double x)
{
    document.addShape(BasicShape::rectangle(QRectF(x, 0, 10, 10)));
}

} // namespace

class TestUndoStack : public QObject
{
    Q_OBJECT

private slots:
    void undoRedo_editSequence_followsHistory();
    void push_unchangedDocument_recordsNothing();
    void push_beyondCapacity_dropsOldest();
    void undo_keepsReferenceImageAndRestoresSettings();
    void snapshot_isCompactDrawingJson();
};

void TestUndoStack::undoRedo_editSequence_followsHistory()
{
    VectorDocument document;
    UndoStack stack(&document, 100);
    QSignalSpy changed(&stack, &UndoStack::changed);
    // The constructor's reset has already stored the blank document. It also emitted changed
    // before the spy existed, so that signal is not in the counts below.
    QCOMPARE(stack.count(), 1);
    QCOMPARE(stack.index(), 0);
    QVERIFY(!stack.canUndo());
    QVERIFY(!stack.canRedo());

    addRect(document, 1);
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
    // Two pushes and two undos that moved make 4; the third undo returned before emitting.
    QCOMPARE(changed.count(), 4);

    stack.redo();
    QCOMPARE(shapesOf(document), QStringLiteral("1"));
    QCOMPARE(changed.count(), 5);

    // A new edit after undo drops the redo entry.
    addRect(document, 3);
    // The index is 1 here, so push cuts the list to the blank drawing and "1", then appends "1 3":
    // three entries again, not four.
    stack.push();
    QCOMPARE(stack.count(), 3);
    QVERIFY(!stack.canRedo());
    // With nothing ahead, redo must leave the drawing as it is.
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
    QSignalSpy changed(&stack, &UndoStack::changed);
    stack.push();
    // A new reference image alone is no step either.
    document.setReferenceImage(QImage(2, 2, QImage::Format_ARGB32));
    // The snapshot JSON carries no image, so its bytes equal the last ones and push returns early.
    stack.push();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(stack.count(), 2);
}

void TestUndoStack::push_beyondCapacity_dropsOldest()
{
    VectorDocument document;
    UndoStack stack(&document, 3);
    // The blank drawing and five pushes make six states. Capacity 3 drops the blank one, "1" and
    // "1 2", so "1 2 3" becomes the oldest that undo can reach.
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
    addRect(document, 6);
    tiny.push();
    // Capacity 0 is raised to 1, so push appends the new state and then removes the old one.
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
    // One restore emits the signal several times, from setArtboardSize, loadFromJson and
    // restoreSnapshot, so the exact number is left open.
    QVERIFY(changed.count() >= 1);

    // Bytes that do not parse give the blank drawing, still with the image.
    document.restoreSnapshot("not json");
    // An empty JSON object makes loadFromJson use its fallback size and add no shapes.
    QCOMPARE(document.artboardSize(), QSizeF(800, 600));
    QVERIFY(document.shapes().isEmpty());
    QCOMPARE(document.referenceImage(), image);
}

void TestUndoStack::snapshot_isCompactDrawingJson()
{
    VectorDocument document;
    addRect(document, 1);
    const QByteArray bytes = document.snapshot();
    QCOMPARE(bytes, QJsonDocument(document.toJson()).toJson(QJsonDocument::Compact));
    QVERIFY(!bytes.contains('\n'));
}

// Returns the result of qExec, which is 0 when the tests pass.
int runUndoStackTests(int argc, char** argv)
{
    TestUndoStack test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_undostack.moc"
