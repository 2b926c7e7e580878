// The journey's drawing editor steps on the real window: a house drawn with the tools, saved
// under its name, exported as SVG and PNG, changed and closed (a stored drawing is kept
// without a question); then a new start of the editor, a tree drawn and the window closed
// unsaved, which asks before anything is lost.
#include "stepmain.h"
#include "windowfixture.h"

#include "fendra/editor/qmain.h"

#include "fendra/document/vectordocument.h"

#include "testsupport/filedialogdriver.h"
#include "testsupport/screenshot.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <memory>

namespace {

QString exportPath(const QString& suffix)
{
    return journey::exportPath(QStringLiteral("Fendra"), journey::houseName(), suffix);
}

// The window as the one the keyboard goes to, as a click on it makes it.
bool activate(WindowFixture& f)
{
    f.window->activateWindow();
    return QTest::qWaitForWindowActive(f.window.get());
}

// Its shortcut keys, pressed on the active window (a closed dialog leaves the X server's
// focus nowhere when no window manager gives it back).
void pressKeys(WindowFixture& f, const QString& action)
{
    QVERIFY(activate(f));
    QTest::keySequence(f.window.get(), f.action(action)->shortcut());
}

} // namespace

class DrawingSteps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(testsupport::onRealXServer(), "the journey runs on a real X server");
        m_house = std::make_unique<WindowFixture>();
        QVERIFY(activate(*m_house));
    }

    // A house: its walls, a sun, the ground and a wisp of smoke, each with its tool.
    void draw()
    {
        WindowFixture& f = *m_house;
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Sin título — Fendra"));
        f.drawWithTool(QStringLiteral("Rectángulo"), QPointF(250, 280), QPointF(520, 520));
        f.drawWithTool(QStringLiteral("Elipse"), QPointF(600, 60), QPointF(720, 180));
        f.drawWithTool(QStringLiteral("Línea"), QPointF(60, 540), QPointF(740, 540));
        f.drawWithTool(QStringLiteral("Lápiz"), QPointF(450, 260), QPointF(480, 120));
        QCOMPARE(f.window->document->shapes().size(), 4);
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Sin título* — Fendra"));
        testsupport::saveSettledScreenshot(QStringLiteral("journey-14-dibujo.png"));
    }

    // Ctrl+S asks the name once; the drawing is stored under it.
    void save()
    {
        WindowFixture& f = *m_house;
        const auto prompt = answerModal(acceptText(journey::houseName()));
        pressKeys(f, QStringLiteral("&Guardar"));
        QVERIFY(prompt->shown);
        QCOMPARE(prompt->title, QStringLiteral("Guardar proyecto"));
        QCOMPARE(prompt->text, QStringLiteral("Nombre del proyecto:"));
        QCOMPARE(f.window->windowTitle(), QStringLiteral("%1 — Fendra").arg(journey::houseName()));
        QCOMPARE(f.statusMessage(), QStringLiteral("Proyecto guardado."));
    }

    // SVG and PNG from the File menu, each where the dialog proposes; the PNG at 1×.
    void exports()
    {
        WindowFixture& f = *m_house;
        const auto svg = testsupport::answerFileDialog(exportPath(QStringLiteral(".svg")));
        f.action(QStringLiteral("Exportar &SVG…"))->trigger();
        QVERIFY(svg->shown);
        QCOMPARE(svg->proposed, exportPath(QStringLiteral(".svg")));
        QCOMPARE(f.statusMessage(), QStringLiteral("SVG exportado."));

        std::shared_ptr<ModalSeen> scale;
        const auto png = testsupport::answerFileDialog(exportPath(QStringLiteral(".png")), [&scale] {
            scale = answerModal([](QWidget* dialog) {
                testsupport::saveSettledScreenshot(QStringLiteral("journey-15-exportar-png.png"));
                acceptInt(1)(dialog);
            });
        });
        f.action(QStringLiteral("Exportar &PNG…"))->trigger();
        QVERIFY(png->shown);
        QCOMPARE(png->proposed, exportPath(QStringLiteral(".png")));
        QVERIFY(scale && scale->shown);
        QCOMPARE(f.statusMessage(), QStringLiteral("PNG exportado."));
    }

    // One more stroke, then Ctrl+Q: no question, the stroke is kept, the window goes.
    void quitStored()
    {
        WindowFixture& f = *m_house;
        f.drawWithTool(QStringLiteral("Lápiz"), QPointF(100, 100), QPointF(200, 60));
        QCOMPARE(f.window->windowTitle(), QStringLiteral("%1* — Fendra").arg(journey::houseName()));
        testsupport::saveSettledScreenshot(QStringLiteral("journey-16-cambios.png"));
        pressKeys(f, QStringLiteral("&Salir"));
        QTRY_VERIFY(!f.window->isVisible());
        QVERIFY(!f.window->dirty);
    }

    // The editor started again on a new drawing: a tree drawn, Ctrl+Q asks "Dibujo sin
    // guardar"; Cancelar keeps the window, Guardar asks the name and stores it.
    void quitNeverSaved()
    {
        WindowFixture f;
        QVERIFY(activate(f));
        f.drawWithTool(QStringLiteral("Elipse"), QPointF(300, 100), QPointF(500, 350));
        f.drawWithTool(QStringLiteral("Rectángulo"), QPointF(380, 350), QPointF(420, 520));

        const auto kept = answerModal([](QWidget* dialog) {
            testsupport::saveSettledScreenshot(QStringLiteral("journey-17-pregunta.png"));
            clickButton(QMessageBox::Cancel)(dialog);
        });
        pressKeys(f, QStringLiteral("&Salir"));
        QTRY_VERIFY(kept->shown);
        QCOMPARE(kept->title, QStringLiteral("Dibujo sin guardar"));
        QCOMPARE(kept->text, QStringLiteral("«Sin título» todavía no está guardado. ¿Querés guardarlo antes?"));
        QVERIFY(f.window->isVisible());

        std::shared_ptr<ModalSeen> name;
        const auto saved = answerModal(clickButton(QMessageBox::Save), [&name] {
            name = answerModal(acceptText(journey::treeName()));
        });
        pressKeys(f, QStringLiteral("&Salir"));
        QTRY_VERIFY(!f.window->isVisible());
        QVERIFY(saved->shown);
        QVERIFY(name && name->shown);
        QCOMPARE(f.window->projectName, journey::treeName());
        QVERIFY(!f.window->dirty);
    }

private:
    std::unique_ptr<WindowFixture> m_house;
};

int main(int argc, char** argv)
{
    return journey::runSteps<DrawingSteps>(argc, argv, prepareApplication);
}

#include "step_fendra.moc"
