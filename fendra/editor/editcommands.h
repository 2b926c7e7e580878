#pragma once

#include "fendra/editor/flipaxis.h"
#include "fendra/editor/panelenums.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>

class DrawingSession;
class StylePanel;
class VectorCanvas;
class VectorDocument;
class VectorShape;
struct ShapeStyle;

// The commands that change the drawing outside the canvas tools: deleting, grouping,
// mirroring, aligning and restacking the selected shapes, and the style panel's edits of
// the selection. Each command is one undo step of the session; style and text edits come in
// bursts and are merged by the session's pause.
class EditCommands : public QObject
{
    Q_OBJECT

public:
    EditCommands(DrawingSession* session, VectorCanvas* canvas, QObject* parent = nullptr);

    // In anchor editing only the active anchor goes.
    void deleteSelection();
    void groupSelection();
    void ungroupSelection();
    void flipSelection(FlipAxis axis);
    void alignSelectionH(HorizontalAlign a);
    void alignSelectionV(VerticalAlign a);
    void bringSelectionToFront();
    void raiseSelection();
    void lowerSelection();
    void sendSelectionToBack();

    // Fills the panel from the selection without the panel's edits coming back.
    void showSelection(StylePanel* panel);
    // The panel's style for new shapes and for every selected shape.
    void onStyleChanged(const ShapeStyle& style);
    // The panel's text settings for every selected text.
    void onTextPropertiesChanged(const QString& family, double pointSize, Qt::Alignment alignment);
    // True only while showSelection fills the panel.
    const bool& isSyncingPanels() const { return m_syncingPanels; }

private:
    void reorderSelection(void (VectorDocument::*reorder)(const QList<VectorShape*>&));
    // Moves each selected shape by offset(target, its scene bounds) as one edit.
    void alignSelection(const std::function<QPointF(const QRectF&, const QRectF&)>& offset);

    DrawingSession* m_session = nullptr; // not owned
    VectorDocument* m_document = nullptr; // the session's
    VectorCanvas* m_canvas = nullptr;     // not owned
    bool m_syncingPanels = false;
};
