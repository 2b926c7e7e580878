// Shapes keep their outline, hit area, shadow and on-screen picture between paints. These
// tests check that a view shows what a fresh paint shows, and that no edit leaves any of
// them stale.
#include "drawingfixtures.h"

#include "testsupport/imagecompare.h"

#include "fendra/document/basicshape.h"
#include "fendra/document/pathshape.h"
#include "fendra/document/shapeviewport.h"
#include "fendra/document/textshape.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr int kTolerance = 3; // per channel, for the layer's extra premultiplied rounding
// The view, the widget and the directly painted image all use this size, so their pictures can be
// compared pixel by pixel.
const QSize kViewSize(320, 240);

using Edit = std::function<void(VectorShape*)>;
using Factory = std::function<VectorShape*()>;

// Sets a solid colour as well as gradient stops, so a test can switch the fill by changing
// fillMode alone. The stroke is partly transparent, so the fill beneath its inner half shows
// through and a wrong blending order becomes visible.
ShapeStyle styled(int fillMode, float strokeWidth, bool shadow = false)
{
    ShapeStyle style;
    style.fillMode = fillMode;
    style.fillColor = QColor(40, 160, 220);
    style.gradientStops = {{0.0f, QColor(250, 250, 250)}, {1.0f, QColor(200, 30, 60)}};
    style.strokeColor = QColor(30, 30, 30, 200);
    style.strokeWidth = strokeWidth;
    style.shadow.enabled = shadow;
    style.shadow.blurRadius = 5;
    return style;
}

// QTransform applies the last call first, so the centre goes to the origin, the turn happens
// there, and the centre goes back to its place.
QTransform around(QPointF centre, double degrees)
{
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.rotate(degrees);
    t.translate(-centre.x(), -centre.y());
    return t;
}

// A view as the canvas sets it up, over a scene of its own.
struct View
{
    QGraphicsScene scene;
    QGraphicsView view;
    ShapeViewport* viewport = new ShapeViewport; // the view's

    View()
    {
        scene.setSceneRect(-400, -400, 1200, 1200);
        view.setViewport(viewport);
        view.setScene(&scene);
        view.setRenderHint(QPainter::Antialiasing);
        view.setFrameShape(QFrame::NoFrame);
        view.setBackgroundBrush(Qt::white);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(kViewSize);
    }

    // Shown, so that centerOn has scroll ranges to work with.
    bool open()
    {
        view.show();
        return QTest::qWaitForWindowExposed(&view);
    }

    // The picture on screen, the shapes painted from their layers.
    QImage shown()
    {
        // Grabbing makes the viewport paint itself, so the shapes receive a widget to paint on.
        // The conversion brings the picture to the same format as the one from painted().
        return view.viewport()->grab().toImage().convertToFormat(
            QImage::Format_ARGB32_Premultiplied);
    }

    // The same items painted straight, as an export paints them.
    QImage painted()
    {
        QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Ascending order paints from back to front as the view does, which matters where shapes
        // overlap and are partly transparent.
        for (QGraphicsItem* item : scene.items(Qt::AscendingOrder)) {
            painter.save();
            // Items are painted in their own coordinates, so the item's place in the scene comes
            // first and the view's zoom and scroll after it. Saving and restoring keeps one item's
            // painter settings from reaching the next.
            painter.setWorldTransform(item->sceneTransform() * view.viewportTransform());
            painter.setOpacity(item->opacity());
            // The null widget is what sets this paint apart from one made by a view.
            item->paint(&painter, nullptr, nullptr);
            painter.restore();
        }
        return image;
    }
};

// A rectangle that counts its renderings: its extra paint runs once in each.
class CountedRectangle : public PathShape
{
public:
    explicit CountedRectangle(const QRectF& rect)
    {
        const std::unique_ptr<PathShape> outline(BasicShape::rectangle(rect));
        anchors = outline->anchors;
        setClosed(true);
    }

    mutable int renderings = 0;

protected:
    void paintExtra(QPainter*) const override { ++renderings; }
};

#define COMPARE_PICTURES(actual, expected)                                                     \
    QVERIFY2(testsupport::agreement(actual, expected, kTolerance) == 1.0,                         \
             qPrintable(testsupport::worstDifference(actual, expected)))

