/*
 * Paints shapes into small images and compares chosen pixels, outlines and bounds with values
 * worked out by hand. renderShape puts one shape into a temporary scene and takes it out again, so
 * the test that made the shape must delete it; near judges a pixel and rgba makes it readable in a
 * failure message. The blur is tested apart from the shapes: referenceBlur recomputes it the slow
 * way and boxblur::blurPass must give the identical image. Text is checked through its outline and
 * font metrics instead of pixels. runShapeRenderingTests hands the test class to Qt Test and
 * passes its result on.
 */
#include "drawingfixtures.h"

#include "fendra/document/basicshape.h"
#include "fendra/document/boxblur.h"
#include "fendra/document/pathshape.h"
#include "fendra/document/textshape.h"

#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Renders one shape at scene scale 1 into a transparent image of the given size.
QImage renderShape(VectorShape* shape, const QSize& size)
{
    // The scene lives for this call only, while the shape is merely lent to it: the caller still
    // holds the pointer and may render or delete the shape afterwards.
    QGraphicsScene scene;
    scene.addItem(shape);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Target and source rectangles are equal, so scene point (x, y) lands on pixel (x, y). The
    // tests rely on this when they read a pixel by its scene coordinates.
    scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    // A QGraphicsScene deletes the items it still holds when it is destroyed. Without this removal
    // the caller's later delete would be a second one.
    scene.removeItem(shape);
    return image;
}

// Looks at alpha alone and stops at the first pixel that is not fully clear. An image without
// pixels counts as transparent.
bool isTransparent(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// Compares the four channels one by one, alpha included. An expected colour given without alpha is
// therefore opaque, and a half-clear pixel of the right hue fails. A tolerance of 0 asks for an
// exact match.
bool near(QRgb actual, QColor expected, int tolerance)
{
    return std::abs(qRed(actual) - expected.red()) <= tolerance
           && std::abs(qGreen(actual) - expected.green()) <= tolerance
           && std::abs(qBlue(actual) - expected.blue()) <= tolerance
           && std::abs(qAlpha(actual) - expected.alpha()) <= tolerance;
}

// Gives failures a readable form: a bare QRgb would be printed as one number, this shows the four
// channels, such as (60,0,0,170).
QString rgba(QRgb p)
{
    return QStringLiteral("(%1,%2,%3,%4)").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p)).arg(qAlpha(p));
}

// A plain window average with clamped indices, one pixel at a time.
QImage referenceBlur(const QImage& source, int k, bool horizontal)
{
    // The copy supplies size and format; its pixels are all overwritten. Reading from source and
    // writing to out keeps averages already written from leaking into later windows.
    QImage out = source.copy();
    const int length = horizontal ? source.width() : source.height();
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            // One sum for each byte of the pixel. The widest window tested, 4201 pixels, adds up
            // to at most 255 * 4201 = 1,071,255, far below the 32-bit limit.
            quint32 sums[4] = {0, 0, 0, 0};
            for (int d = -k; d <= k; ++d) {
                // Positions beyond an end fall back on the end pixel, which is then counted
                // several times. With k = 1 and x = 0 the window reads pixels 0, 0 and 1.
                const int i = std::clamp((horizontal ? x : y) + d, 0, length - 1);
                // i moves along the blurred axis and the other coordinate stays put: for rows it
                // picks the column within line y, for columns it picks the line and x stays.
                const quint32 p = reinterpret_cast<const quint32*>(
                    source.constScanLine(horizontal ? y : i))[horizontal ? i : x];
                for (int c = 0; c < 4; ++c)
                    sums[c] += (p >> (8 * c)) & 0xff;
            }
            quint32 value = 0;
            // The divisor is the full window, 2k + 1, even at the edges, since repeated pixels
            // count too. Integer division rounds down, and each quotient is at most 255, so it
            // cannot spill into the neighbouring byte.
            for (int c = 0; c < 4; ++c)
                value |= (sums[c] / quint32(2 * k + 1)) << (8 * c);
            reinterpret_cast<quint32*>(out.scanLine(y))[x] = value;
        }
    }
    return out;
}

