/*
 * Shows the provider's projects as an icon list in which every item carries its project's id, and
 * turns the user's choice into values read after the dialog closes. Creating and opening store
 * their result first and then accept, while Cancel rejects and leaves requestedAction at 0.
 * Deleting stays inside the dialog: it asks, calls the provider and refills the list from it.
 */
#include "fendra/editor/projectgallery.h"

#include "fendra/document/projectstorageprovider.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

ProjectGallery::ProjectGallery(ProjectStorageProvider* storageProvider, QWidget* parent)
    : QDialog(parent), storage(storageProvider)
{
    setWindowTitle(tr("Galería de proyectos \u2014 Fendra"));
    resize(560, 420);
    auto* layout = new QVBoxLayout(this);

    list = new QListWidget(this);
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(120, 90));
    list->setGridSize(QSize(150, 130));
    list->setResizeMode(QListView::Adjust);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(list, 1);
    connect(list, &QListWidget::itemDoubleClicked, this, [this] { openSelected(); });

    auto* buttons = new QHBoxLayout;
    auto* newButton = new QPushButton(tr("Nuevo proyecto"), this);
    auto* deleteButton = new QPushButton(tr("Eliminar"), this);
    auto* openButton = new QPushButton(tr("Abrir"), this);
    auto* cancelButton = new QPushButton(tr("Cancelar"), this);
    buttons->addWidget(newButton);
    buttons->addStretch();
    buttons->addWidget(deleteButton);
    buttons->addWidget(openButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);

    connect(newButton, &QPushButton::clicked, this, [this] {
        requestedAction = 1;
        accept();
    });
    connect(deleteButton, &QPushButton::clicked, this, &ProjectGallery::deleteCurrent);
    connect(openButton, &QPushButton::clicked, this, &ProjectGallery::openSelected);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    reload();
}

ProjectGallery::~ProjectGallery() = default;

// Rebuilds the whole list, so the current item is lost and item pointers taken earlier dangle.
// Without a provider the list ends up empty.
void ProjectGallery::reload()
{
    list->clear();
    if (!storage)
        return;
    for (const ProjectInfo& info : storage->listProjects()) {
        // Passing the list as parent both appends the item and hands its ownership to the list.
        auto* item = new QListWidgetItem(
            info.damaged ? tr("%1 (dañado)").arg(info.name) : info.name, list);
        // The id travels with the item because the visible text may carry the damaged mark and
        // cannot identify a project.
        item->setData(Qt::UserRole, info.id);
        if (!info.thumbnail.isNull())
            item->setIcon(QIcon(QPixmap::fromImage(info.thumbnail)));
        item->setToolTip(info.modified.toString(Qt::ISODate));
    }
}

void ProjectGallery::openSelected()
{
    QListWidgetItem* item = list->currentItem();
    if (!item)
        return;
    // Both results are set before accept(), which ends a modal run and lets the caller read them.
    selectedProjectId = item->data(Qt::UserRole).toString();
    requestedAction = 2;
    accept();
}

void ProjectGallery::deleteCurrent()
{
    QListWidgetItem* item = list->currentItem();
    if (!item || !storage)
        return;
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, tr("Eliminar proyecto"),
        tr("¿Eliminar \"%1\"? Esta acción no se puede deshacer.").arg(item->text()),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // The id is read from the item here, before reload() destroys that item.
    storage->deleteProject(item->data(Qt::UserRole).toString());
    reload();
}
