#pragma once

#include "zurel/model/noteevent.h"
#include "zurel/views/focusframedview.h"

#include <QList>
#include <QPair>

class NoteItem;
class PianoRollCanvas;

// The gesture of the piano roll's grid.
enum class NoteDragMode { None = 0, DrawNote = 1, Move = 2, Resize = 3, RubberBand = 4 };

// The piano roll's grid: shows the canvas's scene, paints the key, chords and grid lines
// behind it, and turns mouse gestures into edits of the active block.
class PianoRollGridView : public FocusFramedView
{
    Q_OBJECT

public:
    PianoRollGridView(PianoRollCanvas* canvas, QWidget* parent = nullptr);

    // The topmost note of the active block at a scene point, or null.
    NoteItem* noteItemAt(const QPointF& scenePos) const;
    // A gesture's whole offset since the press, applied to the notes taken at the press.
    void applyMoveDelta(double beats, int pitches);
    void applyResizeDelta(double beats);
    // Drops a draw, move or resize in progress (its preview released, nothing emitted):
    // the note list changed under it, so its indexes no longer name its notes.
    void endGesture();

    // Gesture state.
    NoteDragMode mode = NoteDragMode::None;
    QPointF pressScenePos;
    double drawStartBeat = 0; // absolute start of the note being drawn
    int drawPitch = -1;
    int drawIndex = -1;
    QList<QPair<int, NoteEvent>> dragOriginals; // note index, the note as it was at the press
    bool modified = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    // Within 6 view pixels of the note's right end.
    bool onResizeEdge(const NoteItem* item, const QPointF& scenePos) const;
    void pressOnEmptyGrid(const QPointF& scenePos);

    PianoRollCanvas* canvas = nullptr;
};
