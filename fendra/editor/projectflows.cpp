/*
 * Carries out the user's commands on whole drawings: it asks the questions, moves data between
 * storage, document and exporters, and reports the outcome in a box or the status bar. The
 * drawing's id, name and dirty state live in the session, which these methods consult and notify.
 * Saving is also reached from the discard check, so its result has to tell truly whether the
 * drawing was written. The document is fetched from the session for each operation, not kept here.
 */
#include "fendra/editor/projectflows.h"

#include "fendra/editor/drawingsession.h"
#include "fendra/editor/vectorcanvas.h"

#include "fendra/document/drawingreadreport.h"
#include "fendra/document/pngexporter.h"
#include "fendra/document/projectstorageprovider.h"
#include "fendra/document/svgexporter.h"
#include "fendra/document/vectordocument.h"

#include "common/recordreader.h"
#include "dialogs/filechooser.h"
#include "dialogs/savequestion.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QJsonObject>
#include <QMainWindow>
#include <QMessageBox>
#include <QSpinBox>
#include <QStatusBar>

namespace {

constexpr int kStatusMs = 3000;

} // namespace

// The window is the QObject parent and deletes this object with itself. The pointers are used
// later without a null check; session, storage and canvas are not deleted here and must stay alive
// as long as flows can run.
ProjectFlows::ProjectFlows(DrawingSession* session, ProjectStorageProvider* storage,
                           VectorCanvas* canvas, QMainWindow* window)
    : QObject(window), m_session(session), m_storage(storage), m_canvas(canvas), m_window(window)
{
}

