/*
 * Checks the SVG export by building small documents in memory, writing them to a temporary folder
 * and comparing the resulting text or the attributes of its elements. Most tests go through
 * exportChecked, which exports, tests that the XML is well formed and returns the bytes; on
 * failure it returns an empty array, so the caller's comparisons fail. Each test function or data
 * row gets a fresh folder from init, and cleanup disposes of it. The expected numbers follow the
 * same geometry rules as painting, such as the shadow margin and the clamping of gradient stops.
 */
#include "drawingfixtures.h"
#include "svgcheck.h"

#include "fendra/document/basicshape.h"
#include "fendra/document/pathshape.h"
#include "fendra/document/svgexporter.h"
#include "fendra/document/textshape.h"
#include "fendra/document/vectordocument.h"

#include "testsupport/filesizelimit.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that can't be opened yields the same empty array as an empty file, so callers compare
// against content that isn't empty.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSvgExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void export_simpleRectangle_exactBytes();
    void export_numberFormat_data();
    void export_numberFormat();
    void export_openPath_noGradientButShadow();
    void export_textContours_closeBeforeEveryMove();
    void export_opacityAttribute_data();
    void export_opacityAttribute();
    void export_gradients_idsUserSpaceAndStops();
    void export_shadowOnStraightLine_regionInUserSpace();
    void export_emptyOutlineAndTransform();
    void export_failures_keepOldFile();

private:
    // Exports into the temporary folder, checks well-formedness, returns the bytes.
    QByteArray exportChecked(const VectorDocument& document, const QString& name = "out.svg");

    // Created anew in init and released in cleanup; destroying it removes the folder unless that
    // was switched off.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before every test function and every data row, so no test sees files left by
// another.
void TestSvgExport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSvgExport::cleanup()
{
    // Keeps the folder of a failed test on disk so that its output can be inspected. This has to
    // be decided before reset, because the destructor removes the folder.
    if (QTest::currentTestFailed())
        m_dir->setAutoRemove(false);
    m_dir.reset();
}

QByteArray TestSvgExport::exportChecked(const VectorDocument& document, const QString& name)
{
    const QString path = m_dir->filePath(name);
    QString error;
    // A warning alone doesn't fail a test. The empty result does, once the caller compares it with
    // what it expects.
    if (!SvgExporter::exportToFile(&document, path, &error)) {
        qWarning("export failed: %s", qPrintable(error));
        return QByteArray();
    }
    QString message;
    bool missing = false;
    if (!svgcheck::wellFormed(path, &message, &missing)) {
        if (missing)
            qInfo("%s; well-formedness not checked", qPrintable(message));
        else
            qWarning("not well formed: %s", qPrintable(message));
        // If the check could not be carried out, the export still counts as usable and its bytes
        // are returned; only a file actually found to be malformed is rejected.
        if (!missing)
            return QByteArray();
    }
    return readFile(path);
}

void TestSvgExport::export_simpleRectangle_exactBytes()
{
    VectorDocument document;
    document.addShape(BasicShape::rectangle(QRectF(10, 20, 100, 60)));
    // Pins the whole output for the default page and style. The outline returns to its first point
    // before Z, the defs element is written even when empty, and neither an opacity nor a filter
    // attribute appears for a fully opaque shape without a shadow.
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"600\" viewBox=\"0 0 800 600\">\n"
        "  <defs>\n"
        "  </defs>\n"
        "  <path d=\"M 10 20 L 110 20 L 110 80 L 10 80 L 10 20 Z\" fill=\"#f9a825\" fill-opacity=\"1\" "
        "fill-rule=\"evenodd\" stroke=\"#212121\" stroke-opacity=\"1\" stroke-width=\"2\" "
        "stroke-linecap=\"round\" stroke-linejoin=\"round\" transform=\"matrix(1 0 0 1 0 0)\"/>\n"
        "</svg>\n";
    QCOMPARE(exportChecked(document), expected);
}

void TestSvgExport::export_numberFormat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Numbers carry at most 8 significant digits, without trailing zeros. Values below 0.0001
    // switch to an exponent, and so do those with more than 8 digits before the point: 12345678
    // still fits, while 123456789 is rounded to 1.2345679e+08.
    QTest::newRow("small exponent") << 0.00001 << "1e-05";
    QTest::newRow("just above the exponent") << 0.0001 << "0.0001";
    QTest::newRow("eight digits") << 12345678.0 << "12345678";
    QTest::newRow("large exponent") << 123456789.0 << "1.2345679e+08";
    QTest::newRow("third") << 1.0 / 3.0 << "0.33333333";
    QTest::newRow("trailing zeros") << 2.5 << "2.5";
    QTest::newRow("negative") << -40.125 << "-40.125";
}

