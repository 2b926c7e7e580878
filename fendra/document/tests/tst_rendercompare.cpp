// The PNG export against the SVG export as librsvg renders it: the two renderers must
// agree on nearly every pixel for the fixture drawings.
#include "drawingfixtures.h"
#include "svgcheck.h"

#include "testsupport/imagecompare.h"
#include "testsupport/screencolors.h"

#include "fendra/document/basicshape.h"
#include "fendra/document/emojitext.h"
#include "fendra/document/pathshape.h"
#include "fendra/document/pngexporter.h"
#include "fendra/document/svgexporter.h"
#include "fendra/document/textshape.h"
#include "fendra/document/vectordocument.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// At x1 an image has 400 x 300 = 120000 pixels, so up to 600 may disagree; at x2 it has 480000 and
// 2400 may.
constexpr double kRequiredAgreement = 0.995;
constexpr int kTolerance = 16;

using Builder = std::function<void(VectorDocument&)>;

// The other ShapeStyle fields keep their defaults. The fixtures turn a stroke off with a
// transparent colour and width 0 together, and pass an invalid QColor() as the fill where it plays
// no part.
ShapeStyle style(int fillMode, QColor fill, QColor stroke, float width)
{
    ShapeStyle s;
    s.fillMode = fillMode;
    s.fillColor = fill;
    s.strokeColor = stroke;
    s.strokeWidth = width;
    return s;
}

// Callers pass a newly made shape and let go of it: nothing here touches or deletes it after
// addShape.
void add(VectorDocument& document, PathShape* shape, const ShapeStyle& s, const QTransform& t = {})
{
    shape->setStyle(s);
    shape->setTransform(t);
    document.addShape(shape);
}

// Rotation by `degrees` round `centre`, then the extra scale, as the selection tool composes.
QTransform around(QPointF centre, double degrees, double sx = 1, double sy = 1)
{
    // QTransform puts each call in front of the earlier ones, so a point meets them in reverse:
    // moved to the origin, scaled, turned, moved back. The centre stays put. With centre (110,
    // 215), 0 degrees and scale 1.8, 0.6, the corner (60, 170) becomes (-50, -45), then (-90,
    // -27), and lands at (20, 188).
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.rotate(degrees);
    t.scale(sx, sy);
    t.translate(-centre.x(), -centre.y());
    return t;
}

void rectangles(VectorDocument& d)
{
    add(d, BasicShape::rectangle(QRectF(30, 30, 120, 70)), style(FillSolid, QColor("#f9a825"), QColor("#212121"), 3),
        around({90, 65}, 30));
    // A negative scale factor mirrors the shape. Together with the turn and the uneven scale it
    // gives a matrix with a negative determinant, which both exports have to carry through.
    add(d, BasicShape::rectangle(QRectF(200, 40, 140, 60)), style(FillSolid, QColor("#1e88e5"), QColor("#0d47a1"), 5),
        around({270, 70}, -15, -1, 1.6));
    add(d, BasicShape::rectangle(QRectF(60, 170, 100, 90)), style(FillSolid, QColor("#43a047"), QColor(0, 0, 0, 0), 0),
        around({110, 215}, 0, 1.8, 0.6));
    add(d, BasicShape::rectangle(QRectF(250, 160, 90, 90)), style(FillNone, QColor(), QColor("#8e24aa"), 7),
        around({295, 205}, 45, 1, -1));
}

PathShape* rounded(const QRectF& r, float radius)
{
    PathShape* shape = BasicShape::rectangle(r);
    for (AnchorPoint& a : shape->anchors)
        a.radius = radius;
    return shape;
}

void roundedRectangles(VectorDocument& d)
{
    add(d, rounded(QRectF(30, 30, 140, 90), 20), style(FillSolid, QColor("#e53935"), QColor("#212121"), 2),
        around({100, 75}, 20));
    // Two corners of radius 60 would need 120 along a side of 80, so they cannot all have it in
    // full. Both exports must settle on the same smaller rounding.
    add(d, rounded(QRectF(210, 40, 120, 80), 60), style(FillSolid, QColor("#00838f"), QColor("#004d40"), 4),
        around({270, 80}, -35, -1.3, 0.8));
    add(d, rounded(QRectF(80, 170, 200, 90), 12), style(FillNone, QColor(), QColor("#f57c00"), 6),
        around({180, 215}, 8, 1, -1));
}

