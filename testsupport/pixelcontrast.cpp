/*
 * Measures what is visible on screen, above all whether keyboard focus leaves a mark on a widget.
 * tabTo() moves the focus with real Tab keys and keeps a picture of the target from just before it
 * was reached; showsFocusMark() grabs the area again and counts the pixels that changed strongly.
 * Both calls need the same margin, since pictures of different sizes count as unchanged.
 */
#include "pixelcontrast.h"

#include "common/contrast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QWidget>

#include <algorithm>

namespace testsupport {

namespace {

double luminance(const QColor& color)
{
    return orvane::relativeLuminance(color.redF(), color.greenF(), color.blueF());
}

} // namespace

double contrast(const QColor& a, const QColor& b)
{
    return orvane::contrastRatio(luminance(a), luminance(b));
}

QColor over(const QColor& top, const QColor& below)
{
    const double alpha = top.alphaF();
    const auto mix = [alpha](int upper, int lower) {
        // White with alpha 128 over black gives 255 * 128 / 255 = 128 in each channel. The alpha
        // of `below` is not read: it counts as opaque.
        return qRound(upper * alpha + lower * (1.0 - alpha));
    };
    return QColor(mix(top.red(), below.red()), mix(top.green(), below.green()),
                  mix(top.blue(), below.blue()));
}

QImage grabOnScreen(const QWidget* widget, int margin)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !widget)
        return QImage();
    const QRect area = QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size())
                           .adjusted(-margin, -margin, margin, margin);
    // Window 0 is the whole screen, so the margin shows the widget's surroundings, and anything
    // covering the widget is in the picture too.
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

int pixelsChangedBy(const QImage& before, const QImage& after, double ratio)
{
    if (before.size() != after.size())
        return 0;
    int changed = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            const QRgb a = before.pixel(x, y);
            const QRgb b = after.pixel(x, y);
            // Equal pixels never count, even for a ratio of 1 or less, and skip the luminance
            // arithmetic.
            if (a != b && contrast(QColor(a), QColor(b)) >= ratio)
                ++changed;
        }
    }
    return changed;
}

bool tabTo(QWidget* target, QImage* unfocused, int margin)
{
    // A control that has the focus already is first left, so it is seen without it.
    for (int step = 0; step < 100; ++step) {
        // A null picture means the target had the focus on the last pass, so Tab goes on until it
        // comes round again.
        if (QApplication::focusWidget() == target && !unfocused->isNull())
            return true;
        // Scrolls every enclosing area, innermost first, so that a target in nested areas is in
        // view for the grab.
        for (QWidget* parent = target->parentWidget(); parent; parent = parent->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(parent))
                area->ensureWidgetVisible(target);
        }
        // Painted now, so that the grab shows what the screen shows.
        target->window()->repaint();
        *unfocused = QApplication::focusWidget() == target ? QImage() : grabOnScreen(target, margin);
        QWidget* before = QApplication::focusWidget();
        QTest::keyClick(before ? before : target->window(), Qt::Key_Tab);
        // Fails when Tab leaves the focus where it was, as with a window's only tab stop.
        if (!QTest::qWaitFor([before] { return QApplication::focusWidget() != before; }))
            return false;
    }
    // The last Tab of the loop may have landed on the target, which no pass has checked yet.
    return QApplication::focusWidget() == target;
}

// Starting on A with stops A, B and C, this returns B, C, A. An empty list means that a Tab did
// not move the focus.
QList<QWidget*> tabChain(QWidget* window)
{
    QList<QWidget*> visited;
    QWidget* start = QApplication::focusWidget();
    for (int step = 0; step < 1000; ++step) {
        QWidget* before = QApplication::focusWidget();
        QTest::keyClick(before ? before : window, Qt::Key_Tab);
        if (!QTest::qWaitFor([before] { return QApplication::focusWidget() != before; }))
            return {};
        QWidget* now = QApplication::focusWidget();
        visited.append(now);
        // The repeat check ends a walk whose start is not part of the cycle, such as one begun
        // with no focus; the repeated widget then stands last.
        if (now == start || visited.count(now) > 1)
            break;
    }
    return visited;
}

QList<QWidget*> tabControlsIn(const QWidget* parent)
{
    QList<QWidget*> controls;
    for (QWidget* widget : parent->findChildren<QWidget*>()) {
        const auto* radio = qobject_cast<QRadioButton*>(widget);
        // A widget with a focus proxy hands the focus on and never holds it itself. Of
        // auto-exclusive radio buttons only the checked one counts.
        if ((widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && widget->isVisible()
            && widget->isEnabled() && (!radio || !radio->autoExclusive() || radio->isChecked()))
            controls.append(widget);
    }
    return controls;
}

QString describe(const QWidget* widget)
{
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    return QStringLiteral("%1 \"%2\" «%3» %4x%5")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
             button ? button->text() : widget->toolTip())
        .arg(widget->width())
        .arg(widget->height());
}

bool showsFocusMark(const QImage& unfocused, const QWidget* widget, int margin, int* changed,
                    QSize marked)
{
    if (!marked.isValid())
        marked = widget->size();
    *changed = pixelsChangedBy(unfocused, grabOnScreen(widget, margin), 3.0);
    // An 80 by 24 control needs 3 * (80 + 24) = 312 changed pixels: a two-pixel frame inside its
    // edge has 400 and passes, a one-pixel frame has 204 and does not.
    return *changed >= 3 * (marked.width() + marked.height());
}

double strongestContrast(const QImage& image, const QColor& background)
{
    // Equal colours have ratio 1, the lowest there is, so an empty image also gives 1.
    double strongest = 1.0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            strongest = std::max(strongest, contrast(QColor(image.pixel(x, y)), background));
    }
    return strongest;
}

} // namespace testsupport
