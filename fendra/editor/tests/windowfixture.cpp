/*
 * Sets up a shown main window for a test and gives it shortcuts for menus, tools, shapes and
 * dialogs. The window talks to a forwarding store, so a test can swap the real store beneath it
 * while it runs. Shapes can be put straight into the document or drawn with simulated mouse input
 * through the real tool. Dialog answers have to be registered before the action that opens the
 * dialog, since a modal dialog holds up its caller until it closes.
 */
#include "windowfixture.h"

#include "testsupport/modaldriver.h"
#include "testsupport/mouseinput.h"

#include "fendra/editor/toolselector.h"
#include "fendra/editor/vectorcanvas.h"

#include "fendra/document/basicshape.h"
#include "fendra/document/localstorageprovider.h"
#include "fendra/document/pathshape.h"
#include "fendra/document/projectstorageprovider.h"
#include "fendra/document/textshape.h"
#include "fendra/document/vectordocument.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

// Hands every call on to the store it points at, which a test may change under the window.
class StoreSwitch : public ProjectStorageProvider
{
public:
    // The target is borrowed, not owned, and must outlive its use here.
    explicit StoreSwitch(LocalStorageProvider* target) : target(target) {}

    // Like the other calls, this reads target afresh, so a swap takes effect from the next call
    // on.
    QList<ProjectInfo> listProjects() override { return target->listProjects(); }
    QString createProjectId(const QString& name) override { return target->createProjectId(name); }
    bool saveProject(const QString& id, const QJsonObject& project, const QImage& reference,
                     const QImage& thumbnail, QString* error) override
    {
        return target->saveProject(id, project, reference, thumbnail, error);
    }
    QJsonObject loadProject(const QString& id, QImage* reference, QString* error) override
    {
        return target->loadProject(id, reference, error);
    }
    bool deleteProject(const QString& id) override { return target->deleteProject(id); }
    bool keepOriginal(const QString& id, QString* error) override
    {
        return target->keepOriginal(id, error);
    }

    // Never null while the window is in use, as the methods dereference it unchecked.
    // WindowFixture changes it directly.
    LocalStorageProvider* target;
};

WindowFixture::WindowFixture() : storeSwitch(std::make_unique<StoreSwitch>(&suiteStore()))
{
    // Every test starts as on a first run: a theme chosen by an earlier test is forgotten.
    forgetSavedTheme();
    // Built after the saved theme is removed, because a starting window takes up the theme saved
    // last.
    window = std::make_unique<MainWindow>(*storeSwitch);
    window->show();
    // A failure here just prints a warning, and the test that built the fixture carries on.
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("the main window was never exposed");
}

// Defined in this file because unique_ptr needs the complete StoreSwitch type to delete it.
WindowFixture::~WindowFixture() = default;

// Compares the whole text, including any & that marks a shortcut letter. Returns the first match,
// or null.
QAction* WindowFixture::action(const QString& text) const
{
    for (QMenu* menu : window->menuBar()->findChildren<QMenu*>()) {
        for (QAction* entry : menu->actions()) {
            if (entry->text() == text)
                return entry;
        }
    }
    return nullptr;
}

// Goes straight to the document without tool or mouse, unlike drawRectangle().
PathShape* WindowFixture::addRectangle(const QRectF& r)
{
    PathShape* shape = BasicShape::rectangle(r);
    shape->setStyle(ShapeStyle());
    window->document->addShape(shape);
    return shape;
}

// Drags across 160 by 100 scene units.
void WindowFixture::drawRectangle()
{
    drawWithTool(QStringLiteral("Rectángulo"), QPointF(100, 100), QPointF(260, 200));
}

TextShape* WindowFixture::addText(const QPointF& topLeft, const QString& text)
{
    auto* shape = new TextShape;
    shape->setText(text);
    shape->setStyle(ShapeStyle());
    // The position is carried by the transform: a topLeft of (40, 30) becomes a shift by 40 and
    // 30.
    shape->setTransform(QTransform::fromTranslate(topLeft.x(), topLeft.y()));
    window->document->addShape(shape);
    return shape;
}

// Afterwards just the given shapes are selected, and an empty list clears the selection. Pending
// events are then processed, so queued reactions have run before the test looks.
void WindowFixture::select(const QList<VectorShape*>& shapes)
{
    window->document->scene()->clearSelection();
    for (VectorShape* shape : shapes)
        shape->setSelected(true);
    QCoreApplication::processEvents();
}

