/*
 * Each test builds a VectorDocument in memory, hands it to PngExporter, then judges the resulting
 * image, or the file read back from a QTemporaryDir, by size, pixels and error text. The slots
 * ending in _data supply rows that Qt Test feeds one by one to the slot of the same name without
 * that ending, so the two names must change together. Documents and folders are local to a test,
 * so no state passes between rows. Besides the picture itself, the tests hold the exporter to its
 * side effects: selection, pictures kept by shapes, and files already on disk.
 */
#include "drawingfixtures.h"

#include "fendra/document/basicshape.h"
#include "fendra/document/pathshape.h"
#include "fendra/document/pngexporter.h"
#include "fendra/document/textshape.h"
#include "fendra/document/vectordocument.h"

#include "testsupport/filesizelimit.h"
#include "testsupport/imagecompare.h"

#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Asks the reader for the size instead of loading a QImage. An unreadable file gives an invalid
// QSize, which matches no expected size.
QSize pngSize(const QString& path)
{
    return QImageReader(path).size();
}

// What QGraphicsScene::render gives for the artboard fitted into `size`.
QImage sceneRender(VectorDocument& document, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A QImage built from a size starts with undefined pixels, so without this fill the uncovered
    // parts of the reference would be random.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // KeepAspectRatio applies the smaller of the two ratios to both axes. An artboard of 399.6 x
    // 300.3 drawn into 800 x 600 gives 2.002 and 1.998, so everything is scaled by 1.998.
    document.scene()->render(&painter, QRectF(image.rect()), document.artboardRect(),
                             Qt::KeepAspectRatio);
    return image;
}

// Shapes of every kind over the whole artboard and past its edges: strokes, gradients,
// shadows, turned ones, text and half opacity.
void fillMixedDrawing(VectorDocument& document)
{
    for (int i = 0; i < 40; ++i) {
        // The multipliers scatter the boxes in a fixed pattern, so every run draws the same
        // picture. On a 400 x 300 artboard, i = 0 lies at (-30, -20) with size 30 x 20 and only
        // touches the corner, while i = 7 starts at x = 341, is 79 wide and crosses the right edge
        // at 420.
        const QRectF box(-30 + (i * 53) % 380, -20 + (i * 37) % 300, 30 + (i * 7) % 60, 20 + (i * 11) % 50);
        VectorShape* shape = nullptr;
        switch (i % 4) {
        case 0: shape = BasicShape::rectangle(box); break;
        case 1: shape = BasicShape::ellipse(box); break;
        case 2: shape = BasicShape::polygon(box, 5); break;
        default: {
            auto* text = fixtures::dejaVuText(QStringLiteral("Texto %1\nañadido").arg(i), 10 + i % 9);
            shape = text;
        }
        }
        ShapeStyle style;
        // The first test wins: i = 15 is divisible by both 3 and 5 and gets the linear gradient, i
        // = 5 the radial one, i = 1 a solid fill.
        style.fillMode = i % 3 == 0 ? FillLinearGradient : (i % 5 == 0 ? FillRadialGradient : FillSolid);
        style.fillColor = QColor::fromHsv((i * 47) % 360, 200, 220);
        // This uses the same remainder as the choice of shape, so width follows kind: rectangles
        // 0, ellipses 1, polygons 2, texts 3.
        style.strokeWidth = float(i % 4);
        style.opacity = i % 6 == 0 ? 50.0f : 100.0f;
        // Five shares no factor with four, so shadows reach all the kinds: i = 2 is a polygon, 7 a
        // text, 12 a rectangle, 17 an ellipse. Number 12 is also at half opacity.
        style.shadow.enabled = i % 5 == 2;
        style.shadow.blurRadius = 5;
        shape->setStyle(style);
        QTransform t;
        // QTransform applies the last call first: the box's centre moves to the origin, the shape
        // turns there, then moves back. It therefore turns in place.
        t.translate(box.center().x(), box.center().y()).rotate(i * 17).translate(-box.center().x(), -box.center().y());
        // Texts are created without the box, so they are moved to its corner and left unturned.
        // The other kinds already have their position in their geometry.
        shape->setTransform(i % 4 == 3 ? QTransform::fromTranslate(box.left(), box.top()) : t);
        document.addShape(shape);
    }
}

