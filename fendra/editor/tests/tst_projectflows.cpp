/*
 * Drives the main window and the project gallery through saving, opening, starting over, resizing
 * and exporting, then checks the files, the title, the status line and the undo history. A modal
 * dialog blocks the call that opens it, so each answer is armed first, the action is triggered
 * next, and the returned record tells what was shown. Where one dialog leads to another, the
 * answer to the second is armed in the callback of the first. Tests that need files or a store of
 * their own put them in a temporary folder.
 */
#include "windowfixture.h"

#include "testsupport/filedialogdriver.h"
#include "testsupport/filetime.h"
#include "testsupport/testselect.h"

#include "fendra/editor/projectgallery.h"
#include "fendra/editor/vectorcanvas.h"

#include "fendra/document/basicshape.h"
#include "fendra/document/localstorageprovider.h"
#include "fendra/document/pathshape.h"
#include "fendra/document/undostack.h"
#include "fendra/document/vectordocument.h"
#include "platform/platform.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The id made for a new project is the name in lower case with a dash for the space, then eight
// hex digits. Tests match the shape and read the actual id back from the window.
const QRegularExpression kMiCasaId(QStringLiteral("^mi-casa-[0-9a-f]{8}$"));

LocalStorageProvider& localStore(const WindowFixture& f)
{
    return f.store();
}

// Compares the whole text, so an "&" mnemonic in a label counts as part of it. The first match
// wins, and null means no button has that text.
QPushButton* buttonWithText(QWidget* parent, const QString& text)
{
    for (QPushButton* button : parent->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

// QtTest pairs the slots by name: one ending in _data fills the table, and the slot without the
// suffix then runs once for each row. Renaming one of a pair means renaming the other.
class TestProjectFlows : public QObject
{
    Q_OBJECT

private slots:
    void save_trimsTheNameAndSecondSaveAsksNothing();
    void save_blankOrCancelledNameDoesNothing_data();
    void save_blankOrCancelledNameDoesNothing();
    void save_failureWarnsAndKeepsTheId();
    void saveAndOpen_useTheStoreTheWindowIsGiven();
    void newProject_alwaysAsks();
    void newProject_enterKeepsTheDrawing();
    void open_withoutNameShowsTheId();
    void open_damagedSaysWhyAndKeepsTheDrawing_data();
    void open_damagedSaysWhyAndKeepsTheDrawing();
    void artboard_presetsAndCustomSize_data();
    void artboard_presetsAndCustomSize();
    void exportSvg_writesOrWarns();
    void exports_proposeTheDrawingsNameInTheDocumentsFolder();
    void exportPng_cancelledScaleWritesNothing();
    void exportPng_tooLargeWarns();
    void gallery_listsOpensAndDeletes();
};

void TestProjectFlows::save_trimsTheNameAndSecondSaveAsksNothing()
{
    WindowFixture f;
    f.addRectangle(QRectF(10, 10, 100, 100));
    // Set by hand so that the check after the save can see the flag being cleared.
    f.window->setDirty(true);

    // The outer spaces must be gone from the title, the stored name and the start of the id alike.
    const auto asked = answerModal(acceptText(QStringLiteral("  Mi casa  ")));
    f.action(QStringLiteral("&Guardar"))->trigger();

    QVERIFY(asked->shown);
    QCOMPARE(asked->title, QStringLiteral("Guardar proyecto"));
    QCOMPARE(asked->text, QStringLiteral("Nombre del proyecto:"));
    const QString id = f.window->projectId;
    QVERIFY2(kMiCasaId.match(id).hasMatch(), qPrintable(id));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Mi casa — Fendra"));
    QCOMPARE(f.statusMessage(), QStringLiteral("Proyecto guardado."));
    QVERIFY(!f.window->dirty);
    const QString file = localStore(f).projectDir(id) + QStringLiteral("/project.json");
    QFile stored(file);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(stored.readAll()).object().value("projectName").toString(),
             QStringLiteral("Mi casa"));
    // Closed here because the same QFile is opened again after the second save, and opening a file
    // that is already open fails.
    stored.close();
    QVERIFY(QFileInfo::exists(localStore(f).projectDir(id) + QStringLiteral("/thumbnail.png")));

    // A second save writes the same folder without a question (no driver: one would fail)
    f.addRectangle(QRectF(200, 10, 100, 100));
    f.window->saveProject();
    QCOMPARE(f.window->projectId, id);
    // One matching folder shows that the second save reused the first. The count also relies on a
    // root where no other save of this name has left a folder.
    QCOMPARE(QDir(localStore(f).root).entryList({QStringLiteral("mi-casa-*")}).size(), 1);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(stored.readAll()).object().value("shapes").toArray().size(), 2);
}

