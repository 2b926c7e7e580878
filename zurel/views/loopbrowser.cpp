/*
 * Narrows the loop library down by style, rhythm and layer, and shows the chosen layer's variants
 * on one card per song section. The lists form a cascade: reloadStyles() leads to reloadRhythms(),
 * then reloadLayers(), then rebuildSectionCards(), and a change in one combo enters it at the next
 * step. A library change restarts it at the styles, a new project at the rhythms. A variant's
 * button emits loopChosen with a finished block, while its play button sends the variant to the
 * engine.
 */
#include "zurel/views/loopbrowser.h"

#include "zurel/audio/playbackengine.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/project.h"
#include "zurel/views/loopsearchdialog.h"
#include "zurel/views/variationbutton.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The cards' order on the panel, which is not the enumeration's.
constexpr LoopSection kCardOrder[] = {LoopSection::Intro, LoopSection::Normal,
                                      LoopSection::Intermedio, LoopSection::Final};

} // namespace

LoopBrowser::LoopBrowser(LoopLibrary* loops, InstrumentLibrary* instruments,
                         ContentCatalog* catalog, ContentDownloadManager* downloads,
                         InstalledContentRegistry* registry, PlaybackEngine* engine,
                         QWidget* parent)
    : QWidget(parent)
    , loops(loops)
    , instruments(instruments)
    , catalog(catalog)
    , downloads(downloads)
    , registry(registry)
    , engine(engine)
{
    // The reload methods use `loops` without a check. `instruments` and `engine` may be null: the
    // layers then show their plain labels and the previews do nothing.
    Q_ASSERT(loops);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    auto* header = new QLabel(tr("ACOMPAÑAMIENTO"), this);
    header->setObjectName(QStringLiteral("header_grupo"));
    header->setAlignment(Qt::AlignCenter);
    layout->addWidget(header);

    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(4);
    styleCombo = new QComboBox(this);
    styleCombo->setToolTip(tr("Estilo musical"));
    rhythmCombo = new QComboBox(this);
    rhythmCombo->setToolTip(tr("Ritmo dentro del estilo"));
    layerCombo = new QComboBox(this);
    layerCombo->setToolTip(
        tr("Capa de instrumento del ritmo (cada una tiene su carril en la línea de tiempo)"));
    form->addRow(tr("Estilo"), styleCombo);
    form->addRow(tr("Ritmo"), rhythmCombo);
    form->addRow(tr("Capa"), layerCombo);
    layout->addLayout(form);

    auto* scroll = new QScrollArea(this);
    // Tab goes to the cards' buttons; the area itself would be a stop with no mark.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* cards = new QWidget(scroll);
    cards->setObjectName(QStringLiteral("fila_btns"));
    cardsLayout = new QVBoxLayout(cards);
    cardsLayout->setContentsMargins(0, 0, 0, 0);
    cardsLayout->setSpacing(6);
    // This stretch stays the layout's last item and pushes the cards to the top;
    // rebuildSectionCards() counts on it being there.
    cardsLayout->addStretch();
    scroll->setWidget(cards);
    layout->addWidget(scroll, 1);

    hintLabel = new QLabel(tr("Click coloca la variación donde está el cabezal.\n"
                              "Arrastrala para elegir el compás exacto."),
                           this);
    hintLabel->setWordWrap(true);
    layout->addWidget(hintLabel);

    searchButton = new QPushButton(tr("Buscar más ritmos…"), this);
    searchButton->setToolTip(tr("Buscar ritmos que no estén instalados, en línea"));
    layout->addWidget(searchButton);

    connect(styleCombo, &QComboBox::currentIndexChanged, this, &LoopBrowser::reloadRhythms);
    connect(rhythmCombo, &QComboBox::currentIndexChanged, this, &LoopBrowser::reloadLayers);
    connect(layerCombo, &QComboBox::currentIndexChanged, this,
            &LoopBrowser::rebuildSectionCards);
    connect(searchButton, &QPushButton::clicked, this, &LoopBrowser::openOnlineSearch);
    if (loops)
        connect(loops, &LoopLibrary::libraryChanged, this, &LoopBrowser::reloadStyles);
    // The reload methods block their combo's signals while filling it, so the first fill needs
    // this direct call to run the cascade.
    reloadStyles();
}

void LoopBrowser::setProject(Project* project)
{
    this->project = project;
    // The project's meter decides which rhythms can be picked, and it is compared just while the
    // list is filled. The styles do not depend on it, so they and the current choice stay. A null
    // project leaves every rhythm enabled.
    reloadRhythms();
}