void ellipses(VectorDocument& d)
{
    add(d, BasicShape::ellipse(QRectF(30, 30, 150, 80)), style(FillSolid, QColor("#fdd835"), QColor("#5d4037"), 3),
        around({105, 70}, 35));
    // A circle of 100 that the transform makes an ellipse 150 wide and 50 high.
    add(d, BasicShape::ellipse(QRectF(220, 50, 100, 100)), style(FillSolid, QColor("#7cb342"), QColor(0, 0, 0), 1),
        around({270, 100}, 0, 1.5, 0.5));
    add(d, BasicShape::ellipse(QRectF(90, 170, 160, 90)), style(FillNone, QColor(), QColor("#3949ab"), 9),
        around({170, 215}, -50, -1, 1));
}

void polygons(VectorDocument& d)
{
    add(d, BasicShape::polygon(QRectF(30, 30, 120, 120), 5), style(FillSolid, QColor("#ab47bc"), QColor("#212121"), 2),
        around({90, 90}, 17));
    add(d, BasicShape::polygon(QRectF(200, 30, 150, 110), 6), style(FillSolid, QColor("#26a69a"), QColor("#ffffff"), 4),
        around({275, 85}, -25, 1, -1));
    add(d, BasicShape::polygon(QRectF(110, 170, 140, 100), 3), style(FillSolid, QColor("#ef5350"), QColor(0, 0, 0, 0), 0),
        around({180, 220}, 180, 1.4, 0.7));
}

void openStrokes(VectorDocument& d)
{
    // The lines start 30 apart and slope by 10 over their length, so even the 14 wide one stays
    // clear of its neighbour and all have antialiased edges.
    const float widths[] = {1, 2.5f, 6, 14};
    for (int i = 0; i < 4; ++i) {
        add(d, BasicShape::line(QPointF(30, 30 + i * 30), QPointF(200, 40 + i * 30)),
            style(FillSolid, QColor(), QColor::fromHsv(i * 70, 200, 180), widths[i]));
    }
    auto* curve = new PathShape;
    AnchorPoint a;
    a.pos = QPointF(230, 40);
    a.handleOut = QPointF(60, 0);
    // The middle anchor is the smooth one: its two handles are exact opposites, so the curve runs
    // through it without a corner.
    AnchorPoint b;
    b.pos = QPointF(330, 150);
    b.type = SmoothAnchor;
    b.handleIn = QPointF(0, -50);
    b.handleOut = QPointF(0, 50);
    AnchorPoint c;
    c.pos = QPointF(250, 250);
    c.handleIn = QPointF(40, 20);
    curve->anchors = {a, b, c};
    // Open: the fill mode is ignored by both.
    add(d, curve, style(FillSolid, QColor("#ff0000"), QColor("#1565c0"), 5), around({280, 150}, 10, -1, 1));
    // Opening the rectangle drops the segment from the last anchor back to the first. The rounded
    // anchors 1 and 2 lie inside the open path, where a corner still exists; the first and last
    // are now its ends.
    PathShape* zigzag = BasicShape::rectangle(QRectF(40, 170, 140, 90));
    zigzag->closed = false;
    zigzag->anchors[1].radius = 25;
    zigzag->anchors[2].radius = 25;
    add(d, zigzag, style(FillLinearGradient, QColor(), QColor("#2e7d32"), 8));
}

void text(VectorDocument& d)
{
    TextShape* title = fixtures::dejaVuText(QStringLiteral("Fendra dibuja\ncon texto"), 28);
    title->setStyle(style(FillSolid, QColor("#263238"), QColor(0, 0, 0, 0), 0));
    title->setTransform(QTransform::fromTranslate(20, 20));
    d.addShape(title);
    TextShape* turned = fixtures::dejaVuText(QStringLiteral("¡Hola, ñandú!"), 22);
    turned->setAlignment(Qt::AlignHCenter);
    turned->setStyle(style(FillSolid, QColor("#ff7043"), QColor("#3e2723"), 1));
    // With QTransform's operator* the left side applies first: the text is moved to (60, 150) and
    // then turned about (150, 190), a point in document coordinates.
    turned->setTransform(QTransform::fromTranslate(60, 150) * around({150, 190}, -12));
    d.addShape(turned);
    TextShape* right = fixtures::dejaVuText(QStringLiteral("derecha\nabajo"), 16);
    right->setAlignment(Qt::AlignRight);
    right->setStyle(style(FillSolid, QColor("#5e35b1"), QColor(0, 0, 0, 0), 0));
    // Upside down and stretched: x becomes 1.3x + 250 and y becomes 290 - 0.9y, so the text runs
    // upwards from y = 290. The local point (10, 20) lands at (263, 272).
    right->setTransform(QTransform(1.3, 0, 0, -0.9, 250, 290));
    d.addShape(right);
}