void TestProjectFlows::save_blankOrCancelledNameDoesNothing_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("cancelled") << true;
    QTest::newRow("blank name") << false;
}

void TestProjectFlows::save_blankOrCancelledNameDoesNothing()
{
    QFETCH(bool, cancel);
    WindowFixture f;
    f.window->setDirty(true);
    // Three spaces trim to an empty name, which must end just like Cancel: no id, still dirty, no
    // status message.
    const auto asked = answerModal(cancel ? rejectDialog() : acceptText(QStringLiteral("   ")));
    f.window->saveProject();
    QVERIFY(asked->shown);
    QVERIFY(f.window->projectId.isEmpty());
    QVERIFY(f.window->dirty);
    QVERIFY(f.statusMessage().isEmpty());
}

void TestProjectFlows::save_failureWarnsAndKeepsTheId()
{
    // Given a store whose root is a file, which no one can write under, root included
    QTemporaryDir dir;
    WindowFixture f;
    QVERIFY(f.useUnwritableStore(dir.path()));
    f.window->setDirty(true);

    std::shared_ptr<ModalSeen> warning;
    // The warning appears inside the same saveProject call, after the name is accepted, so its
    // answer is armed from this callback. If the name dialog never came, the pointer would stay
    // null, which is why it is tested before use.
    const auto asked = answerModal(acceptText(QStringLiteral("Mi casa")), [&warning] {
        warning = answerModal(clickButton(QMessageBox::Ok));
    });
    f.window->saveProject();

    QVERIFY(asked->shown);
    QVERIFY(warning && warning->shown);
    QCOMPARE(warning->title, QStringLiteral("Fendra"));
    QCOMPARE(warning->text, QStringLiteral("No se pudo guardar el proyecto."));
    // The id is given before the write and survives its failure, so a retry goes to the same
    // project. The drawing stays dirty, which the title shows with an asterisk after the name.
    QVERIFY(kMiCasaId.match(f.window->projectId).hasMatch());
    QVERIFY(f.window->dirty);
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Mi casa* — Fendra"));

    // The next attempt asks no name, only warns again
    const QString id = f.window->projectId;
    const auto second = answerModal(clickButton(QMessageBox::Ok));
    f.window->saveProject();
    QVERIFY(second->shown);
    // Being shown is not enough here, since a name dialog would also be recorded. The class name
    // proves that the first dialog of the retry was already the warning.
    QCOMPARE(second->className, QStringLiteral("QMessageBox"));
    QCOMPARE(f.window->projectId, id);
}

void TestProjectFlows::saveAndOpen_useTheStoreTheWindowIsGiven()
{
    // Given a window over a store of its own folder
    QTemporaryDir dir;
    // Declared ahead of both windows, so the store outlives them: locals are destroyed in reverse
    // order.
    LocalStorageProvider store(dir.path());
    MainWindow window(store);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.document->addShape(BasicShape::rectangle(QRectF(10, 10, 100, 100)));
    window.setDirty(true);

    // When the drawing is saved
    const auto asked = answerModal(acceptText(QStringLiteral("Mi casa")));
    QVERIFY(window.saveProject());
    QVERIFY(asked->shown);

    // Then it lies in that store alone, and a window over the same store opens it
    const QString id = window.projectId;
    QVERIFY(QFileInfo::exists(store.projectDir(id) + QStringLiteral("/project.json")));
    // Guards against the window writing to the suite's common store instead of the one it was
    // handed.
    QVERIFY(!QFileInfo::exists(WindowFixture::suiteStore().projectDir(id)));
    MainWindow other(store);
    QVERIFY(other.openProjectById(id));
    QCOMPARE(other.document->shapes().size(), 1);
    QCOMPARE(other.projectName, QStringLiteral("Mi casa"));
}

