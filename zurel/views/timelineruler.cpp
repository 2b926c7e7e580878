/*
 * Turns a meter, a scroll offset and a scale into bar and beat marks, paints them with the
 * playhead on top, and turns a left click back into a beat. The setters store their values and ask
 * for a repaint; painting then works the marks out afresh, so no mark list has to be kept in step
 * with them. Drawing maps a beat to x as beat * pixelsPerBeat + leftMargin - scrollX and clicks
 * use the inverse, so the two must change together.
 */
#include "zurel/views/timelineruler.h"

#include "zurel/theme/canvascolors.h"
#include "zurel/model/project.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRulerHeight = 34;

// Ticks per bar; a meter the model reads as 4/4 (numerator or denominator below 1) gets 4.
int ticksPerBar(const TimeSignature& meter)
{
    if (!meter.isValid())
        return 4;
    // A compound 6/8 gives 6 / 3 = 2 ticks; a simple 3/4 gives 3.
    return meter.isCompound ? meter.numerator / 3 : meter.numerator;
}

} // namespace

double meterBeatStep(const TimeSignature& meter)
{
    return meter.isCompound ? 1.5 : 1.0;
}

QList<RulerMark> rulerMarks(const TimeSignature& meter, double scrollX, double pixelsPerBeat,
                            int leftMargin, int width)
{
    QList<RulerMark> marks;
    // The negated test also refuses a NaN scale, which "<= 0" would let through.
    if (!(pixelsPerBeat > 0.0))
        return marks;
    const double barBeats = meter.barLength(); // always above 0
    const double step = meterBeatStep(meter);
    const int ticks = ticksPerBar(meter);
    // Rounded down to include the bar cut by the left edge. With 4-beat bars, 48 pixels per beat
    // and scrollX 500, 500 / 48 / 4 = 2.6, so the loop starts at bar index 2.
    const long firstBar = long(std::floor(std::max(0.0, scrollX / pixelsPerBeat) / barBeats));
    const long lastBar = long(std::ceil((width + scrollX) / pixelsPerBeat / barBeats));
    const auto toX = [&](double beat) {
        return int(std::lround(beat * pixelsPerBeat + leftMargin - scrollX));
    };
    for (long bar = firstBar; bar <= lastBar; ++bar) {
        const double barBeat = double(bar) * barBeats;
        const int x = toX(barBeat);
        if (x >= leftMargin - 1)
            marks.append({x, int(bar) + 1, true});
        // k = 0 falls on the bar line's own x, so a bar start yields two marks: the bar and its
        // beat 1.
        for (int k = 0; k < ticks; ++k) {
            const int xk = toX(barBeat + k * step);
            if (xk >= leftMargin - 1)
                marks.append({xk, k + 1, false});
        }
    }
    return marks;
}

TimelineRuler::TimelineRuler(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(kRulerHeight);
    setAutoFillBackground(true);
}

void TimelineRuler::setProject(Project* project)
{
    this->project = project;
    update();
}

void TimelineRuler::setViewport(double scrollX, double pixelsPerBeat, int leftMargin)
{
    this->scrollX = scrollX;
    this->pixelsPerBeat = pixelsPerBeat;
    this->leftMargin = leftMargin;
    update();
}

void TimelineRuler::setPlayheadBeat(double beat)
{
    playheadBeat = beat;
    update();
}

double TimelineRuler::beatAtX(int x) const
{
    if (!(pixelsPerBeat > 0.0))
        return 0.0;
    // Positions left of the song's start clamp to beat 0.
    return std::max(0.0, (x - leftMargin + scrollX) / pixelsPerBeat);
}

void TimelineRuler::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !project || !(pixelsPerBeat > 0.0)) {
        event->ignore();
        return;
    }
    const int x = int(std::lround(event->position().x()));
    const double step = meterBeatStep(project->timeSignature);
    // Rounded to the nearest step, not down: with a step of 1.5, beat 2.4 becomes round(1.6) * 1.5
    // = 3.0.
    emit seekRequested(std::max(0.0, std::round(beatAtX(x) / step) * step));
    event->accept();
}

void TimelineRuler::paintEvent(QPaintEvent*)
{
    const CanvasColors& colours = canvasColors();
    QPainter painter(this);
    painter.fillRect(rect(), colours[CanvasColor::RulerBackground]);
    if (!project || !(pixelsPerBeat > 0.0))
        return;

    const int h = height();
    QFont barFont = font();
    barFont.setWeight(QFont::Bold);
    QFont tickFont = font();
    // A font sized in pixels reports -1 points; the floor of 6 keeps the size valid then.
    tickFont.setPointSizeF(std::max(6.0, tickFont.pointSizeF() - 1.5));
    const QPen barPen(colours[CanvasColor::RulerText], 2, Qt::SolidLine, Qt::SquareCap,
                      Qt::BevelJoin);
    const QPen tickPen(colours[CanvasColor::RulerBeatTick], 1);
    const QPen numberPen(colours[CanvasColor::RulerText], 1);

    const QList<RulerMark> marks =
        rulerMarks(project->timeSignature, scrollX, pixelsPerBeat, leftMargin, width());
    for (const RulerMark& mark : marks) {
        if (mark.isBar) {
            painter.setPen(barPen);
            painter.drawLine(mark.x, 0, mark.x, h);
            painter.setFont(barFont);
            painter.drawText(QPoint(mark.x + 4, 13), QString::number(mark.number));
            continue;
        }
        painter.setFont(tickFont);
        painter.setPen(tickPen);
        if (mark.number != 1)
            painter.drawLine(mark.x, h - 12, mark.x, h);
        painter.setPen(numberPen);
        painter.drawText(QPoint(mark.x + 3, h - 3), QString::number(mark.number));
    }

    // Drawn last so that it covers the marks, and left out once scrolled past the content edge.
    const int xp = int(std::lround(playheadBeat * pixelsPerBeat + leftMargin - scrollX));
    if (xp >= leftMargin) {
        painter.setPen(QPen(colours[CanvasColor::Playhead], 2));
        painter.drawLine(xp, 0, xp, h);
    }
}