// A style without a stroke, so that pixels at the border show the fill alone. The mode is a plain
// int, which lets a test pass a number such as 7 as well.
ShapeStyle fillOnly(int mode, const QList<GradientStop>& stops = {})
{
    ShapeStyle style;
    style.fillMode = mode;
    style.strokeWidth = 0.0f;
    // An empty list leaves the stops that ShapeStyle starts with instead of wiping them.
    if (!stops.isEmpty())
        style.gradientStops = stops;
    return style;
}

} // namespace

// Qt Test calls the private slots in the order of their declaration. A slot ending in _data fills
// the table for the test of the same name, which then runs once for each row. Because the class is
// defined in a source file with Q_OBJECT, the .moc file has to be included after it.
class TestShapeRendering : public QObject
{
    Q_OBJECT

private slots:
    void boundingRect_growsByStrokeAndShadow_data();
    void boundingRect_growsByStrokeAndShadow();
    void shape_hitArea_bandAndFill();
    void blurPass_matchesPlainWindowAverage_data();
    void blurPass_matchesPlainWindowAverage();
    void blurPass_knownLine();
    void paint_solidFillAndStroke();
    void paint_invisibleStyles_paintNothing();
    void paint_linearAndRadialGradients();
    void paint_gradientStops_clampedAndSorted();
    void makeFillBrush_tinyOutline_radiusOne();
    void paint_shadow_offsetAndBlurred();
    void paint_shadowTooLargeAtZoom_isDropped();
    void setStyle_opacity_setsClampedItemOpacity();
    void text_multiLineAndAlignment_data();
    void text_multiLineAndAlignment();
    void text_familiesAndSetters();
};

void TestShapeRendering::boundingRect_growsByStrokeAndShadow_data()
{
    // Column types must match the QFETCH types of the test exactly, which is why the widths below
    // are written as float literals and the margins as double.
    QTest::addColumn<float>("strokeWidth");
    QTest::addColumn<bool>("shadow");
    QTest::addColumn<double>("margin");
    // The rows follow one sum: half the stroke width, plus 2, plus the shadow margin of 26 when
    // the shadow is on. That gives 1 + 2 = 3, then 1 + 2 + 26 = 29, then 0 + 2 + 26 = 28.
    QTest::newRow("stroke 2") << 2.0f << false << 3.0;
    QTest::newRow("stroke 2, shadow 4,-10 blur 8") << 2.0f << true << 29.0;
    QTest::newRow("no stroke, shadow") << 0.0f << true << 28.0;
}

void TestShapeRendering::boundingRect_growsByStrokeAndShadow()
{
    QFETCH(float, strokeWidth);
    QFETCH(bool, shadow);
    QFETCH(double, margin);
    std::unique_ptr<PathShape> rect(BasicShape::rectangle(QRectF(10, 20, 100, 50)));
    ShapeStyle style;
    style.strokeWidth = strokeWidth;
    // Offsets and blur are set in every row, so a disabled shadow has to be ignored because of
    // this flag and not because its values are zero.
    style.shadow.enabled = shadow;
    style.shadow.offsetX = 4;
    style.shadow.offsetY = -10;
    style.shadow.blurRadius = 8;
    rect->setStyle(style);
    // The margin is one number for all four sides although the offset is lopsided. For offsets 4
    // and -10 with blur 8, the 26 equals 10 + 2 * 8, so the negative offset has to count by its
    // size.
    QCOMPARE(rect->shadowMargin(), shadow ? 26.0 : 0.0);
    QCOMPARE(rect->boundingRect(), QRectF(10, 20, 100, 50).adjusted(-margin, -margin, margin, margin));
}

