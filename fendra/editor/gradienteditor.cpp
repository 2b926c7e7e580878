/*
 * Keeps a list of gradient stops, paints it as a bar with one handle per stop, and turns mouse
 * gestures into edits of the list. stopAt() decides which handle a gesture hits, and
 * positionForX() and stopX() convert between pixels and positions. A press only remembers an index
 * in m_dragIndex; moving changes that stop and repaints, and the release sorts and emits
 * stopsChanged. Adding, removing and recolouring emit at once, while setStops() stays silent, so
 * an owner can load stops without hearing its own change back.
 */
#include "fendra/editor/gradienteditor.h"

#include "fendra/editor/tool.h"

#include <QColorDialog>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The 16.0, 28.0 and 22.0 used further down build on these margins: 16 is 8 on both sides, and 28
// is 6 above the bar plus 22 below it for the handles. Change them together.
constexpr double kBarLeft = 8.0;
constexpr double kBarTop = 6.0;

// Takes the stops from a default-constructed ShapeStyle, so the fallback here and a new style
// agree.
QList<GradientStop> defaultStops()
{
    return ShapeStyle().gradientStops;
}

} // namespace

GradientEditor::GradientEditor(QWidget* parent)
    : QWidget(parent)
    , m_stops(defaultStops())
{
    setMinimumHeight(56);
    setToolTip(tr("Doble click en la barra: agregar parada.\n"
                  "Doble click en una parada: cambiar color.\n"
                  "Click derecho en una parada: quitarla."));
}

GradientEditor::~GradientEditor() = default;

void GradientEditor::setStops(const QList<GradientStop>& stops)
{
    m_stops = stops.size() < 2 ? defaultStops() : stops;
    // An index into the old list means nothing in the new one, so a drag under way ends here.
    m_dragIndex = -1;
    sortStops();
    update();
}

QRectF GradientEditor::barRect() const
{
    return QRectF(kBarLeft, kBarTop, width() - 16.0, height() - 28.0);
}

double GradientEditor::positionForX(double x) const
{
    const double barWidth = width() - 16.0;
    if (barWidth <= 0.0)
        return 0.0;
    // With a width of 220 the bar is 204 wide, so x = 110 gives (110 - 8) / 204 = 0.5. A pointer
    // beyond either end gives 0 or 1, which keeps a dragged stop on the bar.
    return std::clamp((x - kBarLeft) / barWidth, 0.0, 1.0);
}

double GradientEditor::stopX(const GradientStop& stop) const
{
    return kBarLeft + double(stop.position) * (width() - 16.0);
}

int GradientEditor::stopAt(const QPointF& point) const
{
    const double barBottom = height() - 22.0;
    // Runs backwards because paintEvent() draws in list order: the last handle drawn lies on top
    // and must be hit first. The hit box is slightly larger than the painted triangle.
    for (int i = int(m_stops.size()) - 1; i >= 0; --i) {
        const double x = stopX(m_stops.at(i));
        if (QRectF(x - 7.0, barBottom + 2.0, 14.0, 16.0).contains(point))
            return i;
    }
    return -1;
}

void GradientEditor::sortStops()
{
    std::stable_sort(m_stops.begin(), m_stops.end(),
                     [](const GradientStop& a, const GradientStop& b) {
                         return a.position < b.position;
                     });
}

QSize GradientEditor::sizeHint() const
{
    return QSize(220, 56);
}

void GradientEditor::mousePressEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    if (event->button() == Qt::LeftButton) {
        m_dragIndex = stopAt(pos);
    } else if (event->button() == Qt::RightButton) {
        const int index = stopAt(pos);
        // Removal needs at least three stops, so two are left to span a gradient.
        if (index < 0 || m_stops.size() < 3)
            return;
        m_stops.removeAt(index);
        // A drag still under way would point at the wrong stop or past the list: end it.
        if (m_dragIndex != -1) {
            m_dragIndex = -1;
            sortStops();
        }
        update();
        emit stopsChanged(m_stops);
    }
}

void GradientEditor::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragIndex < 0 || m_dragIndex >= m_stops.size())
        return;
    // The list is not sorted here: a stop dragged past its neighbour would change index and
    // m_dragIndex would then move the wrong one. Listeners hear nothing until the release.
    m_stops[m_dragIndex].position = float(positionForX(event->position().x()));
    update();
}