// Gives the temporary message, which is empty once it has expired or been cleared.
QString WindowFixture::statusMessage() const
{
    return window->statusBar()->currentMessage();
}

void WindowFixture::forgetSavedTheme()
{
    // Removes this one key and leaves other settings alone. The temporary object writes the change
    // out when it is destroyed.
    QSettings(QStringLiteral("Orvane"), QStringLiteral("Fendra")).remove(QStringLiteral("modoOscuro"));
}

QToolButton* WindowFixture::toolButton(const QString& caption) const
{
    for (QToolButton* button : window->toolSelector->findChildren<QToolButton*>()) {
        if (button->toolTip() == caption)
            return button;
    }
    return nullptr;
}

// A failed check leaves just this helper: the test is marked as failed, but its caller goes on.
void WindowFixture::drawWithTool(const QString& caption, const QPointF& from, const QPointF& to)
{
    QToolButton* tool = toolButton(caption);
    QVERIFY2(tool, qPrintable(caption));
    tool->click();
    const int before = int(window->document->shapes().size());
    // The points are in scene coordinates, while mouse input needs viewport ones, so scrolling and
    // zoom are accounted for here.
    testsupport::drag(window->canvas->viewport(), window->canvas->mapFromScene(from),
                      window->canvas->mapFromScene(to));
    QCOMPARE(int(window->document->shapes().size()), before + 1);
}

// One store shared by all fixtures, created on first use, so a later window can find what an
// earlier one saved.
LocalStorageProvider& WindowFixture::suiteStore()
{
    static LocalStorageProvider store;
    return store;
}

LocalStorageProvider& WindowFixture::store() const
{
    return *storeSwitch->target;
}

// Puts an ordinary file where the store expects its root folder, so nothing can be created beneath
// it, whatever rights the user has. If the file can't be created, the old store stays in use.
bool WindowFixture::useUnwritableStore(const QString& folder)
{
    const QString rootFile = QDir(folder).filePath(QStringLiteral("proyectos"));
    QFile file(rootFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    // A second call destroys the earlier unwritable store here, so target has to be moved on
    // before the window uses it again.
    unwritableStore = std::make_unique<LocalStorageProvider>(rootFile);
    storeSwitch->target = unwritableStore.get();
    return true;
}

// Returns at once, with shown still false until a dialog appears. The callback holds its own
// reference to the record, which stays valid even if the caller drops it.
std::shared_ptr<ModalSeen> answerModal(std::function<void(QWidget*)> act, std::function<void()> then,
                                       int timeoutMs)
{
    auto seen = std::make_shared<ModalSeen>();
    testsupport::whenModalShown([=](QWidget* dialog) {
        // The details are noted before act runs, since act may close the dialog. For other dialog
        // types text is left as it was.
        seen->shown = true;
        seen->title = dialog->windowTitle();
        seen->className = QString::fromLatin1(dialog->metaObject()->className());
        if (auto* box = qobject_cast<QMessageBox*>(dialog))
            seen->text = box->text();
        else if (auto* input = qobject_cast<QInputDialog*>(dialog))
            seen->text = input->labelText();
        act(dialog);
        if (then)
            then();
    }, timeoutMs);
    return seen;
}

// Fails the test if the dialog is no message box or lacks that button.
std::function<void(QWidget*)> clickButton(int standardButton)
{
    return [standardButton](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        QVERIFY(box);
        QAbstractButton* button = box->button(QMessageBox::StandardButton(standardButton));
        QVERIFY(button);
        button->click();
    };
}

std::function<void(QWidget*)> acceptText(const QString& text)
{
    return [text](QWidget* dialog) {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        QVERIFY(input);
        // Set before accept(), which closes the dialog and lets its opener read the value.
        input->setTextValue(text);
        input->accept();
    };
}

std::function<void(QWidget*)> acceptInt(int value)
{
    return [value](QWidget* dialog) {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        QVERIFY(input);
        // A number outside the dialog's range is clamped to it, so the opener may receive a
        // different one.
        input->setIntValue(value);
        input->accept();
    };
}

std::function<void(QWidget*)> rejectDialog()
{
    return [](QWidget* dialog) {
        // Works for any QDialog, message boxes included, and ignores other widgets.
        if (auto* modal = qobject_cast<QDialog*>(dialog))
            modal->reject();
    };
}
