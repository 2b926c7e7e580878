// A stored drawing whose file holds values the editor cannot take: opening it says what was
// replaced, and the first save over it keeps the file as it was beside it.
#include "windowfixture.h"

#include "common/qtspanish.h"

#include "testsupport/filebytes.h"
#include "testsupport/modaldriver.h"
#include "testsupport/screenshot.h"
#include "testsupport/testselect.h"

#include "fendra/document/localstorageprovider.h"
#include "fendra/document/vectordocument.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTranslator>

namespace {

using testsupport::readBytes;
using testsupport::writeBytes;

const QString kId = QStringLiteral("mi-casa-8d7d0e9b");
const QString kReplaced =
    QStringLiteral("Algunos datos de «%1» no se pudieron leer y se reemplazaron: %2");

// Three shapes it cannot take as they are (not an object, an unknown kind, a colour that is
// no colour) and a good one.
const QByteArray kBadShapes = R"({"app": "fendra", "projectName": "Mi casa", "shapes": [
  5, {"kind": "rect"}, {"style": {"fillColor": "pelota"}},
  {"kind": "path", "anchors": [{"x": 0, "y": 0}, {"x": 90, "y": 40}]}]}
)";

QString fileOf(const WindowFixture& f)
{
    return f.store().projectDir(kId) + QStringLiteral("/project.json");
}

QString originalOf(const WindowFixture& f)
{
    return fileOf(f) + QStringLiteral(".original");
}

int storedShapes(const WindowFixture& f)
{
    return int(QJsonDocument::fromJson(readBytes(fileOf(f))).object().value("shapes").toArray().size());
}

// The project's folder holding only `bytes` as its file.
bool storeFile(const WindowFixture& f, const QByteArray& bytes)
{
    return QDir(f.store().projectDir(kId)).removeRecursively() && writeBytes(fileOf(f), bytes);
}

// The drawing as the editor itself stores it: one rectangle.
QByteArray cleanDrawing(WindowFixture& f)
{
    f.addRectangle(QRectF(10, 10, 100, 80));
    QJsonObject project = f.window->document->toJson();
    project.insert(QStringLiteral("projectName"), QStringLiteral("Mi casa"));
    f.window->document->clearShapes();
    return QJsonDocument(project).toJson();
}

// Ctrl+S on the window, once it is active again after the boxes it showed.
[[nodiscard]] bool pressSave(MainWindow& window)
{
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return false;
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    return true;
}

} // namespace

class TestDamagedDrawing : public QObject
{
    Q_OBJECT

private slots:
    void open_saysWhatWasReplaced_firstSaveKeepsTheFile_data();
    void open_saysWhatWasReplaced_firstSaveKeepsTheFile();
    void firstSave_keepsTheFile_whateverSavesIt_data();
    void firstSave_keepsTheFile_whateverSavesIt();
    void damagedDrawing_screenshot();
};

void TestDamagedDrawing::open_saysWhatWasReplaced_firstSaveKeepsTheFile_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: the drawing as the editor stores it
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<int>("shapes");
    QTest::addColumn<double>("width");

    QTest::newRow("clean, as the editor stores it") << QByteArray() << "" << 1 << 800.0;
    QTest::newRow("shapes it cannot take") << kBadShapes << kReplaced.arg("Mi casa", "3 figuras")
                                           << 4 << 800.0;
    QTest::newRow("an artboard of 5 and shapes as text")
        << QByteArray(R"({"projectName": "Mi casa", "artboardWidth": 5, "shapes": "rect"})")
        << kReplaced.arg("Mi casa", "tamaño del artboard, figuras") << 0 << 16.0;
    QTest::newRow("a name that is a number")
        << QByteArray(R"({"projectName": 7, "shapes": [{"kind": "text", "text": "Hola"}]})")
        << kReplaced.arg(kId, "nombre") << 1 << 800.0;
}

