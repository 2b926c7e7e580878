// Closing the window with unsaved changes, by each of the ways a user closes it.
#include "windowfixture.h"

#include "testsupport/testselect.h"

#include "fendra/document/localstorageprovider.h"
#include "fendra/document/vectordocument.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace {

enum class CloseBy { Menu, Shortcut, WindowButton };

// The number of shapes stored for `id`, -1 when nothing is stored.
int storedShapes(const WindowFixture& f, const QString& id)
{
    QFile file(f.store().projectDir(id) + QStringLiteral("/project.json"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return int(QJsonDocument::fromJson(file.readAll()).object().value("shapes").toArray().size());
}

// A stored drawing "Mi casa" with one rectangle, opened in the window, then one more drawn.
QString openEditedMiCasa(WindowFixture& f, const QString& id)
{
    MainWindow& w = *f.window;
    VectorDocument stored;
    QJsonObject project = stored.toJson();
    project.insert(QStringLiteral("projectName"), QStringLiteral("Mi casa"));
    if (!w.storage->saveProject(id, project, QImage(), QImage()) || !w.openProjectById(id))
        return QString();
    f.drawRectangle();
    return w.windowTitle();
}

void closeWindow(WindowFixture& f, CloseBy by)
{
    MainWindow& w = *f.window;
    switch (by) {
    case CloseBy::Menu:
        QVERIFY(f.action(QStringLiteral("&Salir")));
        f.action(QStringLiteral("&Salir"))->trigger();
        break;
    case CloseBy::Shortcut:
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keySequence(&w, f.action(QStringLiteral("&Salir"))->shortcut());
        break;
    case CloseBy::WindowButton:
        // What the window manager's close button asks of the window.
        QVERIFY(w.windowHandle());
        w.windowHandle()->close();
        break;
    }
}

// The platform's standard Quit keys: Ctrl+Q on X11; Windows and the offscreen test platform
// have none.
bool hasQuitKeys(const WindowFixture& f)
{
    return !f.action(QStringLiteral("&Salir"))->shortcut().isEmpty();
}

} // namespace

Q_DECLARE_METATYPE(CloseBy)

class TestClosing : public QObject
{
    Q_OBJECT

private slots:
    void storedDrawing_isSavedWithoutAQuestion_data();
    void storedDrawing_isSavedWithoutAQuestion();
    void neverSaved_asksAndCancelKeepsTheWindow_data();
    void neverSaved_asksAndCancelKeepsTheWindow();
    void neverSaved_answers_data();
    void neverSaved_answers();
    void storedDrawing_failedSaveAsks_data();
    void storedDrawing_failedSaveAsks();
    void nothingToLose_closesWithoutAQuestion_data();
    void nothingToLose_closesWithoutAQuestion();
};

void TestClosing::storedDrawing_isSavedWithoutAQuestion_data()
{
    QTest::addColumn<CloseBy>("by");
    QTest::newRow("Salir") << CloseBy::Menu;
    QTest::newRow("Ctrl+Q") << CloseBy::Shortcut;
    QTest::newRow("close button") << CloseBy::WindowButton;
}

void TestClosing::storedDrawing_isSavedWithoutAQuestion()
{
    QFETCH(CloseBy, by);
    // Given a stored drawing with a rectangle drawn since it was opened
    WindowFixture f;
    if (by == CloseBy::Shortcut && !hasQuitKeys(f))
        QSKIP("no standard Quit keys on this platform; the X-server run presses Ctrl+Q");
    const QString id = QStringLiteral("mi-casa-%1").arg(int(by));
    QCOMPARE(openEditedMiCasa(f, id), QStringLiteral("Mi casa* — Fendra"));

    // When the user closes the window (any dialog would fail the test: none is answered)
    closeWindow(f, by);

    // Then the rectangle is stored and the window is gone
    QTRY_VERIFY(!f.window->isVisible());
    QCOMPARE(storedShapes(f, id), 1);
    QVERIFY(!f.window->dirty);
}

void TestClosing::neverSaved_asksAndCancelKeepsTheWindow_data()
{
    storedDrawing_isSavedWithoutAQuestion_data();
}

void TestClosing::neverSaved_asksAndCancelKeepsTheWindow()
{
    QFETCH(CloseBy, by);
    WindowFixture f;
    if (by == CloseBy::Shortcut && !hasQuitKeys(f))
        QSKIP("no standard Quit keys on this platform; the X-server run presses Ctrl+Q");
    f.drawRectangle();

    const auto asked = answerModal([](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        QVERIFY(box);
        QVERIFY(box->button(QMessageBox::Save));
        QVERIFY(box->button(QMessageBox::Discard));
        clickButton(QMessageBox::Cancel)(dialog);
    });
    closeWindow(f, by);

    QTRY_VERIFY(asked->shown);
    QCOMPARE(asked->title, QStringLiteral("Dibujo sin guardar"));
    QCOMPARE(asked->text, QStringLiteral("«Sin título» todavía no está guardado. ¿Querés guardarlo antes?"));
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.window->document->shapes().size(), 1);
    QVERIFY(f.window->dirty);
}