void TestShapeRendering::shape_hitArea_bandAndFill()
{
    // The factory returns a raw pointer to a new shape that belongs to the caller. With no scene
    // involved, the unique_ptr frees it even when a check fails and leaves the test early.
    std::unique_ptr<PathShape> line(BasicShape::line(QPointF(0, 0), QPointF(100, 0)));
    ShapeStyle thin;
    thin.strokeWidth = 1;
    line->setStyle(thin);
    const QPainterPath band = line->shape();
    // The stroke is 1 wide, but the hit band reaches about 4 to each side of the line: 3.9 is
    // inside and 4.1 is not. A thin line can thus be picked without hitting it exactly.
    QVERIFY(band.contains(QPointF(50, 3.9)));
    QVERIFY(band.contains(QPointF(50, -3.9)));
    QVERIFY(!band.contains(QPointF(50, 4.1)));
    QVERIFY(band.contains(QPointF(-3.9, 0))); // round cap

    std::unique_ptr<PathShape> rect(BasicShape::rectangle(QRectF(0, 0, 100, 100)));
    QVERIFY(rect->shape().contains(QPointF(50, 50)));
    // fillOnly also sets the stroke width to 0, yet the outline at (0, 50) must still be hit. The
    // band does not depend on a visible stroke; only the inside is lost with the fill.
    rect->setStyle(fillOnly(FillNone));
    QVERIFY(!rect->shape().contains(QPointF(50, 50)));
    QVERIFY(rect->shape().contains(QPointF(0, 50)));

    // An open path is never hit inside, whatever its fill.
    rect->setStyle(ShapeStyle());
    // The field is written directly, with no setter to announce it, so shape() has to take the
    // current value into account on its next call.
    rect->closed = false;
    QVERIFY(!rect->shape().contains(QPointF(50, 50)));
}

void TestShapeRendering::blurPass_matchesPlainWindowAverage_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<bool>("horizontal");
    QTest::newRow("k1 rows") << 1 << true;
    QTest::newRow("k1 columns") << 1 << false;
    QTest::newRow("k4 rows") << 4 << true;
    QTest::newRow("k4 columns") << 4 << false;
    // A window of one pixel: each sum is divided by 1 and the image must come out unchanged.
    QTest::newRow("k0") << 0 << true;
    // With k = 40 the window spans 81 pixels, more than the 17 rows or 23 columns of the image.
    // Both ends are then clamped for each pixel, in both directions.
    QTest::newRow("k wider than the image") << 40 << false;
    QTest::newRow("k wider than the image, rows") << 40 << true;
    // Past the divisor that a multiplication divides by exactly.
    QTest::newRow("k 2100 rows") << 2100 << true;
    QTest::newRow("k 2100 columns") << 2100 << false;
}

void TestShapeRendering::blurPass_matchesPlainWindowAverage()
{
    QFETCH(int, k);
    QFETCH(bool, horizontal);
    // Premultiplied noise: every channel at most its alpha, all four different.
    QImage image(23, 17, QImage::Format_ARGB32_Premultiplied);
    // The fixed seed makes the noise the same on each run, so a mismatch can be reproduced.
    QRandomGenerator random(1234);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // bounded(n) returns 0 to n - 1: alpha covers 0 to 255, and a colour channel drawn
            // with a + 1 can reach the alpha but not pass it. For a = 0 the channels are 0.
            const int a = random.bounded(256);
            image.setPixel(x, y, qRgba(random.bounded(a + 1), random.bounded(a + 1),
                                       random.bounded(a + 1), a));
        }
    }
    // This has to come before blurPass, which overwrites the image in place.
    const QImage expected = referenceBlur(image, k, horizontal);
    boxblur::blurPass(image, k, horizontal);
    QCOMPARE(image, expected);
}