void TestProjectFlows::newProject_alwaysAsks()
{
    WindowFixture f;

    // An untouched drawing still asks; No changes nothing
    const auto first = answerModal(clickButton(QMessageBox::No));
    f.action(QStringLiteral("&Nuevo proyecto"))->trigger();
    QVERIFY(first->shown);
    QCOMPARE(first->title, QStringLiteral("Nuevo proyecto"));
    QCOMPARE(first->text, QStringLiteral("¿Descartar los cambios no guardados y empezar un proyecto nuevo?"));

    // A bound, edited drawing; Yes starts over
    QJsonObject project;
    project.insert(QStringLiteral("projectName"), QStringLiteral("Viejo"));
    // Stores a project with just a name, so opening it binds the window to the id "viejo" without
    // bringing in shapes.
    QVERIFY(f.window->storage->saveProject(QStringLiteral("viejo"), project, QImage(), QImage()));
    QVERIFY(f.window->openProjectById(QStringLiteral("viejo")));
    f.addRectangle(QRectF(10, 10, 100, 100));
    // The size, the extra undo step, the zoom and the dirty flag are moved off their starting
    // values, so that the checks after Yes prove a reset rather than values that were never
    // touched.
    f.window->document->setArtboardSize(QSizeF(1080, 1080));
    f.window->undoStack->push();
    f.window->canvas->setZoomPercent(200);
    f.window->setDirty(true);

    const auto second = answerModal(clickButton(QMessageBox::No));
    f.window->newProject();
    QVERIFY(second->shown);
    // After No both the shape and the binding to the stored project must still be there.
    QCOMPARE(f.window->document->shapes().size(), 1);
    QCOMPARE(f.window->projectId, QStringLiteral("viejo"));

    const auto third = answerModal(clickButton(QMessageBox::Yes));
    f.window->newProject();
    QVERIFY(third->shown);
    QCOMPARE(f.window->document->shapes().size(), 0);
    QCOMPARE(f.window->document->artboardSize(), QSizeF(800, 600));
    QVERIFY(f.window->projectId.isEmpty());
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Sin título — Fendra"));
    // A fresh history counts 1, not 0: the starting state is itself an entry.
    QCOMPARE(f.window->undoStack->count(), 1);
    QCOMPARE(f.window->zoomSlider->value(), 100);
    QCOMPARE(f.window->shapeCountLabel->text(), QStringLiteral("Formas: 0"));
    QCOMPARE(f.window->savedStateLabel->text(), QStringLiteral("Guardado"));
}