void TestSvgExport::export_numberFormat()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    VectorDocument document;
    // The value appears once as an x and once as a y coordinate, so one row checks both places.
    // The zeros beside it must come out as a plain 0.
    PathShape* line = BasicShape::line(QPointF(value, 0), QPointF(0, value));
    ShapeStyle style;
    style.strokeWidth = 0.1f; // a float: still written as 0.1
    line->setStyle(style);
    document.addShape(line);
    const QList<svgcheck::Attributes> paths = svgcheck::elements(exportChecked(document), "path");
    QCOMPARE(paths.size(), 1);
    QCOMPARE(paths.first().value("d"), QStringLiteral("M %1 0 L 0 %1").arg(text));
    QCOMPARE(paths.first().value("stroke-width"), QStringLiteral("0.1"));
    // The style still has its default solid fill, but a line is an open path and is exported
    // without one.
    QCOMPARE(paths.first().value("fill"), QStringLiteral("none"));
}

void TestSvgExport::export_openPath_noGradientButShadow()
{
    VectorDocument document;
    PathShape* open = BasicShape::rectangle(QRectF(0, 0, 50, 50));
    // Opening the path makes the gradient pointless, so no definition may be written for it. The
    // stroke is still visible and casts a shadow, so the filter must remain.
    open->closed = false;
    ShapeStyle style;
    style.fillMode = FillLinearGradient;
    style.shadow.enabled = true;
    open->setStyle(style);
    document.addShape(open);
    const QByteArray svg = exportChecked(document);
    QVERIFY(svgcheck::elements(svg, "linearGradient").isEmpty());
    QCOMPARE(svgcheck::elements(svg, "filter").size(), 1);
    // value(0) returns an empty set of attributes if there is no path element, so a missing path
    // shows up as a failed comparison and not as an access past the end of the list.
    const svgcheck::Attributes path = svgcheck::elements(svg, "path").value(0);
    QCOMPARE(path.value("fill"), QStringLiteral("none"));
    QCOMPARE(path.value("filter"), QStringLiteral("url(#shadow0)"));
    QVERIFY(!path.value("d").contains('Z'));
}

void TestSvgExport::export_textContours_closeBeforeEveryMove()
{
    VectorDocument document;
    document.addShape(fixtures::dejaVuText(QStringLiteral("Bo8"), 30));
    const QString d = svgcheck::elements(exportChecked(document), "path").value(0).value("d");
    const int moves = int(d.count(QLatin1Char('M')));
    QVERIFY2(moves >= 5, qPrintable(d)); // B, o and 8 have holes
    // With n contours there are n - 1 places where one closes and the next begins. Together with
    // the final Z this makes n closings in all, so each contour is closed exactly once.
    QCOMPARE(int(d.count(QStringLiteral("Z M "))), moves - 1);
    QVERIFY(d.startsWith(QStringLiteral("M ")));
    QVERIFY(d.endsWith(QStringLiteral(" Z")));
    QCOMPARE(int(d.count(QLatin1Char('Z'))), moves);
}

void TestSvgExport::export_opacityAttribute_data()
{
    QTest::addColumn<float>("opacity");
    QTest::addColumn<QString>("attribute");
    QTest::newRow("half") << 50.0f << "0.5";
    // An empty text stands for an attribute that isn't written: 99.995 is close enough to 100 to
    // count as opaque, 99.98 is not.
    QTest::newRow("nearly full") << 99.995f << "";
    // The opacity is a float, and 99.98 has no exact float value. Divided by 100 and written with
    // 8 digits, the difference becomes visible as the trailing 3.
    QTest::newRow("just below") << 99.98f << "0.99980003";
}

void TestSvgExport::export_opacityAttribute()
{
    QFETCH(float, opacity);
    QFETCH(QString, attribute);
    VectorDocument document;
    PathShape* rect = BasicShape::rectangle(QRectF(0, 0, 10, 10));
    ShapeStyle style;
    style.opacity = opacity;
    rect->setStyle(style);
    document.addShape(rect);
    const svgcheck::Attributes path = svgcheck::elements(exportChecked(document), "path").value(0);
    QCOMPARE(path.value("opacity"), attribute);
    // Opacity on its own is a plain attribute; only a shadow calls for a filter.
    QVERIFY(!path.contains("filter"));
}