void TestShapeRendering::blurPass_knownLine()
{
    QImage image(5, 1, QImage::Format_ARGB32_Premultiplied);
    // With k = 1 the window is three pixels. Pixel 0 averages 90, 90 and 0 to red 60, and 255, 255
    // and 0 to alpha 170. Pixel 1 sees both coloured neighbours: red 90 / 3 = 30, green 60 / 3 =
    // 20, alpha (255 + 240) / 3 = 165. Pixel 4 sees only clear ones and stays 0.
    const QList<QRgb> line = {qRgba(90, 0, 0, 255), 0, qRgba(0, 60, 30, 240), 0, 0};
    for (int x = 0; x < 5; ++x)
        image.setPixel(x, 0, line.at(x));
    boxblur::blurPass(image, 1, true);
    // The first pixel repeats beyond the edge; sums are truncated per channel.
    const QList<QRgb> expected = {qRgba(60, 0, 0, 170), qRgba(30, 20, 10, 165),
                                  qRgba(0, 20, 10, 80), qRgba(0, 20, 10, 80), 0};
    // Comparing the strings makes a failure show both colours channel by channel.
    for (int x = 0; x < 5; ++x)
        QCOMPARE(rgba(image.pixel(x, 0)), rgba(expected.at(x)));
}

void TestShapeRendering::paint_solidFillAndStroke()
{
    auto* rect = BasicShape::rectangle(QRectF(10, 10, 60, 40));
    ShapeStyle style;
    style.fillColor = QColor(0, 128, 255);
    style.strokeColor = QColor(255, 0, 0);
    // The stroke is centred on the outline, 3 to each side. At the left edge, x = 10, it covers x
    // 7 to 13, which decides the columns checked below.
    style.strokeWidth = 6;
    rect->setStyle(style);
    const QImage image = renderShape(rect, QSize(80, 60));
    // Deleted before the checks, because a failing QVERIFY returns from the test at once and would
    // leak the shape. The other rendering tests keep this order too.
    delete rect;
    // All sampled pixels lie wholly inside or outside the painted areas, so no antialiased edge
    // blurs the values. Pixel 10 is within both the rectangle and the stroke band and must be red:
    // the stroke goes over the fill. Pixel 8 is its outer half, and pixel 5 is beyond it.
    QVERIFY2(near(image.pixel(40, 30), QColor(0, 128, 255), 0), qPrintable(rgba(image.pixel(40, 30))));
    QVERIFY2(near(image.pixel(10, 30), QColor(255, 0, 0), 0), qPrintable(rgba(image.pixel(10, 30))));
    QVERIFY(near(image.pixel(8, 30), QColor(255, 0, 0), 0));
    QCOMPARE(qAlpha(image.pixel(5, 30)), 0);
}

void TestShapeRendering::paint_invisibleStyles_paintNothing()
{
    // Closed, no fill, stroke below 0.01, shadow on: the shadow has nothing to show either.
    auto* rect = BasicShape::rectangle(QRectF(10, 10, 40, 40));
    ShapeStyle style = fillOnly(FillNone);
    // A value above zero but under the 0.01 limit, so the limit itself is tested and not just a
    // missing stroke.
    style.strokeWidth = 0.005f;
    style.shadow.enabled = true;
    rect->setStyle(style);
    QImage image = renderShape(rect, QSize(80, 80));
    delete rect;
    QVERIFY(isTransparent(image));

    // Open path with a fill mode and no stroke.
    auto* open = BasicShape::rectangle(QRectF(10, 10, 40, 40));
    // The rectangle keeps its four sides' anchors but no longer counts as closed, which is enough
    // to suppress the solid fill.
    open->closed = false;
    open->setStyle(fillOnly(FillSolid));
    image = renderShape(open, QSize(80, 80));
    delete open;
    QVERIFY(isTransparent(image));

    // A text shape is filled like a closed path.
    auto* text = fixtures::dejaVuText(QStringLiteral("H"), 40);
    text->setStyle(fillOnly(FillSolid));
    image = renderShape(text, QSize(80, 80));
    delete text;
    QVERIFY(!isTransparent(image));
}