// Adds up what each shape reports, so a picture kept by a single shape is enough to change the
// total.
qint64 keptPictureBytes(const VectorDocument& document)
{
    qint64 bytes = 0;
    for (const VectorShape* shape : document.shapes())
        bytes += shape->keptPictureBytes();
    return bytes;
}

} // namespace

class TestPngExport : public QObject
{
    Q_OBJECT

private slots:
    void exportToFile_scaleClampedAndSidesRounded_data();
    void exportToFile_scaleClampedAndSidesRounded();
    void renderImage_thumbnailFitsTheBox_data();
    void renderImage_thumbnailFitsTheBox();
    void render_artboardOnlyTransparentAndScaled();
    void render_clearsTheSelection();
    void render_matchesTheScenesOwnRendering_data();
    void render_matchesTheScenesOwnRendering();
    void exportToFile_keepsNoPictureAtItsScale_data();
    void exportToFile_keepsNoPictureAtItsScale();
    void exportToFile_tooLarge_failsWithMessage_data();
    void exportToFile_tooLarge_failsWithMessage();
    void exportToFile_fullDisk_keepsOldFile();
};

void TestPngExport::exportToFile_scaleClampedAndSidesRounded_data()
{
    QTest::addColumn<QSizeF>("artboard");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("800x600 x3") << QSizeF(800, 600) << 3 << QSize(2400, 1800);
    QTest::newRow("12 is 8") << QSizeF(100, 50) << 12 << QSize(800, 400);
    QTest::newRow("0 is 1") << QSizeF(100, 50) << 0 << QSize(100, 50);
    QTest::newRow("negative is 1") << QSizeF(100, 50) << -4 << QSize(100, 50);
    // Shows the order of the steps: 100.5 rounds to 101 and doubles to 202, and 50.4 rounds to 50
    // and gives 100. Scaling first would give 201 and 101.
    QTest::newRow("rounded, then scaled") << QSizeF(100.5, 50.4) << 2 << QSize(202, 100);
}

void TestPngExport::exportToFile_scaleClampedAndSidesRounded()
{
    QFETCH(QSizeF, artboard);
    QFETCH(int, scale);
    QFETCH(QSize, expected);
    QTemporaryDir dir;
    VectorDocument document;
    document.setArtboardSize(artboard);
    document.addShape(BasicShape::rectangle(QRectF(5, 5, 20, 20)));
    const QString path = dir.filePath("out.png");
    QString error;
    QVERIFY2(PngExporter::exportToFile(&document, path, scale, &error), qPrintable(error));
    QCOMPARE(QImageReader(path).format(), QByteArray("png"));
    QCOMPARE(pngSize(path), expected);
}

void TestPngExport::renderImage_thumbnailFitsTheBox_data()
{
    QTest::addColumn<QSizeF>("artboard");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("4:3") << QSizeF(800, 600) << QSize(240, 180);
    QTest::newRow("square") << QSizeF(1080, 1080) << QSize(180, 180);
    // The box height sets the scale, 180 / 8192, which leaves a width of 0.35. A side never drops
    // below one pixel, otherwise the image would be empty.
    QTest::newRow("very tall") << QSizeF(16, 8192) << QSize(1, 180);
    QTest::newRow("very wide") << QSizeF(9000, 16) << QSize(240, 1);
    // 628 * 240 / 1000 is 150.72, so cutting off the fraction would give 150.
    QTest::newRow("rounded to nearest") << QSizeF(1000, 628) << QSize(240, 151);
}

void TestPngExport::renderImage_thumbnailFitsTheBox()
{
    QFETCH(QSizeF, artboard);
    QFETCH(QSize, expected);
    VectorDocument document;
    document.setArtboardSize(artboard);
    QCOMPARE(PngExporter::renderImage(&document, QSize(240, 180)).size(), expected);
}

