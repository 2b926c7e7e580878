#pragma once

#include <QPointF>

class PathShape;
class QPainter;
struct ToolContext;

// The anchor editing of the selection tool, from a double-click on a path until it ends:
// hits on the path's anchors, their handles and corner-radius handles, the drags of each,
// a double-click that toggles an anchor or inserts one on a segment, deleting the active
// anchor, and the overlay. Every change it finishes itself is recorded through the session.
class AnchorEditor
{
public:
    // What a press took hold of.
    enum class Grip { None, Anchor, HandleIn, HandleOut, CornerRadius };

    // `context` is the canvas's and outlives the editor.
    explicit AnchorEditor(const ToolContext& context) : m_context(context) {}

    void beginEditing(PathShape* edited);
    void endEditing();
    bool isEditing() const { return path != nullptr; }

    // The active anchor's handle (a smooth anchor's) or radius handle (a corner's) first, then
    // any anchor, which becomes active. Grip::None inside the path's hit shape keeps
    // editing; elsewhere editing ends.
    Grip press(const QPointF& p);
    // Moves what `grip` holds of the active anchor to the scene point p.
    void drag(Grip grip, const QPointF& p);
    // On an anchor: toggles its type; near a segment: inserts an anchor there; elsewhere
    // editing ends.
    void doubleClick(const QPointF& p);
    // The path keeps at least two anchors; recorded even when it refused.
    void deleteActiveAnchor();
    void drawOverlay(QPainter* painter) const;

    // 8 screen pixels.
    double hitRadius() const;
    // The first anchor within the hit radius of p, or -1.
    int anchorAt(const QPointF& p) const;
    QPointF anchorScenePos(int i) const;
    QPointF radiusHandleScenePos(int i) const;

    PathShape* path = nullptr; // the document's, while editing
    int activeAnchor = -1;

private:
    bool hasActiveAnchor() const;
    // Unit vector along the bisector into the corner of anchor i, item coordinates.
    QPointF cornerDirection(int i) const;
    // p in the edited path's item coordinates; false for a transform that cannot be undone.
    bool toEditItem(const QPointF& p, QPointF* q) const;

    const ToolContext& m_context;
};