// Asks even when nothing has changed. Refusing returns before the session or the zoom is touched.
void ProjectFlows::newProject()
{
    const QMessageBox::StandardButton answer = QMessageBox::question(
        m_window, tr("Nuevo proyecto"),
        tr("¿Descartar los cambios no guardados y empezar un proyecto nuevo?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    m_session->startNewDrawing();
    m_canvas->zoomReset();
}

bool ProjectFlows::saveProject()
{
    if (m_session->projectId().isEmpty()) {
        bool ok = false;
        const QString name = QInputDialog::getText(m_window, tr("Guardar proyecto"),
                                                   tr("Nombre del proyecto:"), QLineEdit::Normal,
                                                   tr("Mi dibujo"), &ok)
                                 .trimmed();
        if (!ok || name.isEmpty())
            return false;
        // The name and id stay when the write fails, so the next try asks nothing.
        m_session->bindTo(m_storage->createProjectId(name), name);
    }
    // Read after bindTo, so a drawing saved for the first time gets its new id here.
    const QString& id = m_session->projectId();
    // The file as it was is kept before anything is written over it, or nothing is written.
    QString reason;
    // For a session without the flag the condition stops at its first test, and keepOriginal is
    // not called.
    if (m_session->keepsOriginalAtSave() && !m_storage->keepOriginal(id, &reason)) {
        warn(tr("No se pudo guardar el proyecto.") + QStringLiteral("\n\n") + reason);
        return false;
    }
    VectorDocument* document = m_session->document();
    QJsonObject project = document->toJson();
    project.insert(QStringLiteral("projectName"), m_session->projectName());
    // Drawn from the document in memory, so the thumbnail shows the same state as the JSON stored
    // with it.
    const QImage thumbnail = PngExporter::renderImage(document, QSize(240, 180));
    if (!m_storage->saveProject(id, project, document->referenceImage(), thumbnail)) {
        warn(tr("No se pudo guardar el proyecto."));
        return false;
    }
    confirm(tr("Proyecto guardado."));
    // Reached only after a successful write; each failure above returns without telling the
    // session that it was saved.
    m_session->markSaved();
    return true;
}

// A clean session passes at once. An edited stored drawing whose write fails goes on to the
// question, while an unnamed one with a single shape gets there without a write being tried.
bool ProjectFlows::confirmDiscardChanges()
{
    if (!m_session->isDirty())
        return true;
    if (!m_session->projectId().isEmpty()) {
        // A stored drawing is written without a question; only a failed write is asked about.
        if (saveProject())
            return true;
    } else if (!hasContent()) {
        return true;
    }
    return askToSaveOrDiscard();
}

// Saving is handed over as a callback, so for an unnamed drawing it can still end at the name box,
// where cancelling gives false.
bool ProjectFlows::askToSaveOrDiscard()
{
    return orvane::askToSaveOrDiscard(
        m_window, tr("Dibujo sin guardar"),
        tr("«%1» todavía no está guardado. ¿Querés guardarlo antes?").arg(m_session->projectName()),
        [this] { return saveProject(); }, [this] { return !m_session->projectId().isEmpty(); });
}

bool ProjectFlows::hasContent() const
{
    const VectorDocument* document = m_session->document();
    return !document->shapes().isEmpty() || !document->referenceImage().isNull();
}

// An empty object is the sign of failure, and a damage text from storage then replaces the general
// message. The session is not touched before openDrawing, so the current drawing survives a failed
// load.
bool ProjectFlows::openProjectById(const QString& id)
{
    QImage reference;
    QString damage;
    const QJsonObject project = m_storage->loadProject(id, &reference, &damage);
    if (project.isEmpty()) {
        warn(damage.isEmpty() ? tr("No se pudo abrir el proyecto.") : damage);
        return false;
    }
    DrawingReadReport report;
    // The name first, so the report lists it first.
    const QString name = jsonread::RecordReader(project, QString(), &report.replacements)
                             .toString("projectName", id);
    // The report goes through here before isClean is asked, so the warning covers the name and the
    // drawing data together.
    m_session->openDrawing(id, name, project, reference, &report);
    m_canvas->zoomReset();
    if (!report.isClean())
        warn(tr("Algunos datos de «%1» no se pudieron leer y se reemplazaron: %2")
                 .arg(name, report.summary()));
    return true;
}

void ProjectFlows::chooseArtboardSize()
{
    const QStringList items = {tr("800 × 600"), tr("1080 × 1080"), tr("Personalizado…")};
    bool ok = false;
    const QString choice = QInputDialog::getItem(m_window, tr("Tamaño del artboard"), tr("Preset:"),
                                                 items, 0, false, &ok);
    if (!ok)
        return;
    VectorDocument* document = m_session->document();
    int width = 0;
    int height = 0;
    if (choice == items.at(0)) {
        width = 800;
        height = 600;
    } else if (choice == items.at(1)) {
        width = 1080;
        height = 1080;
    } else if (choice == items.at(2)) {
        // Lives on the stack, and its boxes are its children, so they go with it at the end of
        // this block. The values must be read before that.
        QDialog dialog(m_window);
        dialog.setWindowTitle(tr("Tamaño personalizado"));
        auto* form = new QFormLayout(&dialog);
        auto* widthBox = new QSpinBox(&dialog);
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
    // Cancelling either dialog returns before this point, so the document stays as it was and no
    // edit is recorded.
    document->setArtboardSize(QSizeF(width, height));
    m_canvas->viewport()->update();
    m_session->recordEdit();
}

// In the documents folder's "Fendra", named after the drawing once it has a name of its own.
QString ProjectFlows::exportProposal(const QString& suffix) const
{
    // A drawing without an id passes an empty name, whatever the session calls it.
    return orvane::proposedSavePath(
        QStringLiteral("Fendra"), m_session->projectId().isEmpty() ? QString() : m_session->projectName(),
        QStringLiteral("dibujo"), suffix);
}

void ProjectFlows::exportSvg()
{
    const QString path = orvane::chooseSaveFile(m_window, tr("Exportar SVG"),
                                                exportProposal(QStringLiteral(".svg")),
                                                tr("SVG (*.svg)"));
    if (path.isEmpty())
        return;
    if (!SvgExporter::exportToFile(m_session->document(), path)) {
        warn(tr("No se pudo exportar el SVG."));
        return;
    }
    confirm(tr("SVG exportado."));
}

// Two questions come before the write, the path and then the scale; cancelling either ends without
// a message.
void ProjectFlows::exportPng()
{
    const QString path = orvane::chooseSaveFile(m_window, tr("Exportar PNG"),
                                                exportProposal(QStringLiteral(".png")),
                                                tr("PNG (*.png)"));
    if (path.isEmpty())
        return;
    bool ok = false;
    const int scale = QInputDialog::getInt(m_window, tr("Exportar PNG"),
                                           tr("Multiplicador de resolución (1× = tamaño del artboard):"),
                                           1, 1, 8, 1, &ok);
    if (!ok)
        return;
    if (!PngExporter::exportToFile(m_session->document(), path, scale)) {
        warn(tr("No se pudo exportar el PNG."));
        return;
    }
    confirm(tr("PNG exportado."));
}

// Blocks until the user closes the box, unlike confirm, whose message goes away by itself after 3
// seconds.
void ProjectFlows::warn(const QString& text)
{
    QMessageBox::warning(m_window, QStringLiteral("Fendra"), text, QMessageBox::Ok);
}

void ProjectFlows::confirm(const QString& text)
{
    m_window->statusBar()->showMessage(text, kStatusMs);
}
