/*
 * Paints a small C major song in a real window and checks the screenshot pixel by pixel. Song,
 * tracks and window are set up first, because the image is a snapshot that later changes would not
 * reach. From it the test reads the row shading, the chord tint and the note colours, then
 * compares the keyboard's black keys with the dark rows beside them. Most sample points are given
 * as beat and pitch, which the rig turns into viewport pixels.
 */
#include "pianorollfixture.h"

#include "zurel/views/pianokeyboardwidget.h"
#include "zurel/views/pianorollcanvas.h"
#include "zurel/views/pianorollgridview.h"

#include "zurel/theme/canvascolors.h"

#include "testsupport/screenshot.h"
#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"

#include <QImage>
#include <QTest>

using pianorollfixture::Rig;

namespace {

constexpr const char* kNeedsX =
    "needs a real X server; the views_x_pianoroll test runs it under xvfb-run";

// Bit n of the mask is set when pitch class n is a black key: 0x54a has bits 1, 3, 6, 8 and 10.
// Pitch 61 has class 1 and gives true, pitch 60 has class 0 and gives false. The pitch must not be
// negative.
bool isBlack(int pitch)
{
    return 0x54a >> (pitch % 12) & 1;
}

} // namespace

class PianoRollScreenshotTest : public QObject
{
    Q_OBJECT

private slots:
    void pianoRollScreenshot_KeyChordNotesAndKeyboardAgree()
    {
        if (!testsupport::onRealXServer())
            QSKIP(kNeedsX);
        // A C major song with V7 over bar 2, a melody around it and a ghost track after it.
        Rig rig(QSize(1300, 700));
        rig.window.setWindowTitle(QStringLiteral("Zurel"));
        rig.window.move(40, 40);
        rig.song.harmonyTrack.insertEvent(4, 4, 5, ChordExtension::Seventh, 4);
        rig.addMelodyTrack({{60, 0, 2}, {64, 2, 1}, {67, 3, 1}, {72, 8, 2}, {71, 10, 1}},
                           0, QStringLiteral("Melodía"));
        rig.addMelodyTrack({{62, 12, 2}, {65, 14, 1.5}}, 0, QStringLiteral("Bajo"));
        rig.bind();
        rig.canvas->setVisibleTracks({0, 1}, 0);
        rig.showActive();
        QVERIFY(testsupport::paintForScreenshot(&rig.window));
        const QImage screen = testsupport::saveScreenshot(QStringLiteral("zurel-piano-roll.png"));
        QVERIFY(!screen.isNull());

        PianoRollCanvas* canvas = rig.canvas;
        QWidget* viewport = rig.viewport();
        const auto pixel = [&](const QWidget* widget, const QPoint& local) {
            // The image is indexed by global coordinates, so a widget's own point is mapped first.
            return screen.pixelColor(widget->mapToGlobal(local));
        };
        const int top = canvas->topPitch;
        const int bottom = top - canvas->visibleRows + 1;
        // The octave from 60 to 72 has to be on screen, as the notes sampled below lie in it.
        QVERIFY(bottom <= 60 && top >= 72);

        // Out-of-key rows darker than in-key rows (beats 10.5 to 11.5, nothing else there).
        const int plain = canvasColors()[CanvasColor::PianoRollBackground].lightness();
        for (int pitch = bottom; pitch <= top; ++pitch) {
            if (pitch == 71)
                continue; // the note at 10
            // Taking the maximum over 60 pixels keeps a few darker ones from making an in-key row
            // look dark.
            int brightest = 0;
            const QPoint from = rig.at(10.5, pitch);
            for (int dx = 0; dx < 60; ++dx)
                brightest = std::max(brightest, pixel(viewport, from + QPoint(dx, 0)).lightness());
            // In C major the out-of-key pitches are exactly the black keys, so isBlack gives the
            // expected shading.
            QVERIFY2((brightest < plain - 4) == isBlack(pitch),
                     qPrintable(QStringLiteral("pitch %1 lightness %2").arg(pitch).arg(brightest)));
        }

        // The chord tint only in G, B, D and F rows, only inside bar 2.
        const QList<int> tones{7, 11, 2, 5};
        for (int pitch = bottom; pitch <= top; ++pitch) {
            if (isBlack(pitch))
                continue;
            const QColor inside = pixel(viewport, rig.at(5.5, pitch));
            const QColor after = pixel(viewport, rig.at(11.5, pitch));
            const bool tinted = inside.blue() > inside.red() + 8;
            QVERIFY2(tinted == tones.contains(pitch % 12),
                     qPrintable(QStringLiteral("pitch %1: %2").arg(pitch).arg(inside.name())));
            QVERIFY2(after.blue() <= after.red() + 8, qPrintable(QString::number(pitch)));
        }

        // The note fill inside a note (right of its label), the ghost in its own colour.
        QCOMPARE(pixel(viewport, rig.at(1.6, 60)), QColor(0x7c, 0xb3, 0x42));
        const QColor ghost = pixel(viewport, rig.at(13.5, 62));
        QVERIFY2(ghost.blue() > ghost.green() && ghost.blue() > ghost.red(), qPrintable(ghost.name()));

        // The keyboard's black keys level with the tinted rows.
        const PianoKeyboardWidget* keyboard = canvas->keyboard;
        const QTransform toViewport = canvas->view->viewportTransform();
        // Inside the 2 px frame that marks the focus.
        for (int y = 2; y < viewport->height() - 2; ++y) {
            // Maps the pixel's centre back to the scene, where a row is 16 units high.
            const double sceneY = toViewport.inverted().map(QPointF(0, y + 0.5)).y();
            const double fromBoundary = std::fmod(sceneY, 16.0) * toViewport.m22();
            // Lines within a pixel of a row edge may mix two rows and are skipped: at scale 1 only
            // distances 1 to 15 count.
            if (fromBoundary < 1.0 || fromBoundary > 16 * toViewport.m22() - 1.0)
                continue;
            const int pitch = canvas->sceneYToPitch(sceneY);
            // x 1 lies left of the labels
            const bool blackKey =
                pixel(keyboard, QPoint(1, y)) == canvasColors()[CanvasColor::BlackKey];
            int brightest = 0;
            for (int dx = 0; dx < 60; ++dx) {
                // Only x comes from the rig; y stays the scanned line, so grid and keyboard are
                // read at the same height.
                brightest = std::max(
                    brightest, pixel(viewport, QPoint(rig.at(10.5, pitch).x() + dx, y)).lightness());
            }
            if (pitch == 71)
                continue;
            QVERIFY2(blackKey == (brightest < plain - 4), qPrintable(QString::number(y)));
        }
    }
};

static int runPianoRollScreenshotTests(int argc, char** argv)
{
    PianoRollScreenshotTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
ORVANE_REGISTER_SUITE(runPianoRollScreenshotTests);

#include "tst_pianorollscreenshot.moc"
