/*
 * Merges three sources, the registry, the loop library and the catalogue, into one list and keeps
 * two buttons in step with its current row. Each row carries its rhythm id and an installed flag
 * as item data, and the checks and actions read those back instead of keeping a second copy of the
 * list's state. Signals from the catalogue and the download manager lead to a new status text, a
 * full refill of the list, or both. The constructor leaves the list empty; start() makes the first
 * fill.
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
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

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

    // The Close button has the reject role, so its click arrives as rejected().
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(installButton, &QPushButton::clicked, this, &LoopSearchDialog::installCurrent);
    connect(uninstallButton, &QPushButton::clicked, this, &LoopSearchDialog::uninstallCurrent);
    connect(list, &QListWidget::currentItemChanged, this, &LoopSearchDialog::updateButtons);
    // No row is current yet, so both buttons start disabled.
    updateButtons();

    // Each connection names the dialog as its context object, so it ends with the dialog and no
    // lambda runs on a deleted one.
    if (catalog) {
        connect(catalog, &ContentCatalog::catalogLoaded, this, [this] {
            statusLabel->clear();
            refreshList();
        });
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
        // A failed install changes only the status text; the rows stay as they are, so the current
        // one can be tried again.
        connect(downloads, &ContentDownloadManager::installFailed, this,
                [this](const QString&, const QString& error) {
                    statusLabel->setText(tr("Error: %1").arg(error));
                });
    }
}

void LoopSearchDialog::start()
{
    // This first fill uses whatever entries the catalogue holds already; catalogLoaded refills the
    // list later.
    refreshList();
    if (catalog)
        catalog->refresh();
}

// Starts from nothing, so the current row is lost at each call. `listed` gathers the ids of the
// installed rows, and the later sources skip what it holds: a rhythm found in the registry, the
// library and the catalogue gets one row, marked installed.
void LoopSearchDialog::refreshList()
{
    list->clear();
    QStringList listed;
    const auto addInstalled = [this, &listed](const QString& rhythmId) {
        // A rhythm the library can't find is still listed, under its bare id.
        const Rhythm* rhythm = loops ? loops->findRhythm(rhythmId) : nullptr;
        // Passing `list` as the parent appends the item and gives the list ownership; clear()
        // deletes it.
        auto* item = new QListWidgetItem(
            tr("%1 — instalado").arg(rhythm ? rhythm->displayName : rhythmId), list);
        item->setData(kRhythmIdRole, rhythmId);
        item->setData(kInstalledRole, true);
        listed.append(rhythmId);
    };
    if (registry) {
        for (const QString& rhythmId : registry->installedRhythms())
            addInstalled(rhythmId);
    }
    // The rhythms that came with the program are in the library but not in the registry.
    if (loops) {
        for (const Rhythm& rhythm : loops->rhythms()) {
            if (!listed.contains(rhythm.id))
                addInstalled(rhythm.id);
        }
    }
    const QList<CatalogEntry> entries = catalog ? catalog->entries() : QList<CatalogEntry>();
    for (const CatalogEntry& entry : entries) {
        if (listed.contains(entry.rhythmId))
            continue;
        // Divided as double so that the fraction survives: 3670016 bytes give 3.5, written with
        // the locale's decimal sign.
        const QString megabytes =
            QLocale().toString(double(entry.estimatedDownloadBytes) / 1048576.0, 'f', 1);
        auto* item = new QListWidgetItem(tr("%1 (%2) — %3 MB para descargar")
                                             .arg(entry.displayName, entry.styleDisplayName,
                                                  megabytes),
                                         list);
        item->setData(kRhythmIdRole, entry.rhythmId);
        item->setData(kInstalledRole, false);
    }
    // The rows were replaced, so the buttons are worked out again for whatever is current now.
    updateButtons();
}

bool LoopSearchDialog::canInstallCurrent() const
{
    const QListWidgetItem* item = list->currentItem();
    // The test of `downloads` belongs here because installCurrent() uses the pointer without a
    // check of its own.
    return item && downloads && !item->data(kInstalledRole).toBool();
}

bool LoopSearchDialog::canUninstallCurrent() const
{
    // Only what the registry installed can go: a rhythm that came with the program stays.
    const QListWidgetItem* item = list->currentItem();
    return item && downloads && registry && item->data(kInstalledRole).toBool()
           && registry->isRhythmInstalled(item->data(kRhythmIdRole).toString());
}

void LoopSearchDialog::updateButtons()
{
    installButton->setEnabled(canInstallCurrent());
    uninstallButton->setEnabled(canUninstallCurrent());
}

void LoopSearchDialog::installCurrent()
{
    // A public method can be called without the button, so the condition is tested again.
    if (!canInstallCurrent())
        return;
    // The outcome arrives through rhythmInstalled or installFailed, not as a return value.
    downloads->installRhythm(list->currentItem()->data(kRhythmIdRole).toString());
}

void LoopSearchDialog::uninstallCurrent()
{
    if (!canUninstallCurrent())
        return;
    // Copied out of the item, because the id is needed after the uninstall, and a refill in
    // between would delete the row.
    const QString rhythmId = list->currentItem()->data(kRhythmIdRole).toString();
    if (!downloads->uninstallRhythm(rhythmId))
        return;
    statusLabel->setText(
        tr("%1 desinstalado; se liberó el espacio de los instrumentos que ya no se usan.")
            .arg(rhythmId));
    refreshList();
}
