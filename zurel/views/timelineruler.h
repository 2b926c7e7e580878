#pragma once

#include <QList>
#include <QWidget>

class Project;
struct TimeSignature;

// One mark of the ruler in widget x: a bar line with its bar number, or a beat number
// (with a tick line unless it is the bar's first beat).
struct RulerMark
{
    int x = 0;
    int number = 0;     // 1-based bar or beat number
    bool isBar = false;
};

// The click and tick step of a meter: 1.5 beats (a dotted quarter) when compound, else 1.0.
double meterBeatStep(const TimeSignature& meter);

// The marks a ruler of that width shows, left to right by bar; marks left of the content
// edge (leftMargin - 1) are dropped. Empty for a scale of 0 or less.
QList<RulerMark> rulerMarks(const TimeSignature& meter, double scrollX, double pixelsPerBeat,
                            int leftMargin, int width);

// The bar and beat ruler above the arrangement and the piano roll. Its owner binds the song,
// hands it the grid's scroll and scale after every scroll or zoom, and moves the playhead.
class TimelineRuler : public QWidget
{
    Q_OBJECT

public:
    explicit TimelineRuler(QWidget* parent = nullptr);

    // Each setter stores its values and repaints; nothing else.
    void setProject(Project* project);
    // scrollX: ruler pixels the content is scrolled left; leftMargin: where content x 0 is.
    void setViewport(double scrollX, double pixelsPerBeat, int leftMargin);
    void setPlayheadBeat(double beat);

    // The beat under ruler x, never negative (unsnapped).
    double beatAtX(int x) const;

signals:
    // A left click, snapped to the nearest beat (dotted quarter in a compound meter), >= 0.
    void seekRequested(double beat);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Project* project = nullptr;
    double scrollX = 0.0;
    double pixelsPerBeat = 48.0;
    int leftMargin = 0;
    double playheadBeat = 0.0;
};