// The stops are stored just as given, unsorted and unclamped, so the renderers meet the odd lists
// below as they are.
ShapeStyle gradient(int mode, const QList<GradientStop>& stops)
{
    ShapeStyle s = style(mode, QColor(), QColor("#212121"), 2);
    s.gradientStops = stops;
    return s;
}

void linearGradients(VectorDocument& d)
{
    add(d, BasicShape::rectangle(QRectF(30, 30, 180, 80)),
        gradient(FillLinearGradient, {{0, QColor("#f9a825")}, {1, QColor("#e53935")}}), around({120, 70}, 25));
    // The stops are out of order on purpose. SVG raises an offset that is below the one before it,
    // so written in this order all three would end up at 0.8; the colours agree only if the export
    // orders them.
    add(d, BasicShape::ellipse(QRectF(230, 40, 130, 90)),
        gradient(FillLinearGradient, {{0.8f, QColor("#1e88e5")}, {0.2f, QColor("#fdd835")}, {0.5f, QColor("#43a047")}}),
        around({295, 85}, -40, -1, 1));
    // Out-of-range stops: both sides clamp them.
    add(d, BasicShape::polygon(QRectF(80, 160, 200, 110), 6),
        gradient(FillLinearGradient, {{-0.3f, QColor("#00838f")}, {1.4f, QColor("#ffffff")}}),
        around({180, 215}, 0, 1.2, 0.8));
}

void radialGradients(VectorDocument& d)
{
    add(d, BasicShape::rectangle(QRectF(30, 30, 110, 110)),
        gradient(FillRadialGradient, {{0, QColor("#ffffff")}, {1, QColor("#6a1b9a")}}), around({85, 85}, 20));
    add(d, BasicShape::ellipse(QRectF(190, 30, 120, 120)),
        gradient(FillRadialGradient, {{0, QColor("#fff176")}, {0.6f, QColor("#f57c00")}, {1, QColor("#b71c1c")}}),
        around({250, 90}, 0, 1.3, 0.8));
    // The first stop is at 0.2, so the middle fifth of the radius must be filled evenly with that
    // colour.
    add(d, BasicShape::polygon(QRectF(60, 170, 100, 100), 8),
        gradient(FillRadialGradient, {{0.2f, QColor("#e0f7fa")}, {1, QColor("#006064")}}), around({110, 220}, 0, -1, 1));
    // Not square: the SVG writes the same circle the painter uses.
    add(d, BasicShape::rectangle(QRectF(200, 180, 160, 70)),
        gradient(FillRadialGradient, {{0, QColor("#c8e6c9")}, {1, QColor("#1b5e20")}}));
}

// The style is taken by value, so the caller's own is left without a shadow.
ShapeStyle shadowed(ShapeStyle s, float dx, float dy, float blur, QColor color, float opacity)
{
    s.shadow.enabled = true;
    s.shadow.offsetX = dx;
    s.shadow.offsetY = dy;
    s.shadow.blurRadius = blur;
    s.shadow.color = color;
    s.shadow.opacity = opacity;
    return s;
}

void shadows(VectorDocument& d)
{
    add(d, BasicShape::rectangle(QRectF(40, 40, 120, 80)),
        shadowed(style(FillSolid, QColor("#ffca28"), QColor("#212121"), 2), 6, 6, 8, QColor(0, 0, 0), 0.5f));
    // The shape is turned, so the exports must also agree on whether the shadow's offset turns
    // with it.
    add(d, BasicShape::ellipse(QRectF(220, 40, 120, 90)),
        shadowed(style(FillSolid, QColor("#4fc3f7"), QColor(0, 0, 0, 0), 0), -5, 8, 4, QColor("#1a237e"), 0.7f),
        around({280, 85}, 25));
    // Straight lines with shadows: an empty bounding box in one direction.
    add(d, BasicShape::line(QPointF(40, 190), QPointF(200, 190)),
        shadowed(style(FillNone, QColor(), QColor("#d81b60"), 6), 0, 7, 3, QColor(0, 0, 0), 0.6f));
    // The upright line has a box of no width, as the level one has a box of no height. An SVG
    // filter region given in fractions of such a box has no area, and the line would vanish along
    // with its shadow.
    add(d, BasicShape::line(QPointF(260, 160), QPointF(260, 270)),
        shadowed(style(FillNone, QColor(), QColor("#00897b"), 5), 8, 0, 5, QColor(0, 0, 0), 0.6f));
}