void TestShapeRendering::paint_linearAndRadialGradients()
{
    const QList<GradientStop> stops = {{0.0f, QColor(255, 0, 0)}, {1.0f, QColor(0, 0, 255)}};
    auto* linear = BasicShape::rectangle(QRectF(0, 0, 200, 50));
    linear->setStyle(fillOnly(FillLinearGradient, stops));
    QImage image = renderShape(linear, QSize(200, 50));
    delete linear;
    // Colours are taken at pixel centres. Pixel 0 lies at 0.5 / 200 = 0.0025 of the way, which
    // gives red 254 and blue 1; pixel 100 lies at 0.5025 and is just past the middle, red 127 and
    // blue 128.
    QVERIFY2(near(image.pixel(0, 25), QColor(254, 0, 1), 3), qPrintable(rgba(image.pixel(0, 25))));
    QVERIFY2(near(image.pixel(199, 25), QColor(1, 0, 254), 3), qPrintable(rgba(image.pixel(199, 25))));
    QVERIFY2(near(image.pixel(100, 25), QColor(127, 0, 128), 3), qPrintable(rgba(image.pixel(100, 25))));
    // Left to right only: the top and bottom rows agree.
    QCOMPARE(rgba(image.pixel(50, 0)), rgba(image.pixel(50, 49)));

    // Radial on a 200 x 100 box: a circle of radius 100 round the centre.
    auto* radial = BasicShape::rectangle(QRectF(0, 0, 200, 100));
    radial->setStyle(fillOnly(FillRadialGradient, stops));
    image = renderShape(radial, QSize(200, 100));
    delete radial;
    QVERIFY2(near(image.pixel(100, 50), QColor(255, 0, 0), 4), qPrintable(rgba(image.pixel(100, 50))));
    // 50 to the right and 50 down are equally far: a circle, not an ellipse.
    QVERIFY2(near(image.pixel(150, 50), QColor(128, 0, 127), 4), qPrintable(rgba(image.pixel(150, 50))));
    // An ellipse fitted to the box would be almost fully blue here, at 49.5 of 50. With the circle
    // it is 49.5 of 100, about half way, like the pixel 50 to the right.
    QVERIFY2(near(image.pixel(100, 99), QColor(128, 0, 127), 5), qPrintable(rgba(image.pixel(100, 99))));
    QVERIFY2(near(image.pixel(199, 50), QColor(0, 0, 255), 4), qPrintable(rgba(image.pixel(199, 50))));
}

void TestShapeRendering::paint_gradientStops_clampedAndSorted()
{
    // Out-of-range stops, given top first: they paint as red at 0 and blue at 1.
    const QList<GradientStop> stops = {{1.5f, QColor(0, 0, 255)}, {-0.2f, QColor(255, 0, 0)}};
    // QGradient accepts stop positions from 0 to 1 only, so 1.5 and -0.2 must be brought into
    // range before they reach it, or both colours would be lost.
    auto* rect = BasicShape::rectangle(QRectF(0, 0, 200, 20));
    rect->setStyle(fillOnly(FillLinearGradient, stops));
    const QImage image = renderShape(rect, QSize(200, 20));
    delete rect;
    QVERIFY2(near(image.pixel(0, 10), QColor(255, 0, 0), 3), qPrintable(rgba(image.pixel(0, 10))));
    QVERIFY2(near(image.pixel(199, 10), QColor(0, 0, 255), 3), qPrintable(rgba(image.pixel(199, 10))));

    // After clamping, the positions are 0.5, 0, 0.5, 0 and 1. Sorted, 0 is shared by colours 2 and
    // 4 and 0.5 by colours 1 and 3; the one given later wins each time. That leaves 4, 3 and 5, so
    // equal positions must keep their given order until one is dropped.
    const QList<GradientStop> effective = effectiveGradientStops(
        {{0.5f, QColor(1, 1, 1)}, {-1.0f, QColor(2, 2, 2)}, {0.5f, QColor(3, 3, 3)},
         {0.0f, QColor(4, 4, 4)}, {2.0f, QColor(5, 5, 5)}});
    QCOMPARE(effective.size(), 3);
    QCOMPARE(effective.at(0).position, 0.0f);
    QCOMPARE(effective.at(0).color, QColor(4, 4, 4)); // the later of the two at 0
    QCOMPARE(effective.at(1).color, QColor(3, 3, 3));
    QCOMPARE(effective.at(2).position, 1.0f);
}

