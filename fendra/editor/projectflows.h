#pragma once

#include <QObject>
#include <QString>

class DrawingSession;
class ProjectStorageProvider;
class QMainWindow;
class VectorCanvas;

// The flows over whole drawings, each asking what it needs in dialogs over the window: a new
// drawing, saving to and opening from the project store, closing with unsaved changes, the
// artboard size and the SVG and PNG exports. Failures are warned about in a box titled
// "Fendra", confirmations shown in the window's status bar.
class ProjectFlows : public QObject
{
    Q_OBJECT

public:
    ProjectFlows(DrawingSession* session, ProjectStorageProvider* storage, VectorCanvas* canvas,
                 QMainWindow* window);

    // Asks first, No being the default.
    void newProject();
    // True once the drawing is stored; false when the name was not given or the write failed.
    // A stored file that did not read cleanly is kept beside it before the first save over it.
    bool saveProject();
    bool openProjectById(const QString& id);
    void chooseArtboardSize();
    void exportSvg();
    void exportPng();
    // Whether the drawing may go: not dirty, saved (a stored drawing silently), nothing to
    // lose, or the user's answer.
    bool confirmDiscardChanges();

private:
    bool askToSaveOrDiscard();
    bool hasContent() const;
    // The whole path an export dialog proposes, `suffix` its extension.
    QString exportProposal(const QString& suffix) const;
    void warn(const QString& text);
    void confirm(const QString& text);

    DrawingSession* m_session = nullptr;         // not owned
    ProjectStorageProvider* m_storage = nullptr; // not owned
    VectorCanvas* m_canvas = nullptr;            // not owned
    QMainWindow* m_window = nullptr;             // the parent of every dialog
};
