// The ribbon's spin boxes draw their arrows in both themes, on a real X server as a user
// sees them (elsewhere on the ribbon's own rendering).
#include "zurel/theme/thememanager.h"
#include "zurel/app/transportcontrols.h"

#include "testsupport/screencolors.h"
#include "testsupport/screenshot.h"
#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"

#include <QSettings>
#include <QSpinBox>
#include <QTest>

// QtTest pairs the _data slot with the test of the same name and runs the test once per row, so
// both themes go through the same checks.
class TestSpinBoxArrows : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this slot after each data row, even when a failed check has returned early from
    // the test. The dark row therefore leaves neither the dark theme nor its stored key behind.
    void cleanup()
    {
        ThemeManager::instance()->setDark(false);
        QSettings(QStringLiteral("Orvane"), QStringLiteral("Zurel")).remove(QStringLiteral("modoOscuro"));
    }

    void ribbonSpinBoxes_drawTheirArrows_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void ribbonSpinBoxes_drawTheirArrows()
    {
        QFETCH(bool, dark);
        ThemeManager::instance()->setDark(dark);
        // Built after the theme is set, so the ribbon takes its colours under the theme of this
        // row.
        TransportControls ribbon(nullptr);
        ribbon.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ribbon));

        const QString name = QStringLiteral("zurel-flechas-%1.png").arg(dark ? "oscuro" : "claro");
        for (QSpinBox* box : {ribbon.tempoSpin, ribbon.loopStartSpin, ribbon.loopEndSpin}) {
            QVERIFY(box && box->isVisible());
            // The expected colour comes from the box's own palette, so the same check serves both
            // themes without a fixed colour.
            const QColor arrow = box->palette().color(QPalette::Text);
            for (bool up : {true, false}) {
                const auto arrowPixels = [&] {
                    const testsupport::Shot shot = testsupport::shotOf(&ribbon, name);
                    return testsupport::pixelsNear(
                        shot.image, shot.areaOf(box, testsupport::spinBoxArrowArea(box, up)), arrow);
                };
                // The retry macro evaluates its condition again and again, and each pass takes a
                // new screenshot. The assignment inside it keeps the latest count for the failure
                // message: 10 matching pixels pass, 9 keep it trying until the timeout.
                int pixels = 0;
                QTRY_VERIFY2((pixels = arrowPixels()) >= 10,
                             qPrintable(QStringLiteral("%1 %2: %3 pixels of %4")
                                            .arg(box->toolTip(), up ? "up" : "down")
                                            .arg(pixels)
                                            .arg(arrow.name())));
            }
        }
    }
};

static int runSpinBoxArrowTests(int argc, char** argv)
{
    TestSpinBoxArrows test;
    return testsupport::execOwnTests(&test, argc, argv);
}
ORVANE_REGISTER_SUITE(runSpinBoxArrowTests);

#include "tst_spinboxarrows.moc"