void TestSvgExport::export_gradients_idsUserSpaceAndStops()
{
    VectorDocument document;
    PathShape* first = BasicShape::rectangle(QRectF(0, 0, 200, 100));
    ShapeStyle radial;
    radial.fillMode = FillRadialGradient;
    radial.gradientStops = {{1.5f, QColor(0, 0, 255, 128)}, {0.5f, QColor(0, 255, 0)},
                            {-0.2f, QColor(255, 0, 0)}, {0.5f, QColor(9, 9, 9)}};
    first->setStyle(radial);
    document.addShape(first);
    // This shape needs no gradient but still uses up index 1. Ids follow the shape's position in
    // the document, so the third shape gets grad2 and not grad1.
    document.addShape(BasicShape::ellipse(QRectF(0, 0, 10, 10))); // solid
    PathShape* third = BasicShape::rectangle(QRectF(10, 10, 30, 30));
    ShapeStyle linear;
    linear.fillMode = FillLinearGradient;
    third->setStyle(linear);
    document.addShape(third);

    const QByteArray svg = exportChecked(document);
    const QList<svgcheck::Attributes> radials = svgcheck::elements(svg, "radialGradient");
    const QList<svgcheck::Attributes> linears = svgcheck::elements(svg, "linearGradient");
    QCOMPARE(radials.size(), 1);
    QCOMPARE(linears.size(), 1);
    QCOMPARE(radials.first().value("id"), QStringLiteral("grad0"));
    // A circle of half the larger side round the box's centre, as the painter does.
    QCOMPARE(radials.first().value("gradientUnits"), QStringLiteral("userSpaceOnUse"));
    QCOMPARE(radials.first().value("cx"), QStringLiteral("100"));
    QCOMPARE(radials.first().value("cy"), QStringLiteral("50"));
    QCOMPARE(radials.first().value("r"), QStringLiteral("100"));
    QCOMPARE(linears.first().value("id"), QStringLiteral("grad2"));
    // Left to right across the middle of the outline's box, in user space too.
    QCOMPARE(linears.first().value("gradientUnits"), QStringLiteral("userSpaceOnUse"));
    // The box spans x 10 to 40 and y 10 to 40, so the gradient line runs from x 10 to x 40 at the
    // middle height 25.
    QCOMPARE(linears.first().value("x1"), QStringLiteral("10"));
    QCOMPARE(linears.first().value("y1"), QStringLiteral("25"));
    QCOMPARE(linears.first().value("x2"), QStringLiteral("40"));
    QCOMPARE(linears.first().value("y2"), QStringLiteral("25"));

    // Stops clamped, sorted, and one per position as the painter keeps them.
    const QList<svgcheck::Attributes> stops = svgcheck::elements(svg, "stop");
    // Three stops remain of the radial gradient's four, since two share the position 0.5, and the
    // default stops of the linear one add two more. The radial gradient belongs to the first
    // shape, so its stops come first.
    QCOMPARE(stops.size(), 5);
    QStringList firstStops;
    for (int i = 0; i < 3; ++i)
        firstStops.append(stops.at(i).value("offset") + " " + stops.at(i).value("stop-color") + " "
                          + stops.at(i).value("stop-opacity"));
    // At 0.5 the later stop in the list wins, hence #090909 and not green. The alpha 128 / 255 is
    // held as a float, which gives 0.50196081 where a double would give 0.50196078.
    QCOMPARE(firstStops, (QStringList{"0 #ff0000 1", "0.5 #090909 1", "1 #0000ff 0.50196081"}));

    const QList<svgcheck::Attributes> paths = svgcheck::elements(svg, "path");
    QCOMPARE(paths.at(0).value("fill"), QStringLiteral("url(#grad0)"));
    QCOMPARE(paths.at(1).value("fill"), QStringLiteral("#f9a825"));
    QCOMPARE(paths.at(2).value("fill"), QStringLiteral("url(#grad2)"));
    QCOMPARE(paths.at(2).value("fill-rule"), QStringLiteral("evenodd"));
}