void GradientEditor::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_dragIndex == -1)
        return;
    m_dragIndex = -1;
    sortStops();
    update();
    emit stopsChanged(m_stops);
}

void GradientEditor::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF pos = event->position();
    const int index = stopAt(pos);
    if (index >= 0) {
        const QColor chosen = QColorDialog::getColor(m_stops.at(index).color, this,
                                                     tr("Color de la parada"),
                                                     QColorDialog::ShowAlphaChannel);
        // The colour is invalid when the dialog is cancelled. The dialog runs its own event loop,
        // in which the list can be replaced by a shorter one, so the index is checked again.
        if (!chosen.isValid() || index >= m_stops.size())
            return;
        m_stops[index].color = chosen;
        update();
        emit stopsChanged(m_stops);
        return;
    }
    // Reaches from the top of the bar into the handle row, so a double click between two handles
    // also adds a stop.
    const QRectF addZone(kBarLeft, kBarTop, width() - 16.0, height() - 12.0);
    if (addZone.contains(pos))
        addStopAt(pos.x());
}

void GradientEditor::addStopAt(double x)
{
    const double p = positionForX(x);
    // Outside every pair (before the first stop or after the last) the first colour stays.
    QColor color = m_stops.first().color;
    for (int i = 0; i + 1 < m_stops.size(); ++i) {
        const GradientStop& a = m_stops.at(i);
        const GradientStop& b = m_stops.at(i + 1);
        if (a.position <= p && p <= b.position) {
            const double span = double(b.position) - double(a.position);
            // Stops that practically coincide would divide by almost zero; the left colour is used
            // instead. Otherwise, between stops at 0.2 and 0.6, p = 0.3 gives t = 0.25, a quarter
            // of the way to the right colour.
            const double t = span <= 0.000001 ? 0.0 : (p - double(a.position)) / span;
            auto mix = [t](float from, float to) { return from + (to - from) * t; };
            color = QColor::fromRgbF(mix(a.color.redF(), b.color.redF()),
                                     mix(a.color.greenF(), b.color.greenF()),
                                     mix(a.color.blueF(), b.color.blueF()),
                                     mix(a.color.alphaF(), b.color.alphaF()));
            break;
        }
    }
    m_stops.append(GradientStop{float(p), color});
    sortStops();
    update();
    emit stopsChanged(m_stops);
}

void GradientEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF bar = barRect();

    // Checkerboard under the bar, so transparency shows.
    painter.save();
    painter.setClipRect(bar);
    // The loops run to columns and rows inclusive to cover the remainder: a bar 204 wide gives 25,
    // so 26 squares reach 208 and the clip cuts off the last 4.
    const int columns = int(std::floor(bar.width() / 8.0));
    const int rows = int(std::floor(bar.height() / 8.0));
    for (int i = 0; i <= columns; ++i) {
        for (int j = 0; j <= rows; ++j) {
            const QColor square = (i + j) % 2 == 0 ? QColor(0xD0, 0xD0, 0xD0) : QColor(Qt::white);
            painter.fillRect(QRectF(bar.left() + 8.0 * i, bar.top() + 8.0 * j, 8.0, 8.0), square);
        }
    }
    painter.restore();

    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    // The list may be out of order during a drag; QGradient sorts its stops by position itself. It
    // rejects positions outside 0..1, hence the clamp.
    for (const GradientStop& stop : m_stops)
        gradient.setColorAt(std::clamp(double(stop.position), 0.0, 1.0), stop.color);
    const QPen accentPen(kAccentColor, 1.0);
    painter.setPen(accentPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(bar, 3.0, 3.0);

    const double barBottom = bar.bottom();
    for (const GradientStop& stop : m_stops) {
        const double x = stopX(stop);
        QPainterPath handle;
        handle.setFillRule(Qt::OddEvenFill);
        handle.moveTo(x, barBottom + 2.0);
        handle.lineTo(x - 6.0, barBottom + 14.0);
        handle.lineTo(x + 6.0, barBottom + 14.0);
        handle.closeSubpath();
        painter.setBrush(stop.color);
        painter.drawPath(handle);
    }
}