void TestProjectFlows::newProject_enterKeepsTheDrawing()
{
    WindowFixture f;
    f.addRectangle(QRectF(10, 10, 100, 100));
    f.window->setDirty(true);

    // Enter answers with the default button, which must be the one that discards nothing
    auto defaultIsNo = std::make_shared<bool>(false);
    const auto asked = answerModal([defaultIsNo](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        // A failed check in here leaves only the lambda, not the test. The flag then stays false
        // and the check on it below fails as well.
        QVERIFY(box);
        *defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
        // The key goes to the dialog, not to a button, so it is the default button that answers.
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    f.window->newProject();

    QVERIFY(asked->shown);
    QVERIFY(*defaultIsNo);
    QCOMPARE(f.window->document->shapes().size(), 1);
    QVERIFY(f.window->dirty);
}

void TestProjectFlows::open_withoutNameShowsTheId()
{
    WindowFixture f;
    QJsonObject project = f.window->document->toJson();
    // A value that falls between two slider steps, to pin down how it is converted.
    project.insert(QStringLiteral("referenceOpacity"), 0.375);
    QVERIFY(f.window->storage->saveProject(QStringLiteral("sin-nombre"), project, QImage(), QImage()));

    QVERIFY(f.window->openProjectById(QStringLiteral("sin-nombre")));

    QCOMPARE(f.window->projectName, QStringLiteral("sin-nombre"));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("sin-nombre — Fendra"));
    // 0.375 is 37.5 percent and the slider shows 37, so the fraction is cut off; rounding would
    // give 38.
    QCOMPARE(f.window->referenceOpacitySlider->value(), 37);
    // Opening starts a new history, so there is no step back into the drawing shown before.
    QVERIFY(!f.window->undoAction->isEnabled());

    // A missing project warns and keeps what was there
    const auto warning = answerModal(clickButton(QMessageBox::Ok));
    QVERIFY(!f.window->openProjectById(QStringLiteral("no-existe")));
    QVERIFY(warning->shown);
    // The failed open must not unbind the window from the project it already had.
    QCOMPARE(f.window->projectId, QStringLiteral("sin-nombre"));
}

void TestProjectFlows::open_damagedSaysWhyAndKeepsTheDrawing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("warning");

    // The first place takes what the project is called, the second what is wrong with its file.
    const QString damaged = QStringLiteral("El proyecto «%1» está dañado y no se pudo abrir: el archivo project.json %2.");
    // The text breaks off after the name, so the name can still be recovered and the warning uses
    // it. The other rows fall back to the id.
    QTest::newRow("cut after its name") << QByteArray(R"({"app": "fendra", "projectName": "Mi casa", "shapes": [{"type": )")
                                        << damaged.arg("Mi casa", "está cortado (le falta el final)");
    QTest::newRow("bad JSON") << QByteArray("{\n\"app\": \"fendra\",\n\"projectName\" \"Mi casa\"\n}")
                              << damaged.arg("mi-casa-8d7d0e9b", "tiene un error de formato en la línea 3");
    // Valid JSON, but the top level is not an object. The name inside the array's element is not
    // picked up.
    QTest::newRow("an array") << QByteArray(R"([{"projectName": "Mi casa"}])")
                              << damaged.arg("mi-casa-8d7d0e9b", "no tiene la forma de un proyecto");
    QTest::newRow("empty file") << QByteArray("") << damaged.arg("mi-casa-8d7d0e9b", "está vacío");
}

void TestProjectFlows::open_damagedSaysWhyAndKeepsTheDrawing()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, warning);

    // Given a drawing on the canvas and a stored project whose file got damaged
    WindowFixture f;
    f.addRectangle(QRectF(10, 10, 100, 100));
    // The file is written by hand, as the store would not produce a damaged one. The folder name
    // must match the id in the table's warnings.
    const QString file = localStore(f).projectDir(QStringLiteral("mi-casa-8d7d0e9b"))
                         + QStringLiteral("/project.json");
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    QFile damaged(file);
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // Comparing the count catches a short write, which would turn one kind of damage into another.
    // For the empty row both sides are 0.
    QCOMPARE(damaged.write(text), text.size());
    // Closing flushes the bytes, so the window reads the whole text.
    damaged.close();

    // When the launcher starts the editor on it
    const auto said = answerModal(clickButton(QMessageBox::Ok));
    QVERIFY(!f.window->openProjectById(QStringLiteral("mi-casa-8d7d0e9b")));

    // Then it says why, and the drawing stays as it was
    QVERIFY(said->shown);
    QCOMPARE(said->title, QStringLiteral("Fendra"));
    QCOMPARE(said->text, warning);
    // The window stays unbound, so a later save does not go to the damaged project's folder.
    QVERIFY(f.window->projectId.isEmpty());
    QCOMPARE(f.window->document->shapes().size(), 1);
}

