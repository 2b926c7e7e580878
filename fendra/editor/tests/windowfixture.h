#pragma once

#include "fendra/editor/mainwindow.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

class LocalStorageProvider;
class PathShape;
class QAction;
class QToolButton;
class StoreSwitch;
class TextShape;
class VectorShape;

// A real, shown main window in the test's temporary home, with no theme saved, over the
// suite's project store.
struct WindowFixture
{
    WindowFixture();
    ~WindowFixture();

    static void forgetSavedTheme();
    // The store of every window of the test binary, made once: the documents folder's
    // "Fendra/proyectos", as the program's.
    static LocalStorageProvider& suiteStore();

    // The menu entry with this text (with its "&"), searched through every menu.
    QAction* action(const QString& text) const;
    PathShape* addRectangle(const QRectF& r);
    // As a user draws it: the rectangle tool, then a drag on the canvas.
    void drawRectangle();
    TextShape* addText(const QPointF& topLeft, const QString& text);
    // Selects exactly these shapes and lets the panels follow.
    void select(const QList<VectorShape*>& shapes);
    QString statusMessage() const;
    // The tool selector's button with this caption.
    QToolButton* toolButton(const QString& caption) const;
    // As a user draws: the tool of that caption, then a drag on the canvas between two
    // scene points; one more shape must come of it.
    void drawWithTool(const QString& caption, const QPointF& from, const QPointF& to);
    // The store the window uses now.
    LocalStorageProvider& store() const;
    // Swaps in a store whose root is a file made in `folder`: nothing can be written under it.
    bool useUnwritableStore(const QString& folder);

    // What the window was given as its store: the suite's, until a test swaps another in.
    std::unique_ptr<StoreSwitch> storeSwitch;
    std::unique_ptr<LocalStorageProvider> unwritableStore;
    std::unique_ptr<MainWindow> window;
};

// What a modal dialog showed before the test answered it.
struct ModalSeen
{
    bool shown = false;
    QString title;
    QString text; // a message box's text or an input dialog's label
    QString className;
};

// Answers the next modal dialog with `act` after noting what it showed; `then` runs after
// `act`, for the dialog that the flow opens next.
std::shared_ptr<ModalSeen> answerModal(std::function<void(QWidget*)> act,
                                       std::function<void()> then = {}, int timeoutMs = 5000);

// Ready-made answers.
std::function<void(QWidget*)> clickButton(int standardButton); // a QMessageBox button
std::function<void(QWidget*)> acceptText(const QString& text); // QInputDialog text or item
std::function<void(QWidget*)> acceptInt(int value);
std::function<void(QWidget*)> rejectDialog();
