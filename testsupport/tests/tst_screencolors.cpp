/*
 * Pins down the colour helpers of testsupport with inputs whose answers can be worked out by hand.
 * One data-driven test feeds pairs of colours to the contrast calculation. The other paints a ten
 * by ten image and runs the area scans over rectangles that include, just miss or lie wholly
 * outside its two odd pixels. runScreenColorTests hands the suite to execOwnTests, so it can share
 * a binary and a command line with other suites.
 */
#include "testsupport/screencolors.h"
#include "testsupport/testselect.h"

#include <QImage>
#include <QRect>
#include <QTest>

class TestScreenColors : public QObject
{
    Q_OBJECT

private slots:
    void contrastRatio_knownPairs_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        // The WCAG ratio is (lighter + 0.05) / (darker + 0.05) in relative luminance, so white (1)
        // on black (0) gives 1.05 / 0.05 = 21, the highest value possible.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("either order") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("same colour") << QColor("#00838F") << QColor("#00838F") << 1.0;
        QTest::newRow("grey at the 4.5 limit") << QColor("#767676") << QColor(Qt::white) << 4.54;
        QTest::newRow("placeholder grey") << QColor("#BEBEBE") << QColor(Qt::white) << 1.85;
    }

    void contrastRatio_knownPairs()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        // The table holds ratios rounded to two decimals, so an exact comparison would fail. The
        // message prints the computed ratio, which QVERIFY2 would not show by itself.
        QVERIFY2(qAbs(testsupport::contrastRatio(a, b) - ratio) < 0.01,
                 qPrintable(QString::number(testsupport::contrastRatio(a, b))));
    }

    void areaScans_lookOnlyInsideTheArea()
    {
        // Given a white image with one black pixel at (5, 5) and a red one at (1, 1)
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(Qt::white);
        image.setPixelColor(5, 5, Qt::black);
        image.setPixelColor(1, 1, Qt::red);

        // This area covers columns and rows 4 to 6 and so holds the black pixel; the next one
        // starts at 6 and just misses it.
        QCOMPARE(testsupport::highestContrast(image, QRect(4, 4, 3, 3), Qt::white), 21.0);
        QCOMPARE(testsupport::highestContrast(image, QRect(6, 6, 4, 4), Qt::white), 1.0);
        // An area wholly outside the image has no pixel to compare and must give 1, the lowest
        // ratio, instead of reading out of range.
        QCOMPARE(testsupport::highestContrast(image, QRect(20, 20, 4, 4), Qt::white), 1.0);
        // Pure red is (255, 0, 0), 5 away in each channel, so this match depends on the tolerance
        // of the scan.
        QCOMPARE(testsupport::pixelsNear(image, QRect(0, 0, 10, 10), QColor(250, 5, 5)), 1);
        QCOMPARE(testsupport::pixelsNear(image, QRect(2, 2, 8, 8), Qt::red), 0);
        // 100 pixels less the black and the red one.
        QCOMPARE(testsupport::pixelsNear(image, image.rect(), Qt::white), 98);
        // Only the red pixel has colour; black and white are greys
        QCOMPARE(testsupport::colourfulPixels(image, image.rect()), 1);
        QCOMPARE(testsupport::pixelBounds(image, image.rect(), testsupport::isColourful), QRect(1, 1, 1, 1));
        const auto inked = [](const QColor& c) { return c != QColor(Qt::white); };
        // A QRect made from two points includes both corners, so this is a box 5 wide and 5 high,
        // from the red pixel to the black one.
        QCOMPARE(testsupport::pixelBounds(image, image.rect(), inked), QRect(QPoint(1, 1), QPoint(5, 5)));
        QVERIFY(testsupport::pixelBounds(image, QRect(6, 6, 4, 4), inked).isNull());
    }
};

int runScreenColorTests(int argc, char** argv)
{
    TestScreenColors suite;
    return testsupport::execOwnTests(&suite, argc, argv);
}

#include "tst_screencolors.moc"