void TestDamagedDrawing::open_saysWhatWasReplaced_firstSaveKeepsTheFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    QFETCH(int, shapes);
    QFETCH(double, width);

    // Given the stored file, opened as the launcher opens it
    WindowFixture f;
    if (file.isEmpty())
        file = cleanDrawing(f);
    QVERIFY(storeFile(f, file));
    if (message.isEmpty()) {
        QVERIFY(!testsupport::modalShownDuring([&] { QVERIFY(f.window->openProjectById(kId)); }));
    } else {
        const auto said = answerModal(clickButton(QMessageBox::Ok));
        QVERIFY(f.window->openProjectById(kId));

        // Then it says what was replaced, and the drawing holds the defaults in their place
        QVERIFY(said->shown);
        QCOMPARE(said->title, QStringLiteral("Fendra"));
        QCOMPARE(said->text, message);
    }
    QCOMPARE(int(f.window->document->shapes().size()), shapes);
    QCOMPARE(f.window->document->artboardSize().width(), width);
    QCOMPARE(readBytes(fileOf(f)), file); // opening writes nothing
    QVERIFY(!QFileInfo::exists(originalOf(f)));

    // When the pupil draws and saves, then the file as it was is kept beside the new one
    f.drawRectangle();
    QVERIFY(pressSave(*f.window));
    QCOMPARE(storedShapes(f), shapes + 1);
    if (message.isEmpty())
        QVERIFY(!QFileInfo::exists(originalOf(f)));
    else
        QCOMPARE(readBytes(originalOf(f)), file);

    // and neither a second save nor closing with changes touch the kept copy again
    f.drawRectangle();
    f.action(QStringLiteral("&Guardar"))->trigger();
    QCOMPARE(storedShapes(f), shapes + 2);
    f.drawRectangle();
    QVERIFY(!testsupport::modalShownDuring([&] { QVERIFY(f.window->close()); }));
    QCOMPARE(storedShapes(f), shapes + 3);
    if (message.isEmpty())
        QVERIFY(!QFileInfo::exists(originalOf(f)));
    else
        QCOMPARE(readBytes(originalOf(f)), file);
}

void TestDamagedDrawing::firstSave_keepsTheFile_whateverSavesIt_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Ctrl+S") << "ctrl+s";
    QTest::newRow("the menu's Guardar") << "menu";
    QTest::newRow("closing the window with changes") << "close";
}

void TestDamagedDrawing::firstSave_keepsTheFile_whateverSavesIt()
{
    QFETCH(QString, how);
    WindowFixture f;
    QVERIFY(storeFile(f, kBadShapes));
    const auto said = answerModal(clickButton(QMessageBox::Ok));
    QVERIFY(f.window->openProjectById(kId));
    QVERIFY(said->shown);
    f.drawRectangle();

    if (how == "ctrl+s")
        QVERIFY(pressSave(*f.window));
    else if (how == "menu")
        f.action(QStringLiteral("&Guardar"))->trigger();
    else
        QVERIFY(f.window->close());

    QCOMPARE(readBytes(originalOf(f)), kBadShapes);
    QCOMPARE(storedShapes(f), 5);
}

void TestDamagedDrawing::damagedDrawing_screenshot()
{
    if (!testsupport::onRealXServer())
        QSKIP("needs a real X server (fendra_x_damaged)");
    QVERIFY(orvane::installQtSpanish(*qApp)); // as start-up does: what a user sees
    const auto dropSpanish = qScopeGuard([] {
        for (QTranslator* translator : qApp->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly)) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    });
    WindowFixture f;
    QVERIFY(storeFile(f, kBadShapes));
    bool shot = false;
    bool onScreen = false;
    testsupport::whenModalShown([&](QWidget* dialog) {
        shot = QTest::qWaitForWindowExposed(dialog);
        dialog->repaint();
        shot = shot && !testsupport::saveScreenshot(QStringLiteral("fendra-dibujo-con-reemplazos.png")).isNull();
        onScreen = QGuiApplication::primaryScreen()->availableGeometry().contains(dialog->frameGeometry());
        qobject_cast<QMessageBox*>(dialog)->button(QMessageBox::Ok)->click();
    });
    QVERIFY(f.window->openProjectById(kId));
    QVERIFY(shot);
    QVERIFY(onScreen);
}

int runDamagedDrawingTests(int argc, char** argv)
{
    TestDamagedDrawing suite;
    return testsupport::execOwnTests(&suite, argc, argv);
}

#include "tst_damageddrawing.moc"