void TestShapeRendering::makeFillBrush_tinyOutline_radiusOne()
{
    PathShape shape;
    // No stops are passed, so the brush is built from the default ones; this test is about
    // geometry alone.
    shape.setStyle(fillOnly(FillRadialGradient));
    const QBrush brush = shape.makeFillBrush(QRectF(0, 0, 0.5, 0.4));
    // gradient() returns null for a brush without a gradient, and the cast keeps the null, hence
    // the QVERIFY before any use. The type is checked before the radial values are read. The
    // object belongs to the brush, which must outlive the pointer.
    const auto* gradient = static_cast<const QRadialGradient*>(brush.gradient());
    QVERIFY(gradient);
    QCOMPARE(gradient->type(), QGradient::RadialGradient);
    // Half the longer side would be 0.25. The radius is raised to 1, while the centre stays in the
    // middle of the small box.
    QCOMPARE(gradient->radius(), 1.0);
    QCOMPARE(gradient->center(), QPointF(0.25, 0.2));
    QCOMPARE(gradient->spread(), QGradient::PadSpread);

    // A mode of 7 yields a brush that paints nothing, neither an error nor a fallback colour.
    shape.setStyle(fillOnly(7));
    QCOMPARE(shape.makeFillBrush(QRectF(0, 0, 5, 5)).style(), Qt::NoBrush);
}

void TestShapeRendering::paint_shadow_offsetAndBlurred()
{
    // The square covers x 20 to 60 and its shadow x 70 to 110. The gap of 10 lets the shadow be
    // sampled without the shape on top of it. The caller owns the returned shape.
    auto makeShape = [](float blur) {
        auto* rect = BasicShape::rectangle(QRectF(20, 20, 40, 40));
        ShapeStyle style = fillOnly(FillSolid);
        style.fillColor = QColor(255, 255, 255);
        style.shadow.enabled = true;
        style.shadow.offsetX = 50;
        style.shadow.offsetY = 0;
        style.shadow.blurRadius = blur;
        style.shadow.color = QColor(0, 0, 0);
        style.shadow.opacity = 0.5f;
        rect->setStyle(style);
        return rect;
    };

    // Without blur the shadow is a sharp copy, 50 to the right, at half alpha.
    PathShape* sharp = makeShape(0.4f);
    QImage image = renderShape(sharp, QSize(160, 80));
    delete sharp;
    // An opacity of 0.5 on an opaque black shadow gives alpha 127.5, so 128 with a tolerance of 1.
    // The blur radius of 0.4 has to act as none: x = 115, only 5 past the edge, stays fully clear.
    QVERIFY2(near(image.pixel(90, 40), QColor(0, 0, 0, 128), 1), qPrintable(rgba(image.pixel(90, 40))));
    QCOMPARE(qAlpha(image.pixel(115, 40)), 0);
    QVERIFY(near(image.pixel(40, 40), QColor(255, 255, 255), 0));

    // Blur 8 spreads it past the edge and keeps the middle.
    PathShape* soft = makeShape(8);
    image = renderShape(soft, QSize(160, 80));
    delete soft;
    // The middle of the shadow is 20 away from each edge, too far in for a blur of 8 to thin it
    // noticeably.
    QVERIFY2(near(image.pixel(90, 40), QColor(0, 0, 0, 128), 2), qPrintable(rgba(image.pixel(90, 40))));
    const int outside = qAlpha(image.pixel(113, 40));
    QVERIFY2(outside > 5 && outside < 64, qPrintable(QString::number(outside)));
    // Right at the edge a symmetric blur leaves about half of the full 128, so roughly 64. The
    // wide ranges here and above fix the shape of the falloff without tying the test to one exact
    // blur.
    const int edge = qAlpha(image.pixel(110, 40));
    QVERIFY2(edge > 40 && edge < 90, qPrintable(QString::number(edge)));
}

