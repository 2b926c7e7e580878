/*
 * Paints the column of lane headers beside the arrangement grid and turns presses on it into calls
 * on the arranger. Painting and pressing both take the lanes in scene coordinates, subtract the
 * grid's vertical scroll value to get widget coordinates, and get the mute box from
 * muteButtonRect(), so the box that is drawn is the box that reacts. A press finds its lane first
 * and then becomes a group toggle, a mute toggle or a track selection, which the arranger carries
 * out.
 */
#include "zurel/views/arrangerheadercolumn.h"

#include "zurel/theme/canvascolors.h"
#include "zurel/model/project.h"
#include "zurel/views/arrangercolors.h"
#include "zurel/views/arrangergridview.h"
#include "zurel/views/trackarranger.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

// Both corners belong to the rectangle, so right - 22 to right - 7 is 16 columns. A lane with rows
// 40 to 69 has mid (40 + 69) / 2 = 54, and its box covers rows 46 to 61.
QRect muteButtonRect(const QRect& laneRect)
{
    const int mid = (laneRect.top() + laneRect.bottom()) / 2;
    return QRect(QPoint(laneRect.right() - 22, mid - 8), QPoint(laneRect.right() - 7, mid + 7));
}

void paintMuteButton(QPainter& painter, const QRect& laneRect, bool muted, const QColor& colour)
{
    const QRect box = muteButtonRect(laneRect);
    // The callers go on painting with the same painter, so the pen, brush, font and antialiasing
    // set here must not outlast the box.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (muted) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kAudioBlock);
    } else {
        QColor outline = colour;
        // The outline is translucent, while the letter is forced back to full opacity below
        // whatever alpha `colour` has.
        outline.setAlpha(110);
        painter.setPen(QPen(outline, 1));
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawRoundedRect(box, 3, 3);
    QFont font = painter.font();
    // Two points below the painter's current font, but at least 6: 9 pt gives 7 and 7 pt gives 6.
    // A font sized in pixels reports -1 and also ends at 6.
    font.setPointSizeF(std::max(6.0, font.pointSizeF() - 2.0));
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    QColor letter = muted ? QColor(Qt::white) : colour;
    letter.setAlpha(255);
    painter.setPen(letter);
    painter.drawText(box, Qt::AlignCenter, QStringLiteral("M"));
    painter.restore();
}

ArrangerHeaderColumn::ArrangerHeaderColumn(TrackArranger* arranger, QWidget* parent)
    : QWidget(parent)
    , arranger(arranger)
{
    setFixedWidth(TrackArranger::kHeaderWidth);
    setAutoFillBackground(true);
    setToolTip(tr("Click en un grupo lo pliega o lo despliega. «M» silencia ese carril."));
    // A click here takes the focus to the arranger, so a field that had it (the track
    // name in the inspector) finishes its edit before the selection changes.
    setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(arranger);
}

int ArrangerHeaderColumn::scrollY() const
{
    // The bar's value is taken as the scene y at the top of the column: lane.top minus it is a
    // widget y, and a widget y plus it is a scene y.
    return arranger->view->verticalScrollBar()->value();
}