void TestProjectFlows::artboard_presetsAndCustomSize_data()
{
    // The first column is the index into the list of choices, the second is what is typed into the
    // custom dialog and matters for index 2 alone, the third is the size expected at the end.
    QTest::addColumn<int>("item");
    QTest::addColumn<QSize>("typed");
    QTest::addColumn<QSizeF>("size");
    QTest::newRow("square preset") << 1 << QSize() << QSizeF(1080, 1080);
    // Far from square, so width and height swapped anywhere on the way would show.
    QTest::newRow("custom 5000 x 20") << 2 << QSize(5000, 20) << QSizeF(5000, 20);
    QTest::newRow("current size still dirties") << 0 << QSize() << QSizeF(800, 600);
}

void TestProjectFlows::artboard_presetsAndCustomSize()
{
    QFETCH(int, item);
    QFETCH(QSize, typed);
    QFETCH(QSizeF, size);
    WindowFixture f;
    const QStringList items = {QStringLiteral("800 × 600"), QStringLiteral("1080 × 1080"),
                               QStringLiteral("Personalizado…")};
    // Filled in by the lambda below, which answers the custom dialog itself instead of using a
    // ready-made answer.
    auto seenCustom = std::make_shared<ModalSeen>();
    auto shownValues = std::make_shared<QSize>();
    // Only the last choice opens a second dialog. For the presets nothing more may be armed, since
    // no dialog would come to use it.
    const auto preset = answerModal(acceptText(items.at(item)), [=] {
        if (item != 2)
            return;
        answerModal([=](QWidget* dialog) {
            const QList<QSpinBox*> boxes = dialog->findChildren<QSpinBox*>();
            QCOMPARE(boxes.size(), 2);
            *shownValues = QSize(boxes[0]->value(), boxes[1]->value());
            QCOMPARE(boxes[0]->maximum(), 8192);
            boxes[0]->setValue(typed.width());
            boxes[1]->setValue(typed.height());
            seenCustom->shown = true;
            seenCustom->title = dialog->windowTitle();
            // Clicking OK closes the dialog, so everything to be read from it is read before this.
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
    });
    f.action(QStringLiteral("Tamaño del &artboard…"))->trigger();

    QVERIFY(preset->shown);
    QCOMPARE(preset->title, QStringLiteral("Tamaño del artboard"));
    if (item == 2) {
        QVERIFY(seenCustom->shown);
        QCOMPARE(seenCustom->title, QStringLiteral("Tamaño personalizado"));
        QCOMPARE(*shownValues, QSize(800, 600));
    }
    QCOMPARE(f.window->document->artboardSize(), size);
    // Choosing the current size adds no undo step, so the count stays at the starting 1; a real
    // change makes it 2. The drawing is marked dirty in both cases.
    QCOMPARE(f.window->undoStack->count(), item == 0 ? 1 : 2);
    QVERIFY(f.window->dirty);
}

void TestProjectFlows::exportSvg_writesOrWarns()
{
    QTemporaryDir dir;
    WindowFixture f;
    f.addRectangle(QRectF(10, 10, 100, 100));
    const QString path = dir.filePath(QStringLiteral("casa"));

    const auto files = testsupport::answerFileDialog(path);
    f.action(QStringLiteral("Exportar &SVG…"))->trigger();
    QVERIFY(files->shown);
    QCOMPARE(files->title, QStringLiteral("Exportar SVG"));
    QVERIFY(QFileInfo::exists(path)); // no extension added
    QCOMPARE(f.statusMessage(), QStringLiteral("SVG exportado."));
    // Exporting is not saving: it leaves no unsaved mark here and, as checked at the end, gives
    // the drawing no id.
    QVERIFY(!f.window->dirty);

    std::shared_ptr<ModalSeen> warning;
    // The folder "falta" does not exist and the export does not create it, so the write fails
    // after the path was accepted.
    const auto again = testsupport::answerFileDialog(dir.filePath(QStringLiteral("falta/casa.svg")), [&warning] {
        warning = answerModal(clickButton(QMessageBox::Ok));
    });
    f.window->exportSvg();
    QVERIFY(again->shown);
    QVERIFY(warning && warning->shown);
    QCOMPARE(warning->text, QStringLiteral("No se pudo exportar el SVG."));
    QVERIFY(f.window->projectId.isEmpty());
}

void TestProjectFlows::exports_proposeTheDrawingsNameInTheDocumentsFolder()
{
    WindowFixture f;
    // The test runs in its build folder: nothing may be proposed relative to it.
    const QString fendra = orvane::platform::documentsFolder() + QStringLiteral("/Fendra/");
    // A proposal built from the working folder would start with this path, so the expected one
    // must lie elsewhere for the comparisons below to tell them apart.
    QVERIFY(!fendra.startsWith(QDir::currentPath()));

    // Never saved: the drawing has no name of its own yet
    auto files = testsupport::answerFileDialog(QString());
    f.window->exportSvg();
    QVERIFY(files->shown);
    QCOMPARE(files->proposed, fendra + QStringLiteral("dibujo.svg"));

    // The record is dropped because only the resulting name matters; the next check would fail if
    // the dialog had not been answered.
    answerModal(acceptText(QStringLiteral("Mi casa")));
    f.window->saveProject();
    QCOMPARE(f.window->projectName, QStringLiteral("Mi casa"));
    files = testsupport::answerFileDialog(QString());
    f.window->exportPng();
    QVERIFY(files->shown);
    // The proposal takes the name as typed, capital and space included, not the form used in the
    // id.
    QCOMPARE(files->proposed, fendra + QStringLiteral("Mi casa.png"));
}

void TestProjectFlows::exportPng_cancelledScaleWritesNothing()
{
    QTemporaryDir dir;
    WindowFixture f;
    const QString path = dir.filePath(QStringLiteral("dibujo.png"));

    // Assigned from the callbacks by reference, which works because they run while exportPng is
    // still on the stack below this variable's scope.
    std::shared_ptr<ModalSeen> scale;
    const auto files = testsupport::answerFileDialog(path, [&scale] { scale = answerModal(rejectDialog()); });
    f.action(QStringLiteral("Exportar &PNG…"))->trigger();
    QVERIFY(files->shown);
    QCOMPARE(files->title, QStringLiteral("Exportar PNG"));
    QVERIFY(scale && scale->shown);
    QCOMPARE(scale->text, QStringLiteral("Multiplicador de resolución (1× = tamaño del artboard):"));
    // The path was already accepted when the scale was cancelled, so the file must not be created
    // before both answers are in.
    QVERIFY(!QFileInfo::exists(path));

    // The same with a scale written
    const auto files2 = testsupport::answerFileDialog(path, [&scale] { scale = answerModal(acceptInt(2)); });
    f.window->exportPng();
    QVERIFY(files2->shown);
    // The scale multiplies the artboard: 800 by 600 at 2 gives 1600 by 1200.
    QCOMPARE(QImage(path).size(), QSize(1600, 1200));
    QCOMPARE(f.statusMessage(), QStringLiteral("PNG exportado."));
}

void TestProjectFlows::exportPng_tooLargeWarns()
{
    QTemporaryDir dir;
    WindowFixture f;
    // At scale 8 this asks for 8192 × 8 = 65536 pixels a side, which is 16 GiB at four bytes a
    // pixel.
    f.window->document->setArtboardSize(QSizeF(8192, 8192));
    const QString path = dir.filePath(QStringLiteral("grande.png"));

    std::shared_ptr<ModalSeen> warning;
    const auto files = testsupport::answerFileDialog(path, [&warning] {
        // Three dialogs in a row, each armed by the one before: path, scale, warning. The warning
        // is therefore set only if the scale dialog was really answered.
        answerModal(acceptInt(8), [&warning] { warning = answerModal(clickButton(QMessageBox::Ok)); });
    });
    f.window->exportPng();

    QVERIFY(files->shown);
    QVERIFY(warning && warning->shown);
    QCOMPARE(warning->title, QStringLiteral("Fendra"));
    QCOMPARE(warning->text, QStringLiteral("No se pudo exportar el PNG."));
    // A failed export must leave no partial file behind.
    QVERIFY(!QFileInfo::exists(path));
}

void TestProjectFlows::gallery_listsOpensAndDeletes()
{
    QTemporaryDir dir;
    LocalStorageProvider store(dir.path());
    QJsonObject a;
    a.insert(QStringLiteral("projectName"), QStringLiteral("Casa"));
    QJsonObject b;
    b.insert(QStringLiteral("projectName"), QStringLiteral("Perro"));
    QImage thumb(240, 180, QImage::Format_ARGB32);
    thumb.fill(Qt::red);
    // This project gets a thumbnail and the next one none, so the icon checks below cover both
    // cases.
    QVERIFY(store.saveProject(QStringLiteral("casa"), a, QImage(), thumb));
    QVERIFY(store.saveProject(QStringLiteral("perro"), b, QImage(), QImage()));
    // The store lists by folder time: make "casa" a minute older
    QVERIFY(testsupport::setModificationTime(dir.filePath(QStringLiteral("casa")),
                                             QDateTime::currentDateTime().addSecs(-60)));

    ProjectGallery gallery(&store, nullptr);
    QCOMPARE(gallery.windowTitle(), QStringLiteral("Galería de proyectos — Fendra"));
    QCOMPARE(gallery.list->count(), 2);
    QCOMPARE(gallery.list->item(0)->text(), QStringLiteral("Perro"));
    // An item shows the name but carries the id as user data; opening works with the id.
    QCOMPARE(gallery.list->item(1)->data(Qt::UserRole).toString(), QStringLiteral("casa"));
    QVERIFY(gallery.list->item(0)->icon().isNull());
    QVERIFY(!gallery.list->item(1)->icon().isNull());
    QVERIFY(QDateTime::fromString(gallery.list->item(1)->toolTip(), Qt::ISODate).isValid());

    // Open without a current item does nothing; with one it names the id
    gallery.openSelected();
    // The gallery reports its outcome as a number: 0 when nothing was chosen, 1 for a new project,
    // 2 for opening the selected one.
    QCOMPARE(gallery.requestedAction, 0);
    gallery.list->setCurrentRow(1);
    gallery.openSelected();
    QCOMPARE(gallery.requestedAction, 2);
    QCOMPARE(gallery.selectedProjectId, QStringLiteral("casa"));

    // Delete asks with the shown name, then reloads
    const auto asked = answerModal(clickButton(QMessageBox::Yes));
    // Row 1 is still current from the step above, so this deletes "Casa", folder included.
    buttonWithText(&gallery, QStringLiteral("Eliminar"))->click();
    QVERIFY(asked->shown);
    QCOMPARE(asked->title, QStringLiteral("Eliminar proyecto"));
    QCOMPARE(asked->text, QStringLiteral("¿Eliminar \"Casa\"? Esta acción no se puede deshacer."));
    QCOMPARE(gallery.list->count(), 1);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("casa"))));

    // The first gallery still holds the 2 from opening, so each remaining button gets a fresh one
    // that starts without a request.
    ProjectGallery second(&store, nullptr);
    buttonWithText(&second, QStringLiteral("Nuevo proyecto"))->click();
    QCOMPARE(second.requestedAction, 1);
    ProjectGallery third(&store, nullptr);
    buttonWithText(&third, QStringLiteral("Cancelar"))->click();
    QCOMPARE(third.requestedAction, 0);
    QCOMPARE(third.result(), int(QDialog::Rejected));
}

int runProjectFlowTests(int argc, char** argv)
{
    TestProjectFlows suite;
    return testsupport::execOwnTests(&suite, argc, argv);
}

#include "tst_projectflows.moc"
