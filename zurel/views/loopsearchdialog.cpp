/*
 * Shows installed and downloadable rhythms in one list and passes install and uninstall requests
 * to the download manager. Each row carries its rhythm id and an installed flag as item data, and
 * the two buttons act on the current row by that flag alone. Results of an install come back as
 * signals, which update the status text and, on success, rebuild the list. The list is never
 * patched row by row: refreshList() reads the registry and the catalogue afresh.
 */
#include "zurel/views/loopsearchdialog.h"

#include "zurel/content/contentcatalog.h"
#include "zurel/content/contentdownloadmanager.h"
#include "zurel/content/installedcontentregistry.h"
#include "zurel/content/looplibrary.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Wires the services' signals before start() can ask for anything. The dialog is the context
// object of the lambdas, so the connections end with it and an answer that comes after it is gone
// reaches nobody.
LoopSearchDialog::LoopSearchDialog(LoopLibrary* loops, ContentCatalog* catalog,
                                   ContentDownloadManager* downloads,
                                   InstalledContentRegistry* registry, QWidget* parent)
    : QDialog(parent)
    , loops(loops)
    , catalog(catalog)
    , downloads(downloads)
    , registry(registry)
{
    setWindowTitle(tr("Buscar más ritmos en línea"));
    resize(460, 360);

    auto* layout = new QVBoxLayout(this);
    statusLabel = new QLabel(tr("Consultando el catálogo…"), this);
    layout->addWidget(statusLabel);
    list = new QListWidget(this);
    layout->addWidget(list, 1);
    auto* actions = new QHBoxLayout;
    installButton = new QPushButton(tr("Instalar ritmo"), this);
    uninstallButton = new QPushButton(tr("Desinstalar ritmo"), this);
    actions->addWidget(installButton);
    actions->addWidget(uninstallButton);
    actions->addStretch();
    layout->addLayout(actions);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Close, this);
    layout->addWidget(box);

    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(installButton, &QPushButton::clicked, this, &LoopSearchDialog::installCurrent);
    connect(uninstallButton, &QPushButton::clicked, this, &LoopSearchDialog::uninstallCurrent);

    if (catalog) {
        connect(catalog, &ContentCatalog::catalogLoaded, this, [this] {
            statusLabel->clear();
            refreshList();
        });
        // The list is left as it is; the error goes to the status text alone.
        connect(catalog, &ContentCatalog::catalogFailed, this, [this](const QString& error) {
            statusLabel->setText(
                tr("Sin conexión al catálogo (%1). Se muestra solo lo instalado.").arg(error));
        });
    }
    if (downloads) {
        connect(downloads, &ContentDownloadManager::progress, this,
                [this](const QString& message) { statusLabel->setText(message); });
        connect(downloads, &ContentDownloadManager::rhythmInstalled, this,
                [this](const QString& rhythmId) {
                    statusLabel->setText(tr("%1 instalado.").arg(rhythmId));
                    refreshList();
                });
        connect(downloads, &ContentDownloadManager::installFailed, this,
                [this](const QString&, const QString& error) {
                    statusLabel->setText(tr("Error: %1").arg(error));
                });
    }
}

void LoopSearchDialog::start()
{
    // Filling the list before the request lets the user see what is already known while waiting,
    // and keeps it there if the catalogue fails.
    refreshList();
    if (catalog)
        catalog->refresh();
}

// Deletes the old rows, so item pointers and the current row don't survive a call. Without a
// registry nothing counts as installed, and the catalogue's entries are all offered for download.
void LoopSearchDialog::refreshList()
{
    list->clear();
    if (registry) {
        for (const QString& rhythmId : registry->installedRhythms()) {
            // A rhythm the loop library can't resolve is still listed, under its bare id, so it
            // can be uninstalled.
            const Rhythm* rhythm = loops ? loops->findRhythm(rhythmId) : nullptr;
            auto* item = new QListWidgetItem(
                tr("%1 — instalado").arg(rhythm ? rhythm->displayName : rhythmId), list);
            item->setData(kRhythmIdRole, rhythmId);
            item->setData(kInstalledRole, true);
        }
    }
    if (!catalog)
        return;
    for (const CatalogEntry& entry : catalog->entries()) {
        // Already listed above as installed; without this test it would appear twice.
        if (registry && registry->isRhythmInstalled(entry.rhythmId))
            continue;
        // Converted to double first, since an integer division would lose the decimal: 2621440
        // bytes give "2.5".
        const QString megabytes =
            QString::number(double(entry.estimatedDownloadBytes) / 1048576.0, 'f', 1);
        auto* item = new QListWidgetItem(tr("%1 (%2) — %3 MB para descargar")
                                             .arg(entry.displayName, entry.styleDisplayName,
                                                  megabytes),
                                         list);
        item->setData(kRhythmIdRole, entry.rhythmId);
        item->setData(kInstalledRole, false);
    }
}

// The install button is never disabled, so a click with no current row, or on an installed one, is
// filtered out here. The outcome arrives through rhythmInstalled or installFailed.
void LoopSearchDialog::installCurrent()
{
    const QListWidgetItem* item = list->currentItem();
    if (!item || !downloads || item->data(kInstalledRole).toBool())
        return;
    downloads->installRhythm(item->data(kRhythmIdRole).toString());
}

// The reverse of installCurrent(), but its result is known on return: on false, the text and the
// list stay unchanged.
void LoopSearchDialog::uninstallCurrent()
{
    const QListWidgetItem* item = list->currentItem();
    if (!item || !downloads || !item->data(kInstalledRole).toBool())
        return;
    const QString rhythmId = item->data(kRhythmIdRole).toString();
    if (!downloads->uninstallRhythm(rhythmId))
        return;
    statusLabel->setText(
        tr("%1 desinstalado; se liberó el espacio de los instrumentos que ya no se usan.")
            .arg(rhythmId));
    // Comes last because it deletes the row that `item` points to. The rhythm then shows up as
    // downloadable if the catalogue has it.
    refreshList();
}