// A few shapes that overlap, so layers blend over one another.
void fillScene(QGraphicsScene& scene)
{
    // addItem passes ownership to the scene, so the shapes made here need no delete.
    auto add = [&scene](VectorShape* shape, const ShapeStyle& style, const QTransform& t) {
        shape->setStyle(style);
        shape->setTransform(t);
        scene.addItem(shape);
    };
    add(BasicShape::rectangle(QRectF(20, 20, 140, 90)), styled(FillLinearGradient, 4),
        around(QPointF(90, 65), 17));
    add(BasicShape::ellipse(QRectF(90, 60, 120, 100)), styled(FillRadialGradient, 3, true),
        QTransform());
    ShapeStyle half = styled(FillSolid, 8);
    // This is the opacity in the shape's style, given in percent, and is separate from the item
    // opacity that one of the later changes sets.
    half.opacity = 50;
    add(BasicShape::polygon(QRectF(150, 20, 110, 110), 6), half, around(QPointF(205, 75), 40));
    // The fractional offset puts the line between pixels, so a picture kept at whole pixel
    // positions would show different antialiasing.
    add(BasicShape::line(QPointF(10, 200), QPointF(300, 150)), styled(FillSolid, 2),
        QTransform::fromTranslate(0.37, 0.61));
    TextShape* text = fixtures::dejaVuText(QStringLiteral("Hola\nmundo"), 22);
    add(text, styled(FillSolid, 1, true), QTransform::fromTranslate(30.3, 120.45));
}

} // namespace

class TestShapeCache : public QObject
{
    Q_OBJECT

private slots:
    void viewPicture_matchesDirectPaint_data();
    void viewPicture_matchesDirectPaint();
    void layer_changeWithinCoveredPixels_rendersAgain_data();
    void layer_changeWithinCoveredPixels_rendersAgain();
    void editAfterPaint_showsNewOutline_data();
    void editAfterPaint_showsNewOutline();
    void scaledPreview_drawsLastPictureThenRendersAgain_data();
    void scaledPreview_drawsLastPictureThenRendersAgain();
    void scaledPreview_changedShape_rendersAfresh_data();
    void scaledPreview_changedShape_rendersAfresh();
};

void TestShapeCache::viewPicture_matchesDirectPaint_data()
{
    // The rows cover whole, fractional, large, small and rotated views, because the kept pictures
    // are in screen pixels and depend on the view's transform.
    QTest::addColumn<QTransform>("viewTransform");
    QTest::newRow("100 %") << QTransform();
    QTest::newRow("100 %, half-pixel scroll") << QTransform::fromTranslate(-0.5, -0.25);
    QTest::newRow("400 %") << QTransform::fromScale(4, 4);
    QTest::newRow("37 %") << QTransform::fromScale(0.37, 0.37);
    QTest::newRow("rotated view at 150 %") << QTransform().rotate(30).scale(1.5, 1.5);
}

void TestShapeCache::viewPicture_matchesDirectPaint()
{
    QFETCH(QTransform, viewTransform);
    // Given a view with overlapping shapes (gradients, shadows, text, half opacity)
    View v;
    QVERIFY(v.open());
    fillScene(v.scene);
    v.view.setTransform(viewTransform);
    v.view.centerOn(150, 110);

    // When it paints twice (the second time from the layers)
    const QImage first = v.shown();
    const QImage second = v.shown();
    // Then every picture matches a straight paint of the same scene
    const QImage expected = v.painted();
    COMPARE_PICTURES(first, expected);
    COMPARE_PICTURES(second, expected);

    // And so it does after whole-pixel and sub-pixel moves of one shape (the last one
    // small enough to stay within the pixels the layer covers), a change of its item
    // opacity and zooms in and out
    QGraphicsItem* moved = v.scene.items(Qt::AscendingOrder).at(1);
    const double unit = 1.0 / std::sqrt(std::abs(viewTransform.determinant()));
    const QList<std::function<void()>> changes = {
        [&] { moved->setTransform(moved->transform() * QTransform::fromTranslate(3 * unit, 5 * unit)); },
        [&] { moved->setTransform(moved->transform() * QTransform::fromTranslate(0.4 * unit, 0.4 * unit)); },
        [&] { moved->setTransform(moved->transform() * QTransform::fromTranslate(-0.2 * unit, -0.2 * unit)); },
        [&] { moved->setOpacity(0.5); },
        [&] { v.view.scale(1.6, 1.6); },
        [&] { v.view.scale(0.5, 0.5); },
    };
    for (qsizetype i = 0; i < changes.size(); ++i) {
        changes.at(i)();
        const QImage after = v.shown();
        QVERIFY2(testsupport::agreement(after, v.painted(), kTolerance) == 1.0,
                 qPrintable(QStringLiteral("change %1: %2").arg(i).arg(
                     testsupport::worstDifference(after, v.painted()))));
    }
}