void LoopBrowser::reloadStyles()
{
    {
        // Clearing the combo and adding its first item both change the current index; unblocked,
        // each would run the rest of the cascade on a half-filled list. The call after this scope
        // runs it once, when the blocker is gone.
        const QSignalBlocker blocker(styleCombo);
        styleCombo->clear();
        for (const MusicalStyle& style : loops->styles())
            styleCombo->addItem(style.displayName, style.id);
    }
    reloadRhythms();
}

void LoopBrowser::reloadRhythms()
{
    {
        const QSignalBlocker blocker(rhythmCombo);
        rhythmCombo->clear();
        const QString styleId = styleCombo->currentData().toString();
        // Single rows can be disabled through the standard item model, which a QComboBox has by
        // default. With another model the cast gives null and the rows stay enabled, but still get
        // their tooltip.
        auto* model = qobject_cast<QStandardItemModel*>(rhythmCombo->model());
        int firstEnabled = -1;
        for (const Rhythm& rhythm : loops->rhythmsForStyle(styleId)) {
            // One arg() call: a "%2" inside a downloaded name stays text.
            rhythmCombo->addItem(tr("%1 (%2/%3)")
                                     .arg(rhythm.displayName,
                                          QString::number(rhythm.timeSignature.numerator),
                                          QString::number(rhythm.timeSignature.denominator)),
                                 rhythm.id);
            const int row = rhythmCombo->count() - 1;
            // A rhythm in another meter stays listed but greyed, with the reason as its tooltip:
            // in a 4/4 project a 3/4 rhythm cannot be picked.
            if (project && rhythm.timeSignature != project->timeSignature) {
                if (QStandardItem* item = model ? model->item(row) : nullptr)
                    item->setEnabled(false);
                rhythmCombo->setItemData(
                    row, tr("Compás distinto al del proyecto — no se puede mezclar"),
                    Qt::ToolTipRole);
            } else if (firstEnabled < 0) {
                firstEnabled = row;
            }
        }
        // Starts on the first rhythm that fits: in a 3/4 project, rows of 4/4, 3/4 and 3/4 select
        // row 1. If none fits, row 0 becomes current although it is disabled, since
        // setCurrentIndex() does not look at that, and its layers are shown.
        rhythmCombo->setCurrentIndex(firstEnabled >= 0 ? firstEnabled : 0);
    }
    reloadLayers();
}

void LoopBrowser::reloadLayers()
{
    {
        const QSignalBlocker blocker(layerCombo);
        layerCombo->clear();
        const QString rhythmId = rhythmCombo->currentData().toString();
        for (const LoopLayer& layer : loops->layersForRhythm(rhythmId)) {
            QString text = layer.label;
            const Instrument* instrument =
                instruments ? instruments->find(layer.instrumentId) : nullptr;
            // The instrument's name is added unless the label already begins with it: "Piano 2"
            // played by "Piano" stays as it is, while "Base" played by "Piano" becomes "Base ·
            // Piano". The comparison is case-sensitive.
            if (instrument && !layer.label.startsWith(instrument->name, Qt::CaseSensitive))
                text = tr("%1 · %2").arg(layer.label, instrument->name);
            layerCombo->addItem(text, layer.id);
        }
    }
    rebuildSectionCards();
}