// The name labels the test rows and also becomes part of the output file names, so two fixtures
// with the same name would overwrite each other's files.
struct Fixture
{
    const char* name;
    Builder build;
};

// Built on the first call and then fixed. Test rows hold an index into this list, so its order
// must be the same for the data function and the test.
const QList<Fixture>& allFixtures()
{
    static const QList<Fixture> list = {
        {"rectangles", rectangles},       {"rounded rectangles", roundedRectangles},
        {"ellipses", ellipses},           {"polygons", polygons},
        {"open strokes", openStrokes},    {"text", text},
        {"linear gradients", linearGradients}, {"radial gradients", radialGradients},
        {"shadows", shadows},
    };
    return list;
}

// The result is empty when the tool is not on PATH, which initTestCase takes as "no librsvg".
QString findTool(const QString& name)
{
    return QStandardPaths::findExecutable(name);
}

// Renders at exactly `size` pixels. `message` must not be null: it receives the tool's error
// output even on success, or the timeout text.
bool rsvgRender(const QString& svg, const QString& png, QSize size, QString* message)
{
    QProcess process;
    // The arguments go as a list with no shell between, so paths with spaces need no quoting.
    process.start(findTool(QStringLiteral("rsvg-convert")),
                  {QStringLiteral("-w"), QString::number(size.width()), QStringLiteral("-h"),
                   QString::number(size.height()), QStringLiteral("-f"), QStringLiteral("png"),
                   QStringLiteral("-o"), png, svg});
    // This is also false when the program could not be started, so the message covers that case
    // too.
    if (!process.waitForFinished(60000)) {
        *message = QStringLiteral("rsvg-convert did not finish");
        return false;
    }
    *message = QString::fromLocal8Bit(process.readAllStandardError());
    // An exit code means nothing after a crash, so both are checked.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Whether this librsvg draws feDropShadow: a square with a far offset shadow shows it.
bool rsvgDrawsDropShadows(const QString& folder, QString* message)
{
    VectorDocument probe;
    probe.setArtboardSize(QSizeF(100, 100));
    // The square covers 10 to 40 and its shadow, offset by 40, covers 50 to 80. The pixel read
    // below at (65, 65) is therefore the middle of the shadow and well away from the square; with
    // a blur of 1 and full opacity it should be nearly opaque.
    add(probe, BasicShape::rectangle(QRectF(10, 10, 30, 30)),
        shadowed(style(FillSolid, QColor(255, 255, 255), QColor(0, 0, 0, 0), 0), 40, 40, 1, QColor(0, 0, 0), 1));
    const QString svg = folder + QStringLiteral("/probe.svg");
    const QString png = folder + QStringLiteral("/probe.png");
    if (!SvgExporter::exportToFile(&probe, svg) || !rsvgRender(svg, png, QSize(100, 100), message))
        return false;
    return QImage(png).pixelColor(65, 65).alpha() > 200;
}

// feDropShadow written out as the blur, offset, flood and merge primitives it stands for,
// for a librsvg that does not know it (it then drops the whole element).
QByteArray expandDropShadows(const QByteArray& svg)
{
    // This matches only the exact attribute order and spacing written here. If the SVG export
    // changes either, the text passes through unexpanded.
    static const QRegularExpression drop(QStringLiteral(
        "<feDropShadow dx=\"([^\"]*)\" dy=\"([^\"]*)\" stdDeviation=\"([^\"]*)\" "
        "flood-color=\"([^\"]*)\" flood-opacity=\"([^\"]*)\"/>"));
    QString text = QString::fromUtf8(svg);
    // A primitive without `in` takes the previous result: the offset moves the blur, and the
    // composite keeps the flood colour only where the moved blur is. The first merge node takes
    // that as the shadow, and the source graphic goes on top. Swapping primitives would change
    // what each one reads.
    text.replace(drop, QStringLiteral(
        "<feGaussianBlur in=\"SourceAlpha\" stdDeviation=\"\\3\"/>"
        "<feOffset dx=\"\\1\" dy=\"\\2\" result=\"offsetblur\"/>"
        "<feFlood flood-color=\"\\4\" flood-opacity=\"\\5\"/>"
        "<feComposite in2=\"offsetblur\" operator=\"in\"/>"
        "<feMerge><feMergeNode/><feMergeNode in=\"SourceGraphic\"/></feMerge>"));
    return text.toUtf8();
}

} // namespace

