/*
 * Runs the window's edit commands and checks their effect on the document together with the undo
 * history and the dirty flag. Fixture shapes go in without a recorded step, so the tests that
 * count steps call push or reset first to make them the starting state; reset leaves a count of 1.
 * Commands such as grouping, aligning and deleting record a step at once. Style edits instead
 * start undoMergeTimer and are recorded when its pause ends, or together with whatever step comes
 * first.
 */
#include "windowfixture.h"

#include "testsupport/mouseinput.h"
#include "testsupport/testselect.h"

#include "fendra/editor/selectiontool.h"
#include "fendra/editor/stylepanel.h"
#include "fendra/editor/vectorcanvas.h"

#include "fendra/document/pathshape.h"
#include "fendra/document/textshape.h"
#include "fendra/document/undostack.h"
#include "fendra/document/vectordocument.h"

#include <QAction>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

namespace {

// The outline's box in scene coordinates, without the stroke width. mapRect returns an upright box
// of positive size, so a mirrored shape can be compared like any other.
QRectF sceneBounds(const VectorShape* shape)
{
    return shape->sceneTransform().mapRect(shape->outlinePath().boundingRect());
}

// Picks the slider by the title of its group, which is user-visible text: renaming the group makes
// this return null, and the caller checks for that.
QSlider* objectOpacitySlider(StylePanel* panel)
{
    for (QGroupBox* group : panel->findChildren<QGroupBox*>()) {
        if (group->title() == QLatin1String("Opacidad del objeto"))
            return group->findChild<QSlider*>();
    }
    return nullptr;
}

bool textControlsShown(StylePanel* panel)
{
    for (QGroupBox* group : panel->findChildren<QGroupBox*>()) {
        // isVisibleTo asks whether the group would show if the panel did, so the answer does not
        // depend on the panel itself being on screen.
        if (group->title() == QLatin1String("Texto"))
            return group->isVisibleTo(panel);
    }
    // A group that is not found counts as hidden, so a check that the controls are hidden means
    // something only beside one that finds them shown.
    return false;
}

// Unscoped, so a value converts to the int that the data table stores without registering a
// metatype.
enum Command { AlignLeft, AlignCenter, AlignRight, AlignTop, AlignMiddle, AlignBottom, FlipH, FlipV };

// Turns a table value into the window's call. A number outside the enum does nothing.
void run(MainWindow& w, int command)
{
    switch (command) {
    case AlignLeft: w.alignSelectionH(HorizontalAlign::Left); break;
    case AlignCenter: w.alignSelectionH(HorizontalAlign::Center); break;
    case AlignRight: w.alignSelectionH(HorizontalAlign::Right); break;
    case AlignTop: w.alignSelectionV(VerticalAlign::Top); break;
    case AlignMiddle: w.alignSelectionV(VerticalAlign::Middle); break;
    case AlignBottom: w.alignSelectionV(VerticalAlign::Bottom); break;
    case FlipH: w.flipSelection(FlipAxis::Horizontal); break;
    case FlipV: w.flipSelection(FlipAxis::Vertical); break;
    }
}

} // namespace

class TestEditCommands : public QObject
{
    Q_OBJECT

private slots:
    void opacityBurst_becomesOneStepAfterThePause();
    void styleEditThenStroke_isOneStep();
    void undoRightAfterStyleEdit_keepsTheEditForRedo();
    void loadingThePanel_changesNothing();
    void group_twiceTakesNextIds_singleDoesNothing();
    void ungroup_ofUngroupedRecordsNothing();
    void alignAndMirror_moveOutlineBounds_data();
    void alignAndMirror_moveOutlineBounds();
    void zOrder_fromTheMenu();
    void delete_inAnchorEditingRemovesOnlyTheAnchor();
    void delete_removesTheSelectionInOneStep();
    void undo_duringAnchorEditingReleasesThePath();
    void selection_textAloneShowsTextControls();
};

