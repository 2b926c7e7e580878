#pragma once

#include "fendra/editor/flipaxis.h"
#include "fendra/editor/panelenums.h"

#include <QMainWindow>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>

class ColorPalette;
class ProjectStorageProvider;
class QAction;
class QCloseEvent;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;
class StylePanel;
class ToolSelector;
class UndoStack;
class VectorCanvas;
class VectorDocument;
class VectorShape;
struct ShapeStyle;

// The drawing editor's window: owns the document and every editor service, builds the
// menus, toolbar, docks and status bar around the canvas, and runs the editing commands
// and the project flows. Closing it with unsaved changes saves a stored drawing and asks
// about one never saved.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void applyTheme();
    void toggleTheme();
    void updateWindowTitle();
    void setDirty(bool d);
    void updateShapeCount();
    void refreshUndoActions();

    // Editing commands.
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
    void onSelectionChanged();
    void onStyleChanged(const ShapeStyle& style);
    void onTextPropertiesChanged(const QString& family, double pointSize, Qt::Alignment alignment);
    void pushUndoSoon();
    // The one way menus and buttons undo and redo: a pending merged edit is recorded
    // first, and the selection tool lets go of the shapes the restore replaces.
    void undo();
    void redo();

    // Project flows.
    void newProject();
    // True once the drawing is stored; false when the name was not given or the write failed.
    // A stored file that did not read cleanly is kept beside it before the first save over it.
    bool saveProject();
    void chooseArtboardSize();
    void exportSvg();
    void exportPng();
    bool openProjectById(const QString& id);

    // Read by the flows and by tests; every widget pointer may still be null while the
    // window is being built.
    VectorDocument* document = nullptr;
    VectorCanvas* canvas = nullptr;
    UndoStack* undoStack = nullptr;
    ProjectStorageProvider* storage = nullptr; // owned, not a Qt object
    QString projectId;
    QString projectName;
    bool dirty = false;
    // The stored file of the drawing did not read cleanly: it is kept as it was before the
    // first save over it.
    bool keepOriginalAtSave = false;
    bool darkTheme = true; // the saved choice ("modoOscuro"), dark until one is saved
    ToolSelector* toolSelector = nullptr;
    StylePanel* stylePanel = nullptr;
    ColorPalette* colorPalette = nullptr;
    QSlider* referenceOpacitySlider = nullptr;
    QToolButton* referenceVisibleButton = nullptr;
    QToolButton* undoButton = nullptr;
    QToolButton* redoButton = nullptr;
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    QAction* darkModeAction = nullptr;
    QTimer* undoMergeTimer = nullptr;
    bool syncingPanels = false;
    QSlider* zoomSlider = nullptr;
    QToolButton* zoomPresetButton = nullptr;
    QLabel* shapeCountLabel = nullptr;
    QLabel* savedStateLabel = nullptr;
    QPushButton* themeToggleButton = nullptr;
    // The scene reports every single (de)selection; the panels follow once it settles.
    QTimer* selectionSyncTimer = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildDocks();
    void buildStatusBar();
    // 1280 x 820, or the screen's free area when that is smaller.
    void fitToScreen();
    void syncReferenceControls();
    void syncZoomControls(int percent);
    void recordEdit();
    void reorderSelection(void (VectorDocument::*reorder)(const QList<VectorShape*>&));
    // Moves each selected shape by offset(target, its scene bounds) as one edit.
    void alignSelection(const std::function<QPointF(const QRectF&, const QRectF&)>& offset);
    // A pending merged style or text edit becomes its own step now.
    void flushMergedEdit();
    void warn(const QString& text);
    // Whether the drawing may go: not dirty, saved (a stored drawing silently), nothing to
    // lose, or the user's answer.
    bool confirmDiscardChanges();
    bool askToSaveOrDiscard();
    bool hasContent() const;
    // The whole path an export dialog proposes, `suffix` its extension.
    QString exportProposal(const QString& suffix) const;
};
