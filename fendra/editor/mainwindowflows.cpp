// The main window's flows over whole drawings: new, save, open by id, closing with unsaved
// changes, artboard size and the two exports.
#include "fendra/editor/mainwindow.h"

#include "fendra/editor/selectiontool.h"
#include "fendra/editor/vectorcanvas.h"

#include "fendra/document/drawingreadreport.h"
#include "fendra/document/pngexporter.h"
#include "fendra/document/projectstorageprovider.h"
#include "fendra/document/svgexporter.h"
#include "fendra/document/undostack.h"
#include "fendra/document/vectordocument.h"

#include "common/recordreader.h"
#include "dialogs/filechooser.h"
#include "dialogs/savequestion.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QJsonObject>
#include <QMessageBox>
#include <QSpinBox>
#include <QStatusBar>

namespace {

constexpr int kStatusMs = 3000;

} // namespace

// The question appears whether or not anything has changed, and No is the default button, so Enter
// keeps the drawing. After Yes the window is back in its never-saved state: an empty projectId is
// what later makes saveProject ask for a name and confirmDiscardChanges treat the drawing as not
// stored.
void MainWindow::newProject()
{
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, tr("Nuevo proyecto"),
        tr("¿Descartar los cambios no guardados y empezar un proyecto nuevo?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // Done while the shapes still exist, because clearShapes takes them away next. The canvas may
    // have no selection tool, hence the check.
    if (SelectionTool* tool = canvas->selectionTool())
        tool->deactivate();
    document->clearShapes();
    document->setReferenceImage(QImage());
    document->setArtboardSize(QSizeF(800, 600));
    projectId.clear();
    keepOriginalAtSave = false;
    projectName = tr("Sin título");
    undoStack->reset();
    canvas->zoomReset();
    setDirty(false);
    updateShapeCount();
}

// Returns true only when the drawing was written. Cancelling the name box, or typing only spaces,
// leaves projectId empty and changes nothing. A failure after the id is assigned leaves the dirty
// flag as it was, and the next call goes straight to writing.
bool MainWindow::saveProject()
{
    if (projectId.isEmpty()) {
        bool ok = false;
        const QString name = QInputDialog::getText(this, tr("Guardar proyecto"),
                                                   tr("Nombre del proyecto:"), QLineEdit::Normal,
                                                   tr("Mi dibujo"), &ok)
                                 .trimmed();
        if (!ok || name.isEmpty())
            return false;
        projectId = storage->createProjectId(name);
        projectName = name;
    }
    // The file as it was is kept before anything is written over it, or nothing is written.
    QString reason;
    if (keepOriginalAtSave && !storage->keepOriginal(projectId, &reason)) {
        updateWindowTitle();
        warn(tr("No se pudo guardar el proyecto.") + QStringLiteral("\n\n") + reason);
        return false;
    }
    QJsonObject project = document->toJson();
    // Adds the name to the document's own JSON under the key that openProjectById reads back.
    project.insert(QStringLiteral("projectName"), projectName);
    const QImage thumbnail = PngExporter::renderImage(document, QSize(240, 180));
    if (!storage->saveProject(projectId, project, document->referenceImage(), thumbnail)) {
        // The title already names the project; the id stays so the next try asks nothing.
        updateWindowTitle();
        warn(tr("No se pudo guardar el proyecto."));
        return false;
    }
    // Cleared only once the write has succeeded, so a retry after a failed write still goes
    // through keepOriginal first.
    keepOriginalAtSave = false;
    statusBar()->showMessage(tr("Proyecto guardado."), kStatusMs);
    setDirty(false);
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (confirmDiscardChanges())
        event->accept();
    else
        event->ignore();
}

// True means the caller may drop the current drawing. A dirty drawing with an id passes if
// saveProject succeeds; one without an id passes unasked if it has neither shapes nor a reference
// image. The rest are decided by askToSaveOrDiscard.
bool MainWindow::confirmDiscardChanges()
{
    if (!dirty)
        return true;
    if (!projectId.isEmpty()) {
        // A stored drawing is written without a question; only a failed write is asked about.
        if (saveProject())
            return true;
    } else if (!hasContent()) {
        return true;
    }
    return askToSaveOrDiscard();
}

bool MainWindow::askToSaveOrDiscard()
{
    // The second callback reads projectId when it is called, not when the question is built, so it
    // sees an id that a failed saveProject has just assigned.
    return orvane::askToSaveOrDiscard(
        this, tr("Dibujo sin guardar"),
        tr("«%1» todavía no está guardado. ¿Querés guardarlo antes?").arg(projectName),
        [this] { return saveProject(); }, [this] { return !projectId.isEmpty(); });
}

bool MainWindow::hasContent() const
{
    return !document->shapes().isEmpty() || !document->referenceImage().isNull();
}

// Loads into local variables first, so a failed load returns with the current drawing untouched.
// Unsaved changes are not asked about here; a caller that wants them kept runs
// confirmDiscardChanges first.
bool MainWindow::openProjectById(const QString& id)
{
    QImage reference;
    QString damage;
    const QJsonObject project = storage->loadProject(id, &reference, &damage);
    if (project.isEmpty()) {
        warn(damage.isEmpty() ? tr("No se pudo abrir el proyecto.") : damage);
        return false;
    }
    if (SelectionTool* tool = canvas->selectionTool())
        tool->deactivate();
    DrawingReadReport report;
    // The name first, so the report lists it first.
    projectName = jsonread::RecordReader(project, QString(), &report.replacements)
                      .toString("projectName", id);
    document->loadFromJson(project, &report);
    if (!reference.isNull())
        document->setReferenceImage(reference);
    projectId = id;
    // Replacements in the report mean the stored file differs from what is now in memory, so the
    // first save has to keep that file before overwriting it. The flag is taken after
    // loadFromJson, which is handed the same report.
    keepOriginalAtSave = !report.isClean();
    undoStack->reset();
    canvas->zoomReset();
    setDirty(false);
    updateShapeCount();
    // The two-argument arg fills both places in one pass, so a drawing whose name contains %2 is
    // shown as it is.
    if (!report.isClean())
        warn(tr("Algunos datos de «%1» no se pudieron leer y se reemplazaron: %2")
                 .arg(projectName, report.summary()));
    return true;
}

void MainWindow::chooseArtboardSize()
{
    // The chosen text is compared with this same list, so the presets still match when they are
    // translated.
    const QStringList items = {tr("800 × 600"), tr("1080 × 1080"), tr("Personalizado…")};
    bool ok = false;
    const QString choice = QInputDialog::getItem(this, tr("Tamaño del artboard"), tr("Preset:"),
                                                 items, 0, false, &ok);
    if (!ok)
        return;
    int width = 0;
    int height = 0;
    if (choice == items.at(0)) {
        width = 800;
        height = 600;
    } else if (choice == items.at(1)) {
        width = 1080;
        height = 1080;
    } else if (choice == items.at(2)) {
        QDialog dialog(this);
        dialog.setWindowTitle(tr("Tamaño personalizado"));
        auto* form = new QFormLayout(&dialog);
        auto* widthBox = new QSpinBox(&dialog);
        // The range has to come before the value: a new QSpinBox stops at 99, so a width of 800
        // would be cut to 99. Values outside 16 to 8192 are pulled to the nearer end, and int
        // drops a fraction, 800.7 giving 800.
        widthBox->setRange(16, 8192);
        widthBox->setValue(int(document->artboardSize().width()));
        auto* heightBox = new QSpinBox(&dialog);
        heightBox->setRange(16, 8192);
        heightBox->setValue(int(document->artboardSize().height()));
        form->addRow(tr("Ancho (px)"), widthBox);
        form->addRow(tr("Alto (px)"), heightBox);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        form->addRow(buttons);
        if (dialog.exec() != QDialog::Accepted)
            return;
        width = widthBox->value();
        height = heightBox->value();
    } else {
        return;
    }
    document->setArtboardSize(QSizeF(width, height));
    canvas->viewport()->update();
    recordEdit();
}

// In the documents folder's "Fendra", named after the drawing once it has a name of its own.
QString MainWindow::exportProposal(const QString& suffix) const
{
    // The id decides, not the name: after newProject an unsaved drawing already carries a
    // placeholder name, which should not end up in a file name.
    return orvane::proposedSavePath(QStringLiteral("Fendra"),
                                    projectId.isEmpty() ? QString() : projectName,
                                    QStringLiteral("dibujo"), suffix);
}

// Exporting leaves projectId and the dirty flag alone, so an exported drawing still counts as
// unsaved.
void MainWindow::exportSvg()
{
    const QString path = orvane::chooseSaveFile(this, tr("Exportar SVG"),
                                                exportProposal(QStringLiteral(".svg")),
                                                tr("SVG (*.svg)"));
    if (path.isEmpty())
        return;
    if (!SvgExporter::exportToFile(document, path)) {
        warn(tr("No se pudo exportar el SVG."));
        return;
    }
    statusBar()->showMessage(tr("SVG exportado."), kStatusMs);
}

void MainWindow::exportPng()
{
    const QString path = orvane::chooseSaveFile(this, tr("Exportar PNG"),
                                                exportProposal(QStringLiteral(".png")),
                                                tr("PNG (*.png)"));
    if (path.isEmpty())
        return;
    bool ok = false;
    // Starts at 1 and accepts 1 to 8 in steps of 1. Cancelling here drops the path already chosen
    // and writes nothing.
    const int scale = QInputDialog::getInt(this, tr("Exportar PNG"),
                                           tr("Multiplicador de resolución (1× = tamaño del artboard):"),
                                           1, 1, 8, 1, &ok);
    if (!ok)
        return;
    if (!PngExporter::exportToFile(document, path, scale)) {
        warn(tr("No se pudo exportar el PNG."));
        return;
    }
    statusBar()->showMessage(tr("PNG exportado."), kStatusMs);
}