void TestClosing::neverSaved_answers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("name"); // typed at the name prompt; empty cancels it
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("stored");
    QTest::newRow("discard") << int(QMessageBox::Discard) << QString() << true << false;
    QTest::newRow("save with a name") << int(QMessageBox::Save) << "Mi casa" << true << true;
    QTest::newRow("save, name cancelled") << int(QMessageBox::Save) << QString() << false << false;
}

void TestClosing::neverSaved_answers()
{
    QFETCH(int, answer);
    QFETCH(QString, name);
    QFETCH(bool, closed);
    QFETCH(bool, stored);
    WindowFixture f;
    MainWindow& w = *f.window;
    f.drawRectangle();
    const int projectsBefore = int(w.storage->listProjects().size());

    std::shared_ptr<ModalSeen> prompt;
    const auto asked = answerModal(clickButton(answer), [&prompt, answer, name] {
        if (answer == QMessageBox::Save)
            prompt = answerModal(name.isEmpty() ? rejectDialog() : acceptText(name));
    });
    w.close();

    QVERIFY(asked->shown);
    QCOMPARE(prompt && prompt->shown, answer == QMessageBox::Save);
    QCOMPARE(!w.isVisible(), closed);
    QCOMPARE(int(w.storage->listProjects().size()), projectsBefore + (stored ? 1 : 0));
    if (stored)
        QCOMPARE(storedShapes(f, w.projectId), 1);
}

void TestClosing::storedDrawing_failedSaveAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::newRow("cancel keeps the window") << int(QMessageBox::Cancel) << false;
    QTest::newRow("discard closes") << int(QMessageBox::Discard) << true;
}

void TestClosing::storedDrawing_failedSaveAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    // Given a stored, edited drawing whose store can no longer be written (its root is a file)
    QTemporaryDir dir;
    WindowFixture f;
    MainWindow& w = *f.window;
    QVERIFY(!openEditedMiCasa(f, QStringLiteral("mi-casa-sin-disco")).isEmpty());
    QVERIFY(f.useUnwritableStore(dir.path()));

    // When the window is closed, the failed write warns, then the question comes
    std::shared_ptr<ModalSeen> question;
    const auto warning = answerModal(clickButton(QMessageBox::Ok), [&question, answer] {
        question = answerModal(clickButton(answer));
    });
    w.close();

    QVERIFY(warning->shown);
    QCOMPARE(warning->text, QStringLiteral("No se pudo guardar el proyecto."));
    QVERIFY(question && question->shown);
    QCOMPARE(question->title, QStringLiteral("Dibujo sin guardar"));
    QCOMPARE(question->text, QStringLiteral("«Mi casa» todavía no está guardado. ¿Querés guardarlo antes?"));
    QCOMPARE(!w.isVisible(), closed);
}

void TestClosing::nothingToLose_closesWithoutAQuestion_data()
{
    QTest::addColumn<bool>("resized"); // only the artboard changed
    QTest::newRow("untouched") << false;
    QTest::newRow("never saved, nothing drawn") << true;
}

void TestClosing::nothingToLose_closesWithoutAQuestion()
{
    QFETCH(bool, resized);
    WindowFixture f;
    MainWindow& w = *f.window;
    if (resized) {
        w.document->setArtboardSize(QSizeF(1080, 1080));
        w.setDirty(true);
    }
    const int projectsBefore = int(w.storage->listProjects().size());
    // Any dialog would fail the test: none is answered.
    QVERIFY(w.close());
    QVERIFY(!w.isVisible());
    QCOMPARE(int(w.storage->listProjects().size()), projectsBefore);
}

int runClosingTests(int argc, char** argv)
{
    TestClosing suite;
    return testsupport::execOwnTests(&suite, argc, argv);
}

#include "tst_closing.moc"