// One shape painted straight onto an image with the given world transform and opacity.
QImage paintAlone(VectorShape* shape, const QTransform& world, double opacity)
{
    QImage image(kViewSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setWorldTransform(world);
    painter.setOpacity(opacity);
    shape->paint(&painter, nullptr, nullptr);
    return image;
}

// The same, as a view paints it onto its widget: through the shape's layer.
class ShapeScreen : public QWidget
{
public:
    // Borrowed, not owned. It must be set before show() is called, because paintEvent uses it
    // without a check.
    VectorShape* shape = nullptr;
    QTransform world;
    double opacity = 1.0;

    QImage show(const QTransform& t, double o)
    {
        world = t;
        opacity = o;
        // grab() calls paintEvent before it returns, even though the widget is not open on screen,
        // so the values just stored are the ones painted.
        return grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setWorldTransform(world);
        painter.setOpacity(opacity);
        // Passing the widget is the one difference from paintAlone that matters; the background,
        // render hint, transform and opacity are the same in both.
        shape->paint(&painter, nullptr, this);
    }
};

void TestShapeCache::layer_changeWithinCoveredPixels_rendersAgain_data()
{
    QTest::addColumn<QTransform>("world");
    QTest::addColumn<double>("opacity");
    // The shape surrounds its item origin, so the second picture falls inside the pixels of
    // the first and only the layer's record of how it was rendered tells them apart.
    const QTransform first = QTransform::fromTranslate(160, 120).scale(2, 2);
    // The first picture spans 100 to 220 by 80 to 160 without the stroke. At half that scale the
    // shape spans 130 to 190 by 100 to 140, fully inside it.
    QTest::newRow("zoomed out about the origin") << QTransform::fromTranslate(160, 120) << 1.0;
    // The turn is about the item origin, which is the centre of the rectangle, so the covered area
    // is the same and only the direction of the gradient gives it away.
    QTest::newRow("turned half round") << QTransform(first).rotate(180) << 1.0;
    QTest::newRow("lower opacity") << first << 0.4;
}

void TestShapeCache::layer_changeWithinCoveredPixels_rendersAgain()
{
    QFETCH(QTransform, world);
    QFETCH(double, opacity);
    std::unique_ptr<PathShape> shape(BasicShape::rectangle(QRectF(-30, -20, 60, 40)));
    shape->setStyle(styled(FillLinearGradient, 4));
    ShapeScreen screen;
    screen.resize(kViewSize);
    screen.shape = shape.get();
    // Must stay equal to the transform of the same name in the data function, or the second
    // picture may no longer fall inside the first.
    const QTransform first = QTransform::fromTranslate(160, 120).scale(2, 2);
    // Besides checking the first picture, this paint leaves the shape with a layer, which the next
    // show() must not reuse as it stands.
    COMPARE_PICTURES(screen.show(first, 1.0), paintAlone(shape.get(), first, 1.0));

    const QImage shown = screen.show(world, opacity);
    COMPARE_PICTURES(shown, paintAlone(shape.get(), world, opacity));
}

void TestShapeCache::editAfterPaint_showsNewOutline_data()
{
    // A row holds functions instead of shapes, so each run makes its own shape and edits it only
    // after it has been painted.
    QTest::addColumn<Factory>("make");
    QTest::addColumn<Edit>("edit");

    const Factory rect = [] {
        PathShape* shape = BasicShape::rectangle(QRectF(40, 40, 120, 80));
        shape->setStyle(styled(FillSolid, 3, true));
        return shape;
    };
    const Factory text = [] {
        TextShape* shape = fixtures::dejaVuText(QStringLiteral("Uno\ndos dos"), 20);
        shape->setStyle(styled(FillSolid, 1, true));
        shape->setTransform(QTransform::fromTranslate(40, 40));
        return shape;
    };
    // These casts are unchecked. They hold because rows that use path start from the rect factory
    // and rows that use txt start from the text factory.
    auto path = [](VectorShape* s) { return static_cast<PathShape*>(s); };
    auto txt = [](VectorShape* s) { return static_cast<TextShape*>(s); };

    QTest::newRow("anchor moved, invalidated") << rect << Edit([path](VectorShape* s) {
        path(s)->anchors[2].pos = QPointF(230, 190);
        s->invalidateGeometry();
    });
    // The same edit without the call to invalidateGeometry: anchors can be written directly, so
    // the shape has to notice the change by itself.
    QTest::newRow("anchor moved, not invalidated") << rect << Edit([path](VectorShape* s) {
        path(s)->anchors[2].pos = QPointF(230, 190);
    });
    // The anchors are copied, so the ellipse can be freed at the end of the edit.
    QTest::newRow("anchors replaced") << rect << Edit([path](VectorShape* s) {
        const std::unique_ptr<PathShape> ellipse(BasicShape::ellipse(QRectF(10, 10, 200, 60)));
        path(s)->anchors = ellipse->anchors;
        s->invalidateGeometry();
    });
    // No invalidateGeometry here or in the other rows that go through a method of the shape: those
    // methods must drop the kept outline on their own.
    QTest::newRow("opened") << rect << Edit([path](VectorShape* s) { path(s)->setClosed(false); });
    QTest::newRow("corner rounded") << rect << Edit([path](VectorShape* s) {
        path(s)->anchors[1].radius = 30;
        s->invalidateGeometry();
    });
    // An extra anchor on a straight edge need not alter the outline, so it is also moved by 60.
    // Otherwise the check that the picture changed could fail.
    QTest::newRow("anchor inserted") << rect << Edit([path](VectorShape* s) {
        path(s)->insertAnchor(1, 0.5);
        path(s)->anchors[2].pos += QPointF(60, 0);
        s->invalidateGeometry();
    });
    QTest::newRow("anchor removed") << rect << Edit([path](VectorShape* s) { path(s)->removeAnchor(0); });
    QTest::newRow("anchor made smooth") << rect << Edit([path](VectorShape* s) {
        path(s)->toggleAnchorType(1);
    });
    // The data of a pentagon is loaded into the existing shape, so whatever was kept for the
    // rectangle has to go.
    QTest::newRow("path reloaded") << rect << Edit([](VectorShape* s) {
        std::unique_ptr<PathShape> other(BasicShape::polygon(QRectF(0, 0, 150, 150), 5));
        s->loadJson(other->toJson());
    });
    QTest::newRow("wider stroke") << rect << Edit([](VectorShape* s) {
        ShapeStyle style = s->style();
        style.strokeWidth = 14;
        s->setStyle(style);
    });
    // The outline stays the same and only the shadow changes, so this catches a kept shadow or
    // bounding box that follows the outline alone.
    QTest::newRow("shadow moved and widened") << rect << Edit([](VectorShape* s) {
        ShapeStyle style = s->style();
        style.shadow.offsetX = -12;
        style.shadow.blurRadius = 11;
        style.shadow.color = QColor(200, 0, 0);
        s->setStyle(style);
    });
    QTest::newRow("fill changed") << rect << Edit([](VectorShape* s) {
        ShapeStyle style = s->style();
        style.fillMode = FillRadialGradient;
        s->setStyle(style);
    });
    // The shape's own outline is unaffected by the turn; what changes is its place in the scene
    // and its picture on screen.
    QTest::newRow("rotated") << rect << Edit([](VectorShape* s) {
        s->setTransform(around(QPointF(100, 80), 25));
    });
    QTest::newRow("text changed") << text << Edit([txt](VectorShape* s) {
        txt(s)->setText(QStringLiteral("Otra cosa\nmás larga"));
    });
    QTest::newRow("point size changed") << text << Edit([txt](VectorShape* s) {
        txt(s)->setPointSize(31);
    });
    QTest::newRow("alignment changed") << text << Edit([txt](VectorShape* s) {
        txt(s)->setAlignment(Qt::AlignRight);
    });
    // Takes the second installed family when there is one. The new family has to draw differently
    // from the first, or the check for a changed picture fails.
    QTest::newRow("family changed") << text << Edit([txt](VectorShape* s) {
        const QStringList families = TextShape::availableFamilies();
        txt(s)->setFontFamily(families.size() > 1 ? families.at(1) : QStringLiteral("Monospace"));
    });
    // Starts from the shape's own data and replaces two entries, so the rest is loaded back as it
    // was.
    QTest::newRow("text reloaded") << text << Edit([](VectorShape* s) {
        QJsonObject object = s->toJson();
        object.insert(QStringLiteral("text"), QStringLiteral("Cargado"));
        object.insert(QStringLiteral("pointSize"), 40);
        s->loadJson(object);
    });
}

void TestShapeCache::editAfterPaint_showsNewOutline()
{
    QFETCH(Factory, make);
    QFETCH(Edit, edit);
    // Given a shape that was shown and asked for its bounds and hit area
    View v;
    QVERIFY(v.open());
    VectorShape* shape = make();
    v.scene.addItem(shape);
    v.view.centerOn(130, 100);
    const QImage before = v.shown();
    shape->boundingRect();
    shape->shape();

    // When it is edited
    edit(shape);

    // Then it reads and shows as a fresh shape built from the same data
    std::unique_ptr<VectorShape> fresh(VectorShape::createFromJson(shape->toJson()));
    QCOMPARE(shape->outlinePath(), fresh->outlinePath());
    QCOMPARE(shape->boundingRect(), fresh->boundingRect());
    QCOMPARE(shape->shape(), fresh->shape());
    QCOMPARE(v.scene.itemsBoundingRect(), shape->sceneBoundingRect());
    const QImage shown = v.shown();
    QVERIFY2(testsupport::agreement(shown, before, 0) < 1.0, "the edit must change the picture");
    COMPARE_PICTURES(shown, v.painted());
    v.scene.removeItem(shape);
    delete shape;
    v.scene.addItem(fresh.get());
    const QImage expected = v.painted();
    v.scene.removeItem(fresh.get());
    COMPARE_PICTURES(shown, expected);
}

void TestShapeCache::scaledPreview_drawsLastPictureThenRendersAgain_data()
{
    QTest::addColumn<double>("factor");
    QTest::newRow("zoom in") << 1.25;
    QTest::newRow("zoom out") << 0.8;
    QTest::newRow("three steps in") << 1.25 * 1.25 * 1.25;
}

void TestShapeCache::scaledPreview_drawsLastPictureThenRendersAgain()
{
    QFETCH(double, factor);
    // Given a view of overlapping shapes, shown once
    View v;
    QVERIFY(v.open());
    fillScene(v.scene);
    auto* counted = new CountedRectangle(QRectF(180, 150, 90, 60));
    counted->setStyle(styled(FillLinearGradient, 3, true));
    v.scene.addItem(counted);
    v.view.centerOn(150, 110);
    const QImage before = v.shown();
    QCOMPARE(counted->renderings, 1);

    // When the view zooms during the scaled preview
    v.viewport->setScaledPreview(true);
    v.view.scale(factor, factor);
    const QImage preview = v.shown();

    // Then the shapes show their last pictures scaled, near what a fresh paint shows
    QCOMPARE(counted->renderings, 1);
    const QImage exact = v.painted();
    const double near = testsupport::agreement(preview, exact, 64);
    QVERIFY2(near >= 0.97, qPrintable(QStringLiteral("%1 of the preview near a fresh paint, %2 "
                                                      "before the zoom")
                                          .arg(near)
                                          .arg(testsupport::agreement(before, exact, 64))));

    // And once the preview ends they render at the new scale, as a fresh paint does
    v.viewport->setScaledPreview(false);
    const int renderings = counted->renderings; // the fresh paint's included
    const QImage settled = v.shown();
    QCOMPARE(counted->renderings, renderings + 1);
    COMPARE_PICTURES(settled, exact);
}

void TestShapeCache::scaledPreview_changedShape_rendersAfresh_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::newRow("turned") << Edit([](VectorShape* s) { s->setTransform(around(QPointF(120, 90), 30)); });
    QTest::newRow("lower opacity") << Edit([](VectorShape* s) { s->setOpacity(0.4); });
    QTest::newRow("restyled") << Edit([](VectorShape* s) { s->setStyle(styled(FillRadialGradient, 6)); });
    QTest::newRow("reshaped") << Edit([](VectorShape* s) {
        static_cast<PathShape*>(s)->anchors[2].pos += QPointF(40, 30);
        s->invalidateGeometry();
    });
}

void TestShapeCache::scaledPreview_changedShape_rendersAfresh()
{
    QFETCH(Edit, edit);
    // Given a shape shown once
    View v;
    QVERIFY(v.open());
    auto* counted = new CountedRectangle(QRectF(60, 50, 120, 80));
    counted->setStyle(styled(FillSolid, 3, true));
    v.scene.addItem(counted);
    v.view.centerOn(150, 110);
    v.shown();
    QCOMPARE(counted->renderings, 1);

    // When it changes during a zoom's scaled preview
    v.viewport->setScaledPreview(true);
    v.view.scale(1.25, 1.25);
    edit(counted);
    const QImage shown = v.shown();

    // Then its last picture does not stand in for it
    QCOMPARE(counted->renderings, 2);
    COMPARE_PICTURES(shown, v.painted());
}

// Gives back the result of qExec, which is 0 when no test failed, so a caller can combine it with
// the results of other test classes.
int runShapeCacheTests(int argc, char** argv)
{
    TestShapeCache test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shapecache.moc"