void TestEditCommands::opacityBurst_becomesOneStepAfterThePause()
{
    WindowFixture f;
    PathShape* shape = f.addRectangle(QRectF(100, 100, 200, 100));
    // Records the rectangle first, so that the step counted below can come only from the slider.
    f.window->undoStack->push();
    f.select({shape});
    QSlider* opacity = objectOpacitySlider(f.window->stylePanel);
    QVERIFY(opacity);
    const int before = f.window->undoStack->count();
    QTimer* pause = f.window->undoMergeTimer;
    QCOMPARE(pause->interval(), 400);

    // When the slider passes 30 values, each within the pause of the last. The pause is
    // stretched meanwhile, so that no slow machine outlasts it between two values, and
    // made precise, so that its remaining time tells when it last started.
    const Qt::TimerType type = pause->timerType();
    // Done before the first value, since these settings must already apply when an edit starts the
    // pause.
    pause->setTimerType(Qt::PreciseTimer);
    pause->setInterval(60000);
    QElapsedTimer sinceLast;
    for (int i = 0; i < 30; ++i) {
        sinceLast.start();
        // Runs from 99 down to 70, which is the opacity expected at the end: the single step must
        // hold the last value, not the first.
        opacity->setValue(99 - i);
        if (i == 0)
            QCOMPARE(f.window->windowTitle(), QStringLiteral("Sin título* — Fendra"));
        QTest::qWait(10); // a pupil's pace between two values
        QCOMPARE(f.window->undoStack->count(), before);
    }
    // Each value started the pause again: it runs from the last one, not the first.
    QVERIFY(pause->isActive());
    // The last value was set about 10 ms ago, so roughly 59990 ms remain. Had the pause kept
    // running from the first value, some 300 ms would be gone and about 59700 left. The 2 ms allow
    // for rounding.
    QVERIFY2(pause->remainingTime() >= 60000 - sinceLast.elapsed() - 2,
             qPrintable(QString::number(pause->remainingTime())));

    // Then one step is pushed once the 400 ms pause is over
    QElapsedTimer sincePause;
    // Started before the interval is set, so the measured time can't come out shorter than the
    // real pause.
    sincePause.start();
    pause->setTimerType(type);
    pause->setInterval(400); // starts the running pause again, at its own length
    QTRY_COMPARE_WITH_TIMEOUT(f.window->undoStack->count(), before + 1, 30000);
    // A coarse Qt timer may fire 5% early, which is 20 ms of 400.
    QVERIFY(sincePause.elapsed() >= 380);
    QCOMPARE(shape->style().opacity, 70.0f);
    // and no other: the pause is over and nothing starts it again.
    QVERIFY(!pause->isActive());
    QCoreApplication::processEvents();
    QCOMPARE(f.window->undoStack->count(), before + 1);
}

// A pending style edit is not recorded apart when another step arrives within the pause: the
// stroke's step already contains the new fill. The timer must stop then, or it would add a second
// step for the same state.
void TestEditCommands::styleEditThenStroke_isOneStep()
{
    WindowFixture f;
    PathShape* shape = f.addRectangle(QRectF(100, 100, 200, 100));
    f.window->undoStack->push();
    f.select({shape});
    const QColor oldFill = shape->style().fillColor;
    const int before = f.window->undoStack->count();

    // A style edit, then at once a pencil stroke on the canvas
    f.window->stylePanel->setFillColor(QColor(10, 200, 30));
    f.window->canvas->setActiveTool(Tool::Pencil);
    QWidget* viewport = f.window->canvas->viewport();
    testsupport::drag(viewport, f.window->canvas->mapFromScene(QPointF(400, 300)),
                      f.window->canvas->mapFromScene(QPointF(500, 380)), Qt::LeftButton,
                      Qt::NoModifier, 8);

    QCOMPARE(f.window->undoStack->count(), before + 1);
    QVERIFY(!f.window->undoMergeTimer->isActive());
    QCOMPARE(f.window->document->shapes().size(), 2);

    // Undo takes both back at once
    f.window->undo();
    QCOMPARE(f.window->document->shapes().size(), 1);
    // Read from the document again, because undo rebuilds the shapes and the old pointer no longer
    // counts.
    QCOMPARE(f.window->document->shapes().first()->style().fillColor, oldFill);
}