void TestSvgExport::export_shadowOnStraightLine_regionInUserSpace()
{
    VectorDocument document;
    // A horizontal line has a bounding box of height 0. A filter region given relative to that box
    // would have no height, so the region has to be in user space.
    PathShape* line = BasicShape::line(QPointF(10, 50), QPointF(110, 50));
    ShapeStyle style;
    style.strokeWidth = 4;
    style.shadow.enabled = true;
    style.shadow.offsetX = 3;
    style.shadow.offsetY = -6;
    style.shadow.blurRadius = 5;
    style.shadow.color = QColor(255, 0, 0, 128);
    style.shadow.opacity = 0.5f;
    line->setStyle(style);
    document.addShape(line);

    const QByteArray svg = exportChecked(document);
    const svgcheck::Attributes filter = svgcheck::elements(svg, "filter").value(0);
    // Margin: half the stroke 2, shadow 2 x 5 + 6, and 2 more: 20 on every side.
    QCOMPARE(filter.value("id"), QStringLiteral("shadow0"));
    QCOMPARE(filter.value("filterUnits"), QStringLiteral("userSpaceOnUse"));
    // The line runs from x 10 to 110 at y 50. Widened by 20 on each side it starts at (-10, 30)
    // and measures 100 + 40 by 0 + 40.
    QCOMPARE(filter.value("x"), QStringLiteral("-10"));
    QCOMPARE(filter.value("y"), QStringLiteral("30"));
    QCOMPARE(filter.value("width"), QStringLiteral("140"));
    QCOMPARE(filter.value("height"), QStringLiteral("40"));
    const svgcheck::Attributes drop = svgcheck::elements(svg, "feDropShadow").value(0);
    QCOMPARE(drop.value("dx"), QStringLiteral("3"));
    QCOMPARE(drop.value("dy"), QStringLiteral("-6"));
    // The standard deviation is half the blur radius: 5 / 2 = 2.5.
    QCOMPARE(drop.value("stdDeviation"), QStringLiteral("2.5"));
    QCOMPARE(drop.value("flood-color"), QStringLiteral("#ff0000"));
    // The colour's own alpha is multiplied by the shadow's opacity, about 0.502 x 0.5 = 0.251. The
    // expected text repeats the float division, because a double division would differ in the
    // eighth digit.
    QCOMPARE(drop.value("flood-opacity"), QString::number(double(128 / 255.0f) * 0.5, 'g', 8));
}

void TestSvgExport::export_emptyOutlineAndTransform()
{
    VectorDocument document;
    // A new PathShape has no outline, so it produces no path element, although its shadow filter
    // is still written.
    auto* empty = new PathShape;
    ShapeStyle shadowed;
    shadowed.shadow.enabled = true;
    empty->setStyle(shadowed);
    document.addShape(empty);
    PathShape* rect = BasicShape::rectangle(QRectF(0, 0, 10, 10));
    // QTransform takes its six values in the order in which SVG's matrix() lists them, so they
    // must appear unchanged and in sequence.
    rect->setTransform(QTransform(0.5, 0.25, -1, 2, 30.5, -4));
    document.addShape(rect);
    const QByteArray svg = exportChecked(document);
    const QList<svgcheck::Attributes> paths = svgcheck::elements(svg, "path");
    QCOMPARE(paths.size(), 1);
    QCOMPARE(paths.first().value("transform"), QStringLiteral("matrix(0.5 0.25 -1 2 30.5 -4)"));
    // The empty shape still has its index: its filter is shadow0.
    QCOMPARE(svgcheck::elements(svg, "filter").value(0).value("id"), QStringLiteral("shadow0"));
}

void TestSvgExport::export_failures_keepOldFile()
{
    VectorDocument document;
    // Two hundred ellipses make the output far larger than the 4,096 bytes allowed below, so the
    // export fails while writing and not when opening the file.
    for (int i = 0; i < 200; ++i)
        document.addShape(BasicShape::ellipse(QRectF(i, i, 50, 30)));
    const QString path = m_dir->filePath("keep.svg");
    QVERIFY(QFile(path).open(QIODevice::WriteOnly));
    {
        // The inner block closes the file, which flushes the old content to disk before the export
        // starts.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    QString error;
    bool exported = true;
    {
        // The limit lives only within this block, so it is gone before the results are checked and
        // the file is read back. Without the isActive check, a limit that didn't take effect would
        // look like an exporter fault.
        testsupport::FileSizeLimit limit(4096);
        QVERIFY(limit.isActive());
        exported = SvgExporter::exportToFile(&document, path, &error);
    }
    QVERIFY(!exported);
    QVERIFY(!error.isEmpty());
    // The old content must survive in full, so a failed export may neither truncate the target nor
    // leave a partial file in its place.
    QCOMPARE(readFile(path), QByteArray("old"));

    // The export must fail if the target folder doesn't exist. The error argument is left out
    // here, so a failure has to work without one.
    QVERIFY(!SvgExporter::exportToFile(&document, m_dir->filePath("no/such/folder.svg")));
}

// Passes on qExec's result, which is 0 only if no test failed.
int runSvgExportTests(int argc, char** argv)
{
    TestSvgExport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_svgexport.moc"