void TestPngExport::render_artboardOnlyTransparentAndScaled()
{
    VectorDocument document;
    document.setArtboardSize(QSizeF(100, 80));
    document.addShape(fixtures::solidRect(QRectF(10, 10, 20, 20), QColor(255, 0, 0)));
    // Outside the artboard: cut off.
    document.addShape(fixtures::solidRect(QRectF(-50, 0, 40, 40), QColor(0, 255, 0)));
    document.addShape(fixtures::solidRect(QRectF(110, 0, 40, 40), QColor(0, 255, 0)));

    QTemporaryDir dir;
    QVERIFY(PngExporter::exportToFile(&document, dir.filePath("x4.png"), 4));
    const QImage image(dir.filePath("x4.png"));
    QCOMPARE(image.size(), QSize(400, 320));
    QVERIFY(image.hasAlphaChannel());
    // At scale 4 this pixel is artboard point (20, 20), the middle of the red square. The next
    // one, x = 38, is artboard 9.5, just left of the square's edge at 10.
    QCOMPARE(image.pixelColor(80, 80), QColor(255, 0, 0));
    QCOMPARE(image.pixelColor(38, 80).alpha(), 0);
    QCOMPARE(image.pixelColor(399, 319).alpha(), 0);
    // Red and empty pixels both have a green value of 0, so any other value must come from the
    // shapes outside the artboard. Every seventh pixel is sampled in both directions.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            QVERIFY(image.pixelColor(x, y).green() == 0);
}

void TestPngExport::render_clearsTheSelection()
{
    VectorDocument document;
    PathShape* rect = BasicShape::rectangle(QRectF(0, 0, 10, 10));
    document.addShape(rect);
    rect->setSelected(true);
    // Makes sure the selection took hold, since otherwise the checks for an empty one would pass
    // without proving anything.
    QCOMPARE(document.selectedShapes().size(), 1);
    // The image is dropped on purpose: only the effect on the selection counts here, seen both
    // through the document and through its scene.
    PngExporter::renderImage(&document, QSize(240, 180));
    QVERIFY(document.selectedShapes().isEmpty());
    QVERIFY(document.scene()->selectedItems().isEmpty());
}

void TestPngExport::render_matchesTheScenesOwnRendering_data()
{
    QTest::addColumn<QSizeF>("artboard");
    QTest::addColumn<int>("scale"); // 0: a thumbnail
    QTest::newRow("scale 1") << QSizeF(400, 300) << 1;
    QTest::newRow("scale 3") << QSizeF(400, 300) << 3;
    QTest::newRow("fractional artboard at scale 2") << QSizeF(399.6, 300.3) << 2;
    QTest::newRow("thumbnail") << QSizeF(400, 300) << 0;
    QTest::newRow("tall thumbnail") << QSizeF(200, 1000) << 0;
}

void TestPngExport::render_matchesTheScenesOwnRendering()
{
    QFETCH(QSizeF, artboard);
    QFETCH(int, scale);
    // Given a drawing of every kind of shape
    VectorDocument document;
    document.setArtboardSize(artboard);
    fillMixedDrawing(document);

    // When it is exported
    QImage exported;
    // Zero can serve as the thumbnail marker because exportToFile would treat it as 1, which has a
    // row of its own.
    if (scale == 0) {
        exported = PngExporter::renderImage(&document, QSize(240, 180));
    } else {
        QTemporaryDir dir;
        QVERIFY(PngExporter::exportToFile(&document, dir.filePath("x.png"), scale));
        // The pixels are loaded here, before the temporary folder is deleted at the end of this
        // block.
        exported = QImage(dir.filePath("x.png"));
    }

    // Then it shows what the scene renders itself (a shadow or an edge may round a few
    // levels apart: the transforms are the same up to the last bits)
    const QImage expected = sceneRender(document, exported.size());
    QVERIFY2(testsupport::agreement(exported, expected, 8) == 1.0,
             qPrintable(testsupport::worstDifference(exported, expected)));
}

void TestPngExport::exportToFile_keepsNoPictureAtItsScale_data()
{
    QTest::addColumn<bool>("shownFirst");
    QTest::newRow("never shown") << false;
    QTest::newRow("shown on a view") << true;
}