// initTestCase fills the members once, before any test; the tests only read the two flags and
// share the folder.
class TestRenderCompare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pngAgreesWithRsvg_data();
    void pngAgreesWithRsvg();
    void emoji_rsvgPlacesThemWhereThePngDoes();

private:
    bool m_haveRsvg = false;
    // Also false when there is no rsvg-convert, but then the tests have skipped before reading it.
    bool m_dropShadows = false;
    QString m_shadowMessage;
    QTemporaryDir m_dir;
};

void TestRenderCompare::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A missing tool is no failure here: each test checks the flag and skips itself.
    m_haveRsvg = !findTool(QStringLiteral("rsvg-convert")).isEmpty();
    if (m_haveRsvg)
        m_dropShadows = rsvgDrawsDropShadows(m_dir.path(), &m_shadowMessage);
    // Kept for a look when the environment asks for it.
    if (qEnvironmentVariableIsSet("FENDRA_KEEP_RENDERS"))
        m_dir.setAutoRemove(false);
}

void TestRenderCompare::pngAgreesWithRsvg_data()
{
    QTest::addColumn<int>("fixture");
    QTest::addColumn<int>("scale");
    // Two rows for each fixture, such as "ellipses x1" and "ellipses x2"; the nine fixtures give
    // 18.
    for (int i = 0; i < allFixtures().size(); ++i) {
        QTest::newRow(qPrintable(QStringLiteral("%1 x1").arg(allFixtures().at(i).name))) << i << 1;
        QTest::newRow(qPrintable(QStringLiteral("%1 x2").arg(allFixtures().at(i).name))) << i << 2;
    }
}