// The last recorded state has two shapes and the old fill, while the new fill is still waiting for
// its pause. Undo has to count that waiting edit as a step. Stepping back from the recorded state
// alone would return to one shape and lose the colour for good.
void TestEditCommands::undoRightAfterStyleEdit_keepsTheEditForRedo()
{
    WindowFixture f;
    f.addRectangle(QRectF(100, 100, 200, 100));
    f.window->undoStack->push();
    f.addRectangle(QRectF(400, 100, 100, 100));
    f.window->undoStack->push();
    PathShape* second = static_cast<PathShape*>(f.window->document->shapes().last());
    f.select({second});

    // When a style edit is undone before its 400 ms have passed
    f.window->stylePanel->setFillColor(QColor(250, 0, 0));
    // Confirms that the edit is still unrecorded; otherwise the test would exercise an ordinary
    // undo.
    QVERIFY(f.window->undoMergeTimer->isActive());
    f.window->undoAction->trigger();

    // Then only the edit goes: both shapes stay, and redo brings the colour back
    QCOMPARE(f.window->document->shapes().size(), 2);
    QVERIFY(f.window->document->shapes().last()->style().fillColor != QColor(250, 0, 0));
    QVERIFY(f.window->redoAction->isEnabled());
    f.window->redoAction->trigger();
    QCOMPARE(f.window->document->shapes().last()->style().fillColor, QColor(250, 0, 0));
    // Once the pause is over, the edit is a step of its own and nothing is left to redo
    QTRY_VERIFY_WITH_TIMEOUT(!f.window->redoAction->isEnabled(), 30000);
    QVERIFY(f.window->dirty);
}

// Selecting a shape copies its style into the panel's controls. If that loading counted as a
// user's edit, the style of one shape would be written onto the next and an undo step would
// follow.
void TestEditCommands::loadingThePanel_changesNothing()
{
    WindowFixture f;
    PathShape* a = f.addRectangle(QRectF(10, 10, 50, 50));
    PathShape* b = f.addRectangle(QRectF(100, 10, 50, 50));
    // Differs from the defaults in three values, so a style leaking between the shapes is noticed.
    ShapeStyle other;
    other.fillColor = QColor(1, 2, 3);
    other.strokeWidth = 9.0f;
    other.opacity = 40.0f;
    b->setStyle(other);
    // Follows the direct style change, so that any later step or dirty flag comes from selecting
    // alone.
    f.window->undoStack->reset();

    f.select({b});
    f.select({a});
    f.select({a, b});

    QCOMPARE(b->style().strokeWidth, 9.0f);
    QCOMPARE(a->style().strokeWidth, ShapeStyle().strokeWidth);
    // With both selected the panel shows the width of a, the lower shape, and not the 9 of b.
    QCOMPARE(f.window->stylePanel->style().strokeWidth, ShapeStyle().strokeWidth);
    QVERIFY(!f.window->undoMergeTimer->isActive());
    QCOMPARE(f.window->undoStack->count(), 1);
    QVERIFY(!f.window->dirty);
}

void TestEditCommands::group_twiceTakesNextIds_singleDoesNothing()
{
    WindowFixture f;
    VectorDocument* doc = f.window->document;
    PathShape* a = f.addRectangle(QRectF(10, 10, 50, 50));
    PathShape* b = f.addRectangle(QRectF(100, 10, 50, 50));
    PathShape* c = f.addRectangle(QRectF(200, 10, 50, 50));
    // Ids continue from this counter: the groups below get 5 and then 6.
    doc->setLastGroupId(4);
    f.window->undoStack->reset();

    f.select({a});
    // One shape makes no group: no id is used up and no step is recorded.
    f.window->groupSelection();
    QCOMPARE(a->groupId, 0);
    QCOMPARE(f.window->undoStack->count(), 1);
    QVERIFY(!f.window->dirty);

    f.select({a, b, c});
    f.action(QStringLiteral("A&grupar"))->trigger();
    QCOMPARE(a->groupId, 5);
    QCOMPARE(c->groupId, 5);
    // Grouping the same three again is a new group with a fresh id, not a no-op.
    f.action(QStringLiteral("A&grupar"))->trigger();
    QCOMPARE(a->groupId, 6);
    QCOMPARE(b->groupId, 6);
    QCOMPARE(doc->lastGroupId(), 6);
    // The starting state plus two groupings; the refused one left no trace.
    QCOMPARE(f.window->undoStack->count(), 3);
    QVERIFY(f.window->dirty);
}