void TestShapeRendering::paint_shadowTooLargeAtZoom_isDropped()
{
    // At zoom 10 the pixel scale stops at 4: a 1,100-wide shadow box needs 4,400 pixels.
    auto render = [](double width, double originX) {
        // Unlike in renderShape, the item stays in this scene, and the scene deletes it at the end
        // of the call. It must not be deleted here as well.
        QGraphicsScene scene;
        auto* rect = BasicShape::rectangle(QRectF(0, 0, width, 20));
        ShapeStyle style = fillOnly(FillSolid);
        style.fillColor = QColor(255, 255, 255);
        style.shadow.enabled = true;
        // Moved down by 5 without blur, the shadow covers y 5 to 25 while the shape covers y 0 to
        // 20. A strip of 5 below the shape shows the shadow alone.
        style.shadow.offsetX = 0;
        style.shadow.offsetY = 5;
        style.shadow.blurRadius = 0;
        style.shadow.opacity = 1;
        rect->setStyle(style);
        scene.addItem(rect);
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Ten pixels per unit; the window shows x originX..originX+10, y 15..25.
        scene.render(&painter, QRectF(0, 0, 100, 100), QRectF(originX, 15, 10, 10));
        painter.end();
        return image;
    };
    // The shadow shows below the shape's bottom edge (y 20..25 of the window).
    QImage narrow = render(900, 100);
    // Row 75 is y = 15 + 7.5 = 22.5, inside that strip. The box of 900 needs 900 * 4 = 3,600
    // pixels and is still drawn. No shadow colour was set, so the black expected next is the
    // default one.
    QCOMPARE(qAlpha(narrow.pixel(50, 75)), 255);
    QVERIFY(near(narrow.pixel(50, 75), QColor(0, 0, 0), 0));
    QImage wide = render(1100, 100);
    // The shadow is left out altogether, not drawn coarser. Row 25, checked below, is y = 17.5 and
    // lies within the shape.
    QCOMPARE(qAlpha(wide.pixel(50, 75)), 0);
    // The shape itself still paints.
    QVERIFY(near(wide.pixel(50, 25), QColor(255, 255, 255), 0));
}

void TestShapeRendering::setStyle_opacity_setsClampedItemOpacity()
{
    PathShape shape;
    ShapeStyle style;
    // The style holds opacity in percent, the graphics item as a fraction from 0 to 1: 50 becomes
    // 0.5.
    style.opacity = 50;
    shape.setStyle(style);
    QCOMPARE(shape.opacity(), 0.5);
    style.opacity = 150;
    shape.setStyle(style);
    QCOMPARE(shape.opacity(), 1.0);
    style.opacity = -3;
    shape.setStyle(style);
    QCOMPARE(shape.opacity(), 0.0);
    // Clamping applies to the item alone. The style gives back the number it was given, out of
    // range or not.
    QCOMPARE(shape.style().opacity, -3.0f);
}

void TestShapeRendering::text_multiLineAndAlignment_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<double>("shareOfGap"); // how much of the width difference goes to the left
    QTest::newRow("left") << int(Qt::AlignLeft) << 0.0;
    QTest::newRow("right") << int(Qt::AlignRight) << 1.0;
    QTest::newRow("centre") << int(Qt::AlignHCenter) << 0.5;
    // Neither flag asks for right or centre, so the lines start at the left. The vertical flag
    // must not disturb this, which means the value has to be tested by flag and not compared
    // whole.
    QTest::newRow("justify acts as left") << int(Qt::AlignJustify | Qt::AlignBottom) << 0.0;
}

