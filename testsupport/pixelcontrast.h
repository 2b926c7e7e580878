#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

namespace testsupport {

// WCAG contrast ratio of two opaque colours (alpha is ignored): 1 to 21.
double contrast(const QColor& a, const QColor& b);

// `top` painted over the opaque `below` with top's alpha, as a style sheet's rgba() shows.
QColor over(const QColor& top, const QColor& below);

// What the X server shows of a widget, its own rectangle grown by `margin` on every side.
QImage grabOnScreen(const QWidget* widget, int margin = 0);

// The pixels that differ between two grabs of one area by at least `ratio` in contrast.
int pixelsChangedBy(const QImage& before, const QImage& after, double ratio);

// Presses Tab until `target` has the focus; `unfocused` gets what the screen showed of it
// (grown by `margin`) just before, scrolled into view as Tab scrolls it. False when Tab
// never reached it.
bool tabTo(QWidget* target, QImage* unfocused, int margin = 0);

// The widgets Tab visits in `window`, in order, from the one after the focus widget round
// to the focus widget; empty when a Tab moved the focus nowhere.
QList<QWidget*> tabChain(QWidget* window);

// The controls under `parent` Tab stops at: those that take the focus by Tab, shown and
// enabled, and of exclusive radio buttons the checked one.
QList<QWidget*> tabControlsIn(const QWidget* parent);

// The first shown widget of type T under `parent` that `fits` (any, when empty), or null.
template <typename T>
T* firstVisible(const QWidget* parent, const std::function<bool(T*)>& fits = {})
{
    for (T* widget : parent->findChildren<T*>()) {
        if (widget->isVisible() && (!fits || fits(widget)))
            return widget;
    }
    return nullptr;
}

// A widget for a failure message: its class, object name, text or tool tip and size.
QString describe(const QWidget* widget);

// Whether the screen now shows a focus mark on `widget` (grown by `margin`) over its
// unfocused look: more pixels than a one-pixel border has, 1.5 times the perimeter, each
// changed by 3:1 (after WCAG 2.4.13's "focus appearance"); the perimeter is that of
// `marked` when given (a tab of a tab bar). `changed` gets the count.
bool showsFocusMark(const QImage& unfocused, const QWidget* widget, int margin, int* changed,
                    QSize marked = QSize());

// The strongest contrast of any pixel of `image` against `background`: for text, the
// colour its glyphs' stems reach.
double strongestContrast(const QImage& image, const QColor& background);

} // namespace testsupport