void TestEditCommands::ungroup_ofUngroupedRecordsNothing()
{
    WindowFixture f;
    PathShape* a = f.addRectangle(QRectF(10, 10, 50, 50));
    PathShape* b = f.addRectangle(QRectF(100, 10, 50, 50));
    PathShape* c = f.addRectangle(QRectF(200, 10, 50, 50));
    // Grouped but left out of the first selection, so a grouped shape elsewhere must not make the
    // command record anything.
    c->groupId = 3;
    f.window->document->setLastGroupId(3);
    f.window->undoStack->reset();
    f.select({a, b});

    f.action(QStringLiteral("Desagr&upar"))->trigger();
    QCOMPARE(f.window->undoStack->count(), 1);
    QVERIFY(!f.window->dirty);

    // One grouped member is enough for the command to act and record.
    f.select({a, c});
    f.window->ungroupSelection();
    QCOMPARE(c->groupId, 0);
    QCOMPARE(f.window->undoStack->count(), 2);
    // The counter does not go back when a group is dissolved, so the next group would get 4 and
    // not reuse 3.
    QCOMPARE(f.window->document->lastGroupId(), 3);
}

// A single shape aligns to the 800 by 600 artboard: centred, x is (800 - 200) / 2 = 300; at the
// bottom, y is 600 - 100 = 500. Several shapes align to, or mirror within, the box around them
// all.
void TestEditCommands::alignAndMirror_moveOutlineBounds_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QList<QRectF>>("shapes");
    QTest::addColumn<QList<QRectF>>("after");
    const QRectF one(100, 150, 200, 100);
    QTest::newRow("single left to the artboard") << int(AlignLeft) << QList<QRectF>{one}
                                                 << QList<QRectF>{QRectF(0, 150, 200, 100)};
    QTest::newRow("single centre") << int(AlignCenter) << QList<QRectF>{one}
                                   << QList<QRectF>{QRectF(300, 150, 200, 100)};
    QTest::newRow("single right") << int(AlignRight) << QList<QRectF>{one}
                                  << QList<QRectF>{QRectF(600, 150, 200, 100)};
    QTest::newRow("single top") << int(AlignTop) << QList<QRectF>{one}
                                << QList<QRectF>{QRectF(100, 0, 200, 100)};
    QTest::newRow("single middle") << int(AlignMiddle) << QList<QRectF>{one}
                                   << QList<QRectF>{QRectF(100, 250, 200, 100)};
    QTest::newRow("single bottom") << int(AlignBottom) << QList<QRectF>{one}
                                   << QList<QRectF>{QRectF(100, 500, 200, 100)};
    // Their common box spans x 100 to 400 and y 100 to 250. Aligned right, the first moves to 400
    // - 50 = 350. Mirrored about x = 250, the first covers 350 to 400 and the second 100 to 200.
    // Mirrored about y = 175, the two swap rows.
    const QList<QRectF> two{QRectF(100, 100, 50, 50), QRectF(300, 200, 100, 50)};
    QTest::newRow("two right to the union")
        << int(AlignRight) << two << QList<QRectF>{QRectF(350, 100, 50, 50), QRectF(300, 200, 100, 50)};
    QTest::newRow("two top to the union")
        << int(AlignTop) << two << QList<QRectF>{QRectF(100, 100, 50, 50), QRectF(300, 100, 100, 50)};
    QTest::newRow("two mirrored horizontally swap places")
        << int(FlipH) << two << QList<QRectF>{QRectF(350, 100, 50, 50), QRectF(100, 200, 100, 50)};
    QTest::newRow("two mirrored vertically")
        << int(FlipV) << two << QList<QRectF>{QRectF(100, 200, 50, 50), QRectF(300, 100, 100, 50)};
}

void TestEditCommands::alignAndMirror_moveOutlineBounds()
{
    QFETCH(int, command);
    QFETCH(QList<QRectF>, shapes);
    QFETCH(QList<QRectF>, after);
    WindowFixture f;
    QList<VectorShape*> added;
    for (const QRectF& r : shapes) {
        PathShape* shape = f.addRectangle(r);
        ShapeStyle thick;
        thick.strokeWidth = 20.0f; // the stroke does not count
        shape->setStyle(thick);
        added.append(shape);
    }
    // Taken after the shapes and their strokes are in place, so the command alone accounts for the
    // second step.
    f.window->undoStack->reset();
    f.select(added);

    run(*f.window, command);

    for (int i = 0; i < added.size(); ++i) {
        const QRectF b = sceneBounds(added[i]);
        // The tolerance absorbs rounding from the transforms; an exact comparison of doubles could
        // fail on a correct result.
        QVERIFY2(qAbs(b.x() - after[i].x()) < 1e-6 && qAbs(b.y() - after[i].y()) < 1e-6
                     && qAbs(b.width() - after[i].width()) < 1e-6,
                 qPrintable(QStringLiteral("shape %1 at %2,%3").arg(i).arg(b.x()).arg(b.y())));
        // The move goes into the shape's transform, and its item position stays at the origin.
        QCOMPARE(added[i]->pos(), QPointF());
    }
    // A mirrored rectangle looks like a moved one, so the negative horizontal scale is what tells
    // them apart.
    if (command == FlipH)
        QVERIFY(added[0]->transform().m11() < 0);
    QCOMPARE(f.window->undoStack->count(), 2);
    QVERIFY(f.window->dirty);
}

