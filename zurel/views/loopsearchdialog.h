#pragma once

#include <QDialog>

class ContentCatalog;
class ContentDownloadManager;
class InstalledContentRegistry;
class LoopLibrary;
class QLabel;
class QListWidget;
class QPushButton;

// The online rhythm search: installed rhythms (those of the registry, then those that came
// with the program), then the catalogue's others, with install and uninstall through the
// download manager; each button is enabled only for a row it can act on. Every service may
// be null.
class LoopSearchDialog : public QDialog
{
    Q_OBJECT

public:
    // Item data: the rhythm id, and whether the row stands for an installed rhythm.
    static constexpr int kRhythmIdRole = Qt::UserRole;
    static constexpr int kInstalledRole = Qt::UserRole + 1;

    LoopSearchDialog(LoopLibrary* loops, ContentCatalog* catalog,
                     ContentDownloadManager* downloads, InstalledContentRegistry* registry,
                     QWidget* parent = nullptr);

    // Fills the list, then asks the catalogue again; its answer arrives while the dialog runs.
    void start();
    void refreshList();
    void installCurrent();
    void uninstallCurrent();
    // Install: a catalogue row not installed. Uninstall: a rhythm the registry installed.
    bool canInstallCurrent() const;
    bool canUninstallCurrent() const;

    QLabel* statusLabel = nullptr;
    QListWidget* list = nullptr;
    QPushButton* installButton = nullptr;
    QPushButton* uninstallButton = nullptr;

private:
    void updateButtons();

    LoopLibrary* loops = nullptr;
    ContentCatalog* catalog = nullptr;
    ContentDownloadManager* downloads = nullptr;
    InstalledContentRegistry* registry = nullptr;
};