void ArrangerHeaderColumn::paintEvent(QPaintEvent*)
{
    const CanvasColors& colours = canvasColors();
    QPainter painter(this);
    painter.fillRect(rect(), colours[CanvasColor::RulerBackground]);
    const Project* project = arranger->project;
    if (!project)
        return;

    const int scroll = scrollY();
    QFont boldFont = font();
    boldFont.setWeight(QFont::Bold);
    boldFont.setPointSizeF(std::max(6.5, boldFont.pointSizeF() - 1.5));
    const QFontMetrics metrics(font());
    const QColor text = colours[CanvasColor::RulerText];
    const int flags = Qt::AlignLeft | Qt::AlignVCenter;

    for (const LaneInfo& lane : arranger->lanes) {
        // The corners are inclusive, hence the - 1: top 100, height 40 and scroll 30 give rows 70
        // to 109. mousePressEvent() builds the same rectangle and must stay in step with this one.
        const QRect laneRect(QPoint(0, lane.top - scroll),
                             QPoint(width() - 1, lane.top - scroll + lane.height - 1));
        if (laneRect.bottom() < 0 || laneRect.top() > height())
            continue;
        // Ends 5 px before the mute box, which starts at width() - 23. wideRect serves the section
        // and group headers, which paint no box and can use that space.
        const QRect textRect(QPoint(8, laneRect.top()), QPoint(width() - 29, laneRect.bottom()));
        const QRect wideRect(QPoint(8, laneRect.top()), QPoint(width() - 5, laneRect.bottom()));
        // Measures with the widget's normal font, so it suits text drawn in font(); the bold
        // headers pass their labels on without it.
        const auto elided = [&] {
            return metrics.elidedText(lane.label, Qt::ElideRight, textRect.width());
        };
        // Shared by note and audio lanes. An unselected lane keeps the background already painted,
        // and `fill` matters just for a selected one, where text and mute outline turn white to
        // stand out.
        const auto drawTrackLane = [&](bool selected, const QColor& fill, bool muted) {
            if (selected)
                painter.fillRect(laneRect, fill);
            const QColor colour = selected ? QColor(Qt::white) : text;
            painter.setFont(font());
            painter.setPen(colour);
            painter.drawText(textRect, flags, elided());
            paintMuteButton(painter, laneRect, muted, colour);
        };

        switch (lane.kind) {
        case LaneKind::ChordLane:
            painter.fillRect(laneRect, colours[CanvasColor::ChordLane]);
            painter.setFont(font());
            painter.setPen(text);
            painter.drawText(textRect, flags, elided());
            paintMuteButton(painter, laneRect, project->harmonyTrack.muted, text);
            break;
        case LaneKind::SectionHeader:
            painter.fillRect(laneRect, kLaneSelected);
            painter.setFont(boldFont);
            painter.setPen(Qt::white);
            painter.drawText(wideRect, flags, lane.label);
            break;
        case LaneKind::GroupHeader:
            painter.fillRect(laneRect, arrangerGroupColor());
            painter.setFont(boldFont);
            painter.setPen(text);
            painter.drawText(wideRect, flags,
                             QStringLiteral("%1 %2 (%3)")
                                 .arg(lane.collapsed ? QStringLiteral("▸") : QStringLiteral("▾"),
                                      lane.label)
                                 .arg(lane.count));
            break;
        case LaneKind::NoteTrackLane: {
            const bool selected = arranger->selectedNoteTracks.contains(lane.index);
            // The index is checked against the project's list before it is used; a lane that does
            // not fit it is drawn as not muted.
            const bool muted = lane.index >= 0 && lane.index < project->tracks.size()
                               && project->tracks[lane.index].muted;
            // Several note tracks can be selected at once; the active one gets the main colour and
            // the others the alternative. An active track missing from the selection gets no fill.
            drawTrackLane(selected,
                          lane.index == arranger->activeNoteTrack ? kLaneSelected
                                                                  : kLaneSelectedAlt,
                          muted);
            break;
        }
        case LaneKind::AudioTrackLane: {
            const bool muted = lane.index >= 0 && lane.index < project->audioTracks.size()
                               && project->audioTracks[lane.index].muted;
            drawTrackLane(lane.index == arranger->selectedAudioTrack, kLaneSelected, muted);
            break;
        }
        }
        // Drawn after the lane's fill, on its last row, or the fill would cover it.
        painter.setPen(QPen(colours[CanvasColor::LaneSeparator], 1));
        painter.drawLine(0, laneRect.bottom(), width(), laneRect.bottom());
    }
}

void ArrangerHeaderColumn::mousePressEvent(QMouseEvent* event)
{
    if (!arranger->project)
        return;
    const QPoint pos(int(std::lround(event->position().x())),
                     int(std::lround(event->position().y())));
    const int scroll = scrollY();
    // laneAtY() takes a scene y, so the scroll is added back. The pointer leads into the
    // arranger's own list.
    const LaneInfo* found = arranger->laneAtY(pos.y() + scroll);
    if (!found)
        return;
    // The operations below rebuild the lane list: work on a copy.
    const LaneInfo lane = *found;
    event->accept();
    // Comes before the mute test, so a press anywhere on a group row folds it, even where other
    // lanes have their box.
    if (lane.kind == LaneKind::GroupHeader) {
        arranger->toggleGroup(lane.groupKey);
        return;
    }
    const QRect laneRect(QPoint(0, lane.top - scroll),
                         QPoint(width() - 1, lane.top - scroll + lane.height - 1));
    if (muteButtonRect(laneRect).contains(pos)) {
        arranger->toggleLaneMute(lane);
        update();
        return;
    }
    // Ctrl reaches the arranger as a flag for note tracks; the audio selection is a single index
    // and has no such variant.
    if (lane.kind == LaneKind::NoteTrackLane)
        arranger->selectNoteTrack(lane.index, event->modifiers() & Qt::ControlModifier);
    else if (lane.kind == LaneKind::AudioTrackLane)
        arranger->selectAudioTrack(lane.index);
}