void TestEditCommands::zOrder_fromTheMenu()
{
    WindowFixture f;
    PathShape* a = f.addRectangle(QRectF(10, 10, 50, 50));
    PathShape* b = f.addRectangle(QRectF(20, 20, 50, 50));
    PathShape* c = f.addRectangle(QRectF(30, 30, 50, 50));
    f.window->undoStack->reset();

    f.select({a});
    f.action(QStringLiteral("Traer al &frente"))->trigger();
    // The list runs from back to front, so the last shape is the one on top.
    QCOMPARE(f.window->document->shapes(), (QList<VectorShape*>{b, c, a}));
    f.action(QStringLiteral("Un paso a&trás"))->trigger();
    QCOMPARE(f.window->document->shapes(), (QList<VectorShape*>{b, a, c}));
    f.select({c});
    f.action(QStringLiteral("Enviar al f&ondo"))->trigger();
    QCOMPARE(f.window->document->shapes(), (QList<VectorShape*>{c, b, a}));
    f.action(QStringLiteral("Un paso &adelante"))->trigger();
    QCOMPARE(f.window->document->shapes(), (QList<VectorShape*>{b, c, a}));
    // The z value follows the place in the list, counted from 1: a is third of three.
    QCOMPARE(a->zValue(), 3.0);
    // The starting state and four reorderings, one step each.
    QCOMPARE(f.window->undoStack->count(), 5);

    // With nothing selected the command leaves the history alone.
    f.select({});
    f.action(QStringLiteral("Traer al &frente"))->trigger();
    QCOMPARE(f.window->undoStack->count(), 5);
}

// While a path's anchors are being edited, the same delete command acts on the active anchor
// instead of the shape.
void TestEditCommands::delete_inAnchorEditingRemovesOnlyTheAnchor()
{
    WindowFixture f;
    PathShape* path = f.addRectangle(QRectF(200, 200, 200, 100));
    f.window->undoStack->reset();
    VectorCanvas* canvas = f.window->canvas;
    canvas->setActiveTool(Tool::Select);
    const int anchors = int(path->anchors.size());

    // Given the path's anchors under edit, with its first anchor active
    testsupport::doubleClick(canvas->viewport(), canvas->mapFromScene(QPointF(300, 250)));
    SelectionTool* tool = canvas->selectionTool();
    QCOMPARE(tool->editPath, path);
    // The anchor's own coordinates serve as scene coordinates here, which holds because the
    // rectangle has not been moved or transformed.
    testsupport::click(canvas->viewport(), canvas->mapFromScene(path->anchors.first().pos));
    // Without an active anchor, the command below would not be testing anchor removal.
    QVERIFY(tool->activeAnchor >= 0);

    // When the delete command runs, only the anchor goes
    f.action(QStringLiteral("&Eliminar"))->trigger();
    QCOMPARE(f.window->document->shapes().size(), 1);
    QCOMPARE(int(path->anchors.size()), anchors - 1);
    QCOMPARE(f.window->undoStack->count(), 2);

    // Never below two anchors
    for (int i = 0; i < 5; ++i) {
        // Set by hand before every call, so each round has an anchor to aim at however the last
        // deletion left the selection. The rounds outnumber the anchors that can go.
        tool->activeAnchor = 0;
        f.window->deleteSelection();
    }
    QCOMPARE(int(path->anchors.size()), 2);
    // At the minimum, deleting does not fall back to removing the whole path.
    QCOMPARE(f.window->document->shapes().size(), 1);
}