void LoopBrowser::rebuildSectionCards()
{
    // Deferred deletion: a card's own button may be running the click that led here.
    while (cardsLayout->count() > 1) {
        QLayoutItem* item = cardsLayout->takeAt(0);
        if (QWidget* widget = item->widget()) {
            // The widget lives until the event loop deletes it, so it is hidden now or it would
            // show behind the new cards. takeAt() hands over the layout item alone, which is why
            // the item is deleted separately.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }

    const QString rhythmId = rhythmCombo->currentData().toString();
    const QString layerId = layerCombo->currentData().toString();
    // With no layer to show, the old cards are already gone and the panel stays empty.
    if (layerId.isEmpty())
        return;
    // Counts the cards really built, not the sections passed: if Intro has no variants, Normal
    // becomes card 0 and the alternation of the cards' looks has no gap.
    int built = 0;
    for (LoopSection section : kCardOrder) {
        QWidget* card = buildCard(section, rhythmId, layerId, built);
        if (!card)
            continue;
        // Inserted before the stretch, so the cards keep the order of kCardOrder.
        cardsLayout->insertWidget(cardsLayout->count() - 1, card);
        ++built;
    }
}

QWidget* LoopBrowser::buildCard(LoopSection section, const QString& rhythmId,
                                const QString& layerId, int cardIndex)
{
    // A section without variants gets no card, and the caller skips the null.
    const QList<LoopVariant> variants = loops->variantsFor(layerId, section);
    if (variants.isEmpty())
        return nullptr;

    QWidget* parent = cardsLayout->parentWidget();
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("grupo_ribbon"));
    // Cycles through three values: four cards get 0, 1, 2 and 0.
    card->setProperty("alt", QString::number(cardIndex % 3));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 5);
    layout->setSpacing(4);
    auto* header = new QLabel(VariationButton::sectionDisplayName(section).toUpper(), card);
    header->setObjectName(QStringLiteral("header_grupo"));
    header->setAlignment(Qt::AlignCenter);
    layout->addWidget(header);

    auto* row = new QWidget(card);
    row->setObjectName(QStringLiteral("fila_btns"));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(6, 0, 6, 0);
    rowLayout->setSpacing(6);
    for (const LoopVariant& variant : variants) {
        // Copied so that the lambdas below can hold it by value; `variants` is gone by the time a
        // button is clicked.
        const int index = variant.variantIndex;
        auto* column = new QWidget(row);
        column->setObjectName(QStringLiteral("fila_btns"));
        auto* columnLayout = new QVBoxLayout(column);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        columnLayout->setSpacing(2);
        auto* button = new VariationButton(rhythmId, layerId, section, index, column);
        auto* play = new QToolButton(column);
        play->setText(QStringLiteral("▶"));
        play->setToolTip(tr("Escuchar esta variación"));
        // As high as the theme makes it: a fixed height below the sheet's minimum let the
        // column clip its bottom edge and focus ring.
        play->setCursor(Qt::PointingHandCursor);
        columnLayout->addWidget(button, 0, Qt::AlignHCenter);
        columnLayout->addWidget(play, 0, Qt::AlignHCenter);
        // The handlers keep the section and index but not the layer, which is read from layerCombo
        // at the click. That matches the card because each change of layer rebuilds the cards.
        connect(button, &QToolButton::clicked, this,
                [this, section, index] { placeVariant(section, index); });
        connect(play, &QToolButton::clicked, this,
                [this, section, index] { previewVariant(section, index); });
        rowLayout->addWidget(column);
    }
    rowLayout->addStretch();
    layout->addWidget(row);
    return card;
}

void LoopBrowser::placeVariant(LoopSection section, int variantIndex)
{
    if (!project)
        return;
    const QString layerId = layerCombo->currentData().toString();
    // The variant is looked up again by its ids instead of being kept from when the card was
    // built, so a click on one the library no longer finds does nothing.
    const LoopVariant* variant = loops->findVariant(layerId, section, variantIndex);
    const LoopLayer* layer = loops->findLayer(layerId);
    const Rhythm* rhythm = layer ? loops->findRhythm(layer->rhythmId) : nullptr;
    if (!variant || !layer || !rhythm)
        return;
    LoopBlock block;
    // A click names no bar, so the block leaves here with a negative start in place of a position.
    block.startBeat = -1.0;
    // barLength() reads an impossible meter (a broken download's 4/0) as 4/4.
    block.durationBeats = rhythm->timeSignature.barLength() * variant->durationBars;
    block.rhythmId = rhythm->id;
    block.layerId = layer->id;
    block.section = section;
    block.variantIndex = variantIndex;
    emit loopChosen(block, layer->instrumentId,
                    tr("%1 · %2").arg(rhythm->displayName, layer->label));
}

void LoopBrowser::previewVariant(LoopSection section, int variantIndex)
{
    const QString layerId = layerCombo->currentData().toString();
    const LoopVariant* variant = loops->findVariant(layerId, section, variantIndex);
    // Unlike placing, a preview needs no project, and a missing layer or rhythm does not stop it:
    // the values below have fallbacks.
    if (!variant || !engine)
        return;
    const LoopLayer* layer = loops->findLayer(layerId);
    const Rhythm* rhythm = layer ? loops->findRhythm(layer->rhythmId) : nullptr;
    // The project's tempo comes first, so the preview sounds as the loop would in the song: a
    // rhythm with a reference of 120 plays at 90 in a project at 90. Without a project the
    // rhythm's reference is used, and 120 when there is no rhythm either.
    int bpm = 120;
    if (project)
        bpm = project->bpm;
    else if (rhythm)
        bpm = rhythm->referenceBpm;
    const double beatsPerBar = rhythm ? rhythm->timeSignature.barLength() : 4.0;
    const QString instrumentId = layer ? layer->instrumentId : QString();
    engine->previewVariant(*variant, instrumentId, bpm, beatsPerBar);
}

void LoopBrowser::openOnlineSearch()
{
    LoopSearchDialog dialog(loops, catalog, downloads, registry, this);
    // start() has to come first, because exec() does not return until the dialog closes. Signals
    // are still delivered meanwhile, so a libraryChanged can refill this panel behind the open
    // dialog.
    dialog.start();
    dialog.exec();
}
