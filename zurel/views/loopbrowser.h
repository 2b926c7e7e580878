#pragma once

#include "zurel/model/loopblock.h"
#include "zurel/model/songenums.h"

#include <QString>
#include <QWidget>

class ContentCatalog;
class ContentDownloadManager;
class InstalledContentRegistry;
class InstrumentLibrary;
class LoopLibrary;
class PlaybackEngine;
class Project;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The accompaniment panel: style, rhythm and layer selectors above one card per song
// section with the layer's variations. A click places a variation at the playhead
// (loopChosen), a drag carries it to the timeline, "▶" previews it. It rebuilds from the
// loop library after every reload.
class LoopBrowser : public QWidget
{
    Q_OBJECT

public:
    // Only `loops` is required; none of the services is owned.
    LoopBrowser(LoopLibrary* loops, InstrumentLibrary* instruments, ContentCatalog* catalog,
                ContentDownloadManager* downloads, InstalledContentRegistry* registry,
                PlaybackEngine* engine, QWidget* parent = nullptr);

    // Not owned; rhythms of another meter than the song's are disabled.
    void setProject(Project* project);

    // The cascade: each step refills its own combo box silently and runs the next one.
    void reloadStyles();
    void reloadRhythms();
    void reloadLayers();
    void rebuildSectionCards();

    void placeVariant(LoopSection section, int variantIndex);
    void previewVariant(LoopSection section, int variantIndex);
    // The modal online rhythm search.
    void openOnlineSearch();

    LoopLibrary* loops = nullptr;
    InstrumentLibrary* instruments = nullptr;
    ContentCatalog* catalog = nullptr;
    ContentDownloadManager* downloads = nullptr;
    InstalledContentRegistry* registry = nullptr;
    PlaybackEngine* engine = nullptr;
    Project* project = nullptr;

    QComboBox* styleCombo = nullptr;
    QComboBox* rhythmCombo = nullptr;
    QComboBox* layerCombo = nullptr;
    QVBoxLayout* cardsLayout = nullptr; // the cards, then one stretch
    QLabel* hintLabel = nullptr;
    QPushButton* searchButton = nullptr;

signals:
    // The block starts at beat -1: at the playhead.
    void loopChosen(const LoopBlock& block, const QString& instrumentId, const QString& caption);

private:
    QWidget* buildCard(LoopSection section, const QString& rhythmId, const QString& layerId,
                       int cardIndex);
};