void TestRenderCompare::pngAgreesWithRsvg()
{
    QFETCH(int, fixture);
    QFETCH(int, scale);
    if (!m_haveRsvg)
        QSKIP("rsvg-convert is not on PATH (package librsvg2-bin): renderers not compared");
    const Fixture& f = allFixtures().at(fixture);

    VectorDocument document;
    document.setArtboardSize(QSizeF(400, 300));
    f.build(document);

    // "rounded rectangles" at scale 2 gives rounded_rectangles_x2, so no row writes over another's
    // files.
    const QString base = m_dir.filePath(QString::fromLatin1(f.name).replace(' ', '_')
                                        + QStringLiteral("_x%1").arg(scale));
    QString error;
    // Only the PNG export is told the scale. The SVG is the same at both, and rsvgRender gets the
    // larger size instead.
    QVERIFY2(PngExporter::exportToFile(&document, base + ".png", scale, &error), qPrintable(error));
    QVERIFY2(SvgExporter::exportToFile(&document, base + ".svg", &error), qPrintable(error));
    QString message;
    bool missing = false;
    // The check is let through when svgcheck reports `missing`.
    QVERIFY2(svgcheck::wellFormed(base + ".svg", &message, &missing) || missing, qPrintable(message));
    QString rendered = base + QStringLiteral(".svg");
    const QByteArray svg = [&] {
        QFile file(rendered);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    if (svg.contains("<feDropShadow") && !m_dropShadows) {
        qInfo("this librsvg does not draw feDropShadow (it drops the shape%s); the shadows "
              "are compared through the equivalent blur, offset, flood and merge primitives",
              qPrintable(m_shadowMessage.isEmpty() ? QString() : QStringLiteral(": ") + m_shadowMessage));
        // The expanded copy has its own name, so the exported SVG stays as it was written.
        rendered = base + QStringLiteral(".expanded.svg");
        // The file closes at the end of this block, so its contents are on disk before
        // rsvg-convert opens it.
        QFile file(rendered);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(expandDropShadows(svg));
    }
    QVERIFY2(rsvgRender(rendered, base + ".rsvg.png", QSize(400, 300) * scale, &message),
             qPrintable(message));

    const QImage ours(base + ".png");
    const QImage theirs(base + ".rsvg.png");
    // An image that failed to load is null and has no size, so it stops here and not in the pixel
    // comparison.
    QCOMPARE(ours.size(), QSize(400, 300) * scale);
    QCOMPARE(theirs.size(), ours.size());
    // Something was drawn: a blank pair would agree trivially.
    int opaque = 0;
    // Every third pixel each way is enough: 134 x 100 = 13400 samples at x1, of which more than
    // 200 must be mostly opaque.
    for (int y = 0; y < ours.height(); y += 3)
        for (int x = 0; x < ours.width(); x += 3)
            opaque += ours.pixelColor(x, y).alpha() > 128 ? 1 : 0;
    QVERIFY2(opaque > 200, qPrintable(QString::number(opaque)));

    const double share = testsupport::agreement(ours, theirs, kTolerance);
    qInfo("%s x%d: %.4f%% of pixels within %d", f.name, scale, share * 100, kTolerance);
    QVERIFY2(share >= kRequiredAgreement,
             qPrintable(QStringLiteral("%1: only %2% agree; worst at %3 (files in %4)")
                            .arg(f.name)
                            .arg(share * 100, 0, 'f', 3)
                            .arg(testsupport::worstDifference(ours, theirs), m_dir.path())));
    if (QTest::currentTestFailed())
        m_dir.setAutoRemove(false);
}

void TestRenderCompare::emoji_rsvgPlacesThemWhereThePngDoes()
{
    if (!m_haveRsvg)
        QSKIP("rsvg-convert is not on PATH (package librsvg2-bin): renderers not compared");
    if (emojitext::installedFamily().isEmpty())
        QSKIP("no colour emoji font installed (package fonts-noto-color-emoji)");
    // Given a word and an emoji, turned, so the emoji's text in the SVG must follow the shape
    VectorDocument document;
    document.setArtboardSize(QSizeF(400, 200));
    // The word is a dark, nearly grey colour, so that the search for colourful pixels finds the
    // emoji alone.
    TextShape* text = fixtures::dejaVuText(QStringLiteral("Hola 😀"), 28);
    text->setStyle(style(FillSolid, QColor("#263238"), QColor(0, 0, 0, 0), 0));
    text->setTransform(QTransform::fromTranslate(60, 40) * around({150, 90}, 15));
    document.addShape(text);
    const QString base = m_dir.filePath(QStringLiteral("emoji"));
    QVERIFY(PngExporter::exportToFile(&document, base + ".png", 1));
    QVERIFY(SvgExporter::exportToFile(&document, base + ".svg"));
    QString message;
    QVERIFY2(rsvgRender(base + ".svg", base + ".rsvg.png", QSize(400, 200), &message), qPrintable(message));

    // Then librsvg draws the emoji (as a single-colour silhouette: it draws text as outlines)
    // where the PNG shows it in colour
    const QImage ours(base + ".png");
    const QImage theirs(base + ".rsvg.png");
    const QRect ourEmoji = testsupport::pixelBounds(ours, ours.rect(), testsupport::isColourful);
    // Without this an empty or tiny box, from an emoji missing in the PNG, would make the
    // comparison below meaningless.
    QVERIFY(ourEmoji.width() > 20 && ourEmoji.height() > 20);
    // Around the emoji only: the word is far enough left to stay out of this box.
    const QRect around = ourEmoji.adjusted(-8, -8, 8, 8);
    // Searched by opacity, since the silhouette has no colours to look for.
    const QRect theirEmoji =
        testsupport::pixelBounds(theirs, around, [](const QColor& c) { return c.alpha() > 128; });
    const QString where = QStringLiteral("ours %1,%2 %3x%4, librsvg's %5,%6 %7x%8 (files in %9)")
                              .arg(ourEmoji.x()).arg(ourEmoji.y()).arg(ourEmoji.width()).arg(ourEmoji.height())
                              .arg(theirEmoji.x()).arg(theirEmoji.y()).arg(theirEmoji.width())
                              .arg(theirEmoji.height()).arg(m_dir.path());
    // Their silhouette keeps only the glyph's darker parts, so the boxes differ a little; the
    // same place and size means their centre inside ours and most of theirs overlapping it.
    QVERIFY2(!theirEmoji.isNull(), qPrintable(where));
    QVERIFY2(ourEmoji.contains(theirEmoji.center()), qPrintable(where));
    const QRect common = ourEmoji.intersected(theirEmoji);
    // Doubling one side avoids a division: at least half of their box must lie in ours. If theirs
    // is 24 x 24 = 576, an overlap of 20 x 16 gives 640 and passes, while 20 x 14 gives 560 and
    // fails.
    QVERIFY2(common.width() * common.height() * 2 >= theirEmoji.width() * theirEmoji.height(),
             qPrintable(where));
    if (QTest::currentTestFailed())
        m_dir.setAutoRemove(false);
}

// Returns what qExec returns: 0 when no test failed.
int runRenderCompareTests(int argc, char** argv)
{
    TestRenderCompare test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rendercompare.moc"