void TestShapeRendering::text_multiLineAndAlignment()
{
    QFETCH(int, alignment);
    QFETCH(double, shareOfGap);

    // Two single-line texts serve as building blocks: their outlines, put in the right places,
    // must add up to the outline of the three-line text. All use the same font and size.
    std::unique_ptr<TextShape> wide(fixtures::dejaVuText(QStringLiteral("WWW"), 30));
    std::unique_ptr<TextShape> narrow(fixtures::dejaVuText(QStringLiteral("il"), 30));
    std::unique_ptr<TextShape> multi(fixtures::dejaVuText(QStringLiteral("WWW\n\nil"), 30));
    multi->setAlignment(Qt::Alignment(alignment));

    const QFontMetricsF metrics(multi->font());
    const double gap = metrics.horizontalAdvance(QStringLiteral("WWW"))
                       - metrics.horizontalAdvance(QStringLiteral("il"));
    // Guards the premise: if both lines were about equally wide, the alignments could not be told
    // apart.
    QVERIFY(gap > 10);

    // The third line's baseline is two line spacings below the first.
    const QRectF expectedThird = narrow->outlinePath().boundingRect().translated(
        gap * shareOfGap, 2 * metrics.lineSpacing());
    // The widest line stays at the left edge for each alignment, so the outline of "WWW" is used
    // unmoved. The empty second line draws nothing but still takes up one line spacing.
    const QRectF expected = wide->outlinePath().boundingRect().united(expectedThird);
    const QRectF actual = multi->outlinePath().boundingRect();
    QVERIFY2(std::abs(actual.left() - expected.left()) < 1e-6
                 && std::abs(actual.right() - expected.right()) < 1e-6
                 && std::abs(actual.top() - expected.top()) < 1e-6
                 && std::abs(actual.bottom() - expected.bottom()) < 1e-6,
             qPrintable(QStringLiteral("%1,%2 %3x%4 against %5,%6 %7x%8")
                            .arg(actual.x()).arg(actual.y()).arg(actual.width()).arg(actual.height())
                            .arg(expected.x()).arg(expected.y()).arg(expected.width())
                            .arg(expected.height())));
    // The first baseline sits at the ascent: "W" reaches down to it.
    QVERIFY(std::abs(wide->outlinePath().boundingRect().bottom() - metrics.ascent()) < 1.0);
}

void TestShapeRendering::text_familiesAndSetters()
{
    // The list must start with DejaVu Sans, because a new TextShape takes its first entry as the
    // family.
    const QStringList families = TextShape::availableFamilies();
    QVERIFY(!families.isEmpty());
    QCOMPARE(families.first(), QStringLiteral("DejaVu Sans"));
    TextShape text;
    QCOMPARE(text.fontFamily(), families.first());
    QCOMPARE(text.text(), QStringLiteral("Texto"));
    QCOMPARE(text.pointSize(), 24.0);
    QCOMPARE(text.alignment(), Qt::Alignment(Qt::AlignLeft));
    QVERIFY(text.isClosed());

    // The shape remembers the size as given, but the font it builds gets at least 1: QFont refuses
    // point sizes of zero or less.
    text.setPointSize(0);
    QCOMPARE(text.pointSize(), 0.0);
    QCOMPARE(text.font().pointSizeF(), 1.0);

    // Unchanged values schedule no repaint; a change does.
    QGraphicsScene scene;
    auto* shown = new TextShape;
    scene.addItem(shown);
    // A scene collects changes and emits changed from the event loop. The signal caused by addItem
    // must be delivered before the spy is attached, or it would be counted below.
    QCoreApplication::processEvents();
    QSignalSpy changed(&scene, &QGraphicsScene::changed);
    // These four calls repeat the values the shape already has: the defaults checked above and its
    // own family.
    shown->setPointSize(24);
    shown->setText(QStringLiteral("Texto"));
    shown->setAlignment(Qt::AlignLeft);
    shown->setFontFamily(shown->fontFamily());
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 0);
    // The counterpart to the zero above: it shows that the spy does see a real change, so the zero
    // means something.
    shown->setPointSize(25);
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 1);
}

// Returns the value of qExec, which is 0 when all tests passed, so a caller can combine the
// results of several test classes.
int runShapeRenderingTests(int argc, char** argv)
{
    TestShapeRendering test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shaperendering.moc"