void TestPngExport::exportToFile_keepsNoPictureAtItsScale()
{
    QFETCH(bool, shownFirst);
    // Given shapes with shadows, shown on a view (which keeps their pictures) or not
    VectorDocument document;
    document.setArtboardSize(QSizeF(200, 150));
    for (int i = 0; i < 6; ++i) {
        PathShape* shape = fixtures::solidRect(QRectF(10 + 30 * i, 20 + 10 * i, 40, 30), Qt::blue);
        // Starts from the shape's own style so that the solid blue fill survives when the shadow
        // is added.
        ShapeStyle style = shape->style();
        style.shadow.enabled = true;
        style.shadow.blurRadius = 6;
        shape->setStyle(style);
        document.addShape(shape);
    }
    // Declared after the document so that it is destroyed first, while the scene it shows still
    // exists.
    QGraphicsView view(document.scene());
    if (shownFirst) {
        view.resize(300, 240);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Grabbing forces a paint right now, so the pictures are kept before they are counted,
        // whatever the window system has painted so far.
        view.viewport()->grab();
    }
    const qint64 before = keptPictureBytes(document);
    // Confirms the starting point of both rows: a shown drawing keeps something, an unshown one
    // nothing. Without it, the later comparison could be 0 with 0 in both.
    QCOMPARE(before > 0, shownFirst);

    // When the drawing is exported at four times its size
    QTemporaryDir dir;
    QVERIFY(PngExporter::exportToFile(&document, dir.filePath("x4.png"), 4));

    // Then the shapes keep what they kept before, and nothing at the export's scale
    QCOMPARE(keptPictureBytes(document), before);
    const QImage image(dir.filePath("x4.png"));
    QCOMPARE(image.size(), QSize(800, 600));
    // Pixel (100, 140) is artboard point (25, 35), inside the first rectangle, which spans 10 to
    // 50 by 20 to 50. Full opacity shows the shape itself was drawn there.
    QVERIFY(image.pixelColor(10 * 4 + 60, 20 * 4 + 60).alpha() == 255);
}

void TestPngExport::exportToFile_tooLarge_failsWithMessage_data()
{
    QTest::addColumn<QSizeF>("artboard");
    QTest::addColumn<int>("scale");
    QTest::newRow("wide at x8") << QSizeF(5000, 100) << 8;
    // 48000 x 32000 pixels at this scale, but 24 million at scale 1. That is under the 3e7 bound
    // in the test, so this row must also export successfully afterwards.
    QTest::newRow("large at x8") << QSizeF(6000, 4000) << 8;
    // 144 million pixels even unscaled, so the second export is skipped for this row, as it is for
    // the infinite width.
    QTest::newRow("huge at x1") << QSizeF(16000, 9000) << 1;
    QTest::newRow("infinite") << QSizeF(qInf(), 100) << 1;
}

void TestPngExport::exportToFile_tooLarge_failsWithMessage()
{
    QFETCH(QSizeF, artboard);
    QFETCH(int, scale);
    QTemporaryDir dir;
    VectorDocument document;
    document.setArtboardSize(artboard);
    document.addShape(BasicShape::rectangle(QRectF(5, 5, 20, 20)));
    QString error;
    QVERIFY(!PngExporter::exportToFile(&document, dir.filePath("big.png"), scale, &error));
    QVERIFY2(error.contains(QStringLiteral("demasiado grande")), qPrintable(error));
    // A refused export must leave nothing behind, not even an empty file.
    QVERIFY(!QFile::exists(dir.filePath("big.png")));
    // The same document still exports at a size that fits, when it has one.
    if (qIsFinite(artboard.width()) && artboard.width() * artboard.height() < 3e7)
        QVERIFY(PngExporter::exportToFile(&document, dir.filePath("ok.png"), 1, &error));
}

void TestPngExport::exportToFile_fullDisk_keepsOldFile()
{
    QTemporaryDir dir;
    VectorDocument document;
    // Many overlapping gradient ellipses make a picture that compresses poorly, so that the PNG
    // outgrows the 8192 bytes allowed below.
    for (int i = 0; i < 60; ++i) {
        PathShape* shape = BasicShape::ellipse(QRectF(i * 13 % 700, i * 29 % 500, 90, 60));
        ShapeStyle style;
        style.fillMode = 2 + i % 2;
        shape->setStyle(style);
        document.addShape(shape);
    }
    const QString path = dir.filePath("keep.png");
    {
        // The inner block closes the file, which flushes "old" to disk before the export starts.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    QString error;
    bool exported = true;
    {
        // The limit lasts only for this block, so the checks and any test output that follow can
        // write normally. The result is therefore declared outside it.
        testsupport::FileSizeLimit limit(8192);
        QVERIFY(limit.isActive());
        exported = PngExporter::exportToFile(&document, path, 2, &error);
    }
    QVERIFY(!exported);
    QVERIFY(!error.isEmpty());
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    // The old bytes survive only if the exporter leaves the target untouched until the new picture
    // is completely written.
    QCOMPARE(old.readAll(), QByteArray("old"));
}

// Returns the result of qExec, which is 0 when every test passed.
int runPngExportTests(int argc, char** argv)
{
    TestPngExport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pngexport.moc"