void TestEditCommands::delete_removesTheSelectionInOneStep()
{
    WindowFixture f;
    PathShape* a = f.addRectangle(QRectF(10, 10, 50, 50));
    PathShape* b = f.addRectangle(QRectF(100, 10, 50, 50));
    f.addRectangle(QRectF(200, 10, 50, 50));
    f.window->undoStack->reset();

    f.select({});
    // An empty selection must not record a step that changes nothing.
    f.window->deleteSelection();
    QCOMPARE(f.window->undoStack->count(), 1);

    f.select({a, b});
    f.window->deleteSelection();
    QCOMPARE(f.window->document->shapes().size(), 1);
    // Two shapes gone, one step added: a single undo brings both back.
    QCOMPARE(f.window->undoStack->count(), 2);
    QCOMPARE(f.window->shapeCountLabel->text(), QStringLiteral("Formas: 1"));
    f.window->undo();
    QCOMPARE(f.window->document->shapes().size(), 3);
    QCOMPARE(f.window->shapeCountLabel->text(), QStringLiteral("Formas: 3"));
}

void TestEditCommands::undo_duringAnchorEditingReleasesThePath()
{
    WindowFixture f;
    PathShape* path = f.addRectangle(QRectF(200, 200, 200, 100));
    // Only the first path is in the starting state. The second shape gets its own step, which is
    // the one undone while the first path is under edit.
    f.window->undoStack->reset();
    f.addRectangle(QRectF(500, 400, 50, 50));
    f.window->undoStack->push();
    VectorCanvas* canvas = f.window->canvas;
    testsupport::doubleClick(canvas->viewport(), canvas->mapFromScene(QPointF(300, 250)));
    QCOMPARE(canvas->selectionTool()->editPath, path);

    // The restore destroys the edited path; nothing may point at it afterwards
    f.window->undoButton->click();
    QVERIFY(!canvas->selectionTool()->isEditingAnchors());
    // Paints at once instead of waiting for the event loop, so an anchor overlay still using the
    // destroyed path would fail here.
    canvas->viewport()->repaint();
    QCOMPARE(f.window->document->shapes().size(), 1);
    // A point on the top edge of the rebuilt rectangle: the tool must work with the new object.
    // The redo that follows replaces the shapes once more.
    testsupport::click(canvas->viewport(), canvas->mapFromScene(QPointF(300, 200)));
    f.window->redoButton->click();
    canvas->viewport()->repaint();
    QCOMPARE(f.window->document->shapes().size(), 2);
}

// The text controls show for a text shape alone, loaded with its values. A mixed selection hides
// them and takes the style from the lower shape.
void TestEditCommands::selection_textAloneShowsTextControls()
{
    WindowFixture f;
    PathShape* rect = f.addRectangle(QRectF(10, 10, 50, 50));
    ShapeStyle lower;
    lower.strokeWidth = 7.0f;
    rect->setStyle(lower);
    TextShape* text = f.addText(QPointF(200, 200), QStringLiteral("Hola"));
    // Size and alignment are set before selecting, because selecting is what loads them into the
    // panel.
    text->setPointSize(31);
    text->setAlignment(Qt::AlignRight);
    StylePanel* panel = f.window->stylePanel;

    f.select({text});
    QVERIFY(textControlsShown(panel));
    QSignalSpy textEdits(panel, &StylePanel::textPropertiesChanged);
    // Makes the panel send what its controls hold, which reveals what the selection loaded. The
    // spy is attached after the selection, so this is the one emission counted.
    panel->emitTextChanged();
    QCOMPARE(textEdits.size(), 1);
    QCOMPARE(textEdits.at(0).at(0).toString(), text->fontFamily());
    QCOMPARE(textEdits.at(0).at(1).toDouble(), 31.0);
    // Compared as the flags type Qt::Alignment, which is what the signal carries, and not as the
    // bare enum value.
    QCOMPARE(textEdits.at(0).at(2).value<Qt::Alignment>(), Qt::Alignment(Qt::AlignRight));

    f.select({rect, text});
    QVERIFY(!textControlsShown(panel));
    // The rectangle's 7, since it lies below the text.
    QCOMPARE(panel->style().strokeWidth, 7.0f);

    // A text edit reaches only the text shape
    f.window->onTextPropertiesChanged(text->fontFamily(), 12.0, Qt::AlignHCenter);
    QCOMPARE(text->pointSize(), 12.0);
    // Text edits wait for the same pause as style edits before becoming a step.
    QVERIFY(f.window->undoMergeTimer->isActive());
}

// Hands the arguments on to the shared test runner and returns its result; the suite outlives the
// run because it is a local of this function.
int runEditCommandTests(int argc, char** argv)
{
    TestEditCommands suite;
    return testsupport::execOwnTests(&suite, argc, argv);
}

#include "tst_editcommands.moc"
