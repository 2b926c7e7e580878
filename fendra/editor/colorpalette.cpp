/*
 * Shows one palette at a time as a grid of clickable swatches and reports a picked colour together
 * with the fill or stroke target. The combo box chooses the palette, and each change of it
 * rebuilds the grid. Swatches hold indices into the owner's palette list, which is the one copy of
 * the colours, so edits made through a swatch survive a switch of palette. Swatch clicks, keys and
 * the free colour dialog all end in colorPicked; the widget itself changes no shape.
 */
#include "fendra/editor/colorpalette.h"

#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// One swatch. It keeps only indices and reads its colour from the owner each time, so an
// edited palette colour shows and applies at once.
class ColorPalette::SwatchWidget : public QWidget
{
public:
    SwatchWidget(ColorPalette* owner, int paletteIndex, int colorIndex, QWidget* parent)
        : QWidget(parent)
        , m_owner(owner)
        , m_paletteIndex(paletteIndex)
        , m_colorIndex(colorIndex)
    {
        // Reached by Tab (a click keeps the focus where it was) and applied with Space or
        // Enter, as a click applies it.
        setFocusPolicy(Qt::TabFocus);
    }
    ~SwatchWidget() override = default;

protected:
    // The target is read at the moment of the click, so switching between fill and stroke needs no
    // rebuilding of the swatches.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            emit m_owner->colorPicked(color(), m_owner->currentTarget());
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const int key = event->key();
        // Other keys go to the base class, which lets them travel on to the parent. The three
        // handled keys stay accepted and stop here.
        if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) {
            QWidget::keyPressEvent(event);
            return;
        }
        emit m_owner->colorPicked(color(), m_owner->currentTarget());
    }

    // Replaces Qt's default, which would treat the second press as another click and apply the
    // colour again. The edited colour is stored but not emitted; the next click applies it.
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // The first press of the double click has already applied the old colour.
        const QColor chosen = QColorDialog::getColor(color(), this,
                                                     ColorPalette::tr("Editar color de la paleta"),
                                                     QColorDialog::ShowAlphaChannel);
        // A cancelled dialog returns an invalid colour, which must not reach the palette.
        if (!chosen.isValid())
            return;
        colorRef() = chosen;
        update();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // White with two grey quarters makes a checkerboard that shows through a translucent
        // colour. The sizes here rely on the fixed 24 x 24 set in rebuildSwatches.
        painter.fillRect(0, 0, 24, 24, Qt::white);
        painter.fillRect(0, 0, 12, 12, QColor(0xD0, 0xD0, 0xD0));
        painter.fillRect(12, 12, 12, 12, QColor(0xD0, 0xD0, 0xD0));
        painter.fillRect(0, 0, 24, 24, color());
        painter.setPen(QColor(0x88, 0x88, 0x88));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel past the given width, so 23 covers pixels 0 to 23.
        painter.drawRect(0, 0, 23, 23);
        if (hasFocus()) {
            // Black outside, white inside: one of the two stands out 3:1 from any colour.
            painter.setPen(QPen(Qt::black, 2));
            // A 2-pixel pen is centred on its rectangle: this one covers 0 to 2 from each edge,
            // and the white one, inset by 3, covers 2 to 4. The rings touch without overlapping or
            // being clipped.
            painter.drawRect(QRectF(1, 1, 22, 22));
            painter.setPen(QPen(Qt::white, 2));
            painter.drawRect(QRectF(3, 3, 18, 18));
        }
    }

private:
    // The indices need no check: the constructor fills the lists, and afterwards colours are
    // replaced in place without changing any length.
    QColor color() const
    {
        return m_owner->m_palettes.at(m_paletteIndex).colors.at(m_colorIndex);
    }
    QColor& colorRef()
    {
        return m_owner->m_palettes[m_paletteIndex].colors[m_colorIndex];
    }

    ColorPalette* m_owner; // not owned
    int m_paletteIndex;
    int m_colorIndex;
};

namespace {

// A name that does not parse still takes its place in the list, as an invalid colour.
QList<QColor> parseColors(std::initializer_list<const char*> names)
{
    QList<QColor> colors;
    for (const char* name : names)
        colors.append(QColor::fromString(QLatin1String(name)));
    return colors;
}

} // namespace

ColorPalette::ColorPalette(QWidget* parent)
    : QWidget(parent)
{
    m_palettes = {
        {tr("Retro 16"),
         parseColors({"#000000", "#ffffff", "#808080", "#c0c0c0", "#ff0000", "#800000",
                      "#ffff00", "#808000", "#00ff00", "#008000", "#00ffff", "#008080",
                      "#0000ff", "#000080", "#ff00ff", "#800080"})},
        {tr("Atardecer"),
         parseColors({"#FFF3B0", "#FFD166", "#F9A825", "#F4845F", "#F25C54", "#E63946",
                      "#B5179E", "#7209B7", "#3A0CA3", "#14213D"})},
        {tr("Mar"),
         parseColors({"#CAF0F8", "#ADE8F4", "#90E0EF", "#48CAE4", "#00B4D8", "#0096C7",
                      "#0077B6", "#023E8A", "#03045E", "#61A5C2"})},
        {tr("Bosque"),
         parseColors({"#D8F3DC", "#B7E4C7", "#95D5B2", "#74C69D", "#52B788", "#40916C",
                      "#2D6A4F", "#1B4332", "#8B5E34", "#6F4518"})},
        {tr("Robot/Metal"),
         parseColors({"#F8F9FA", "#E9ECEF", "#DEE2E6", "#CED4DA", "#ADB5BD", "#6C757D",
                      "#495057", "#343A40", "#212529", "#B87333"})},
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* targetRow = new QHBoxLayout;
    auto* fillRadio = new QRadioButton(tr("Relleno"), this);
    fillRadio->setChecked(true);
    auto* strokeRadio = new QRadioButton(tr("Contorno"), this);
    targetRow->addWidget(fillRadio);
    targetRow->addWidget(strokeRadio);
    targetRow->addStretch(1);
    layout->addLayout(targetRow);
    // Both radio buttons share a parent, so Qt makes them exclusive and watching this one is
    // enough. The member starts false, matching the checked fill button.
    connect(strokeRadio, &QRadioButton::toggled, this,
            [this](bool checked) { m_strokeTarget = checked; });

    m_paletteCombo = new QComboBox(this);
    for (const Palette& palette : std::as_const(m_palettes))
        m_paletteCombo->addItem(palette.name);
    // Connected after the items are added: the first one becomes current and would call
    // rebuildSwatches while m_swatchGrid is still null. The constructor makes the first call
    // itself once the grid exists.
    connect(m_paletteCombo, &QComboBox::currentIndexChanged, this, &ColorPalette::rebuildSwatches);
    layout->addWidget(m_paletteCombo);

    m_swatchContainer = new QWidget(this);
    m_swatchGrid = new QGridLayout(m_swatchContainer);
    m_swatchGrid->setContentsMargins(0, 0, 0, 0);
    m_swatchGrid->setSpacing(3);
    layout->addWidget(m_swatchContainer);

    auto* freeColor = new QPushButton(tr("Color libre…"), this);
    freeColor->setToolTip(tr("Selector de color con canal alfa (transparencia)"));
    connect(freeColor, &QPushButton::clicked, this, &ColorPalette::pickFreeColor);
    layout->addWidget(freeColor);

    rebuildSwatches();
}

ColorPalette::~ColorPalette() = default;

ColorTarget ColorPalette::currentTarget() const
{
    return m_strokeTarget ? ColorTarget::Stroke : ColorTarget::Fill;
}

void ColorPalette::rebuildSwatches()
{
    // takeAt hands over the layout item, and deleting that does not delete its widget, so both go.
    // Otherwise the old swatches would stay visible as children of the container.
    while (QLayoutItem* item = m_swatchGrid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const int paletteIndex = m_paletteCombo->currentIndex();
    // An empty combo box reports index -1; the grid is then left empty.
    if (paletteIndex < 0 || paletteIndex >= m_palettes.size())
        return;
    const int count = int(m_palettes.at(paletteIndex).colors.size());
    for (int i = 0; i < count; ++i) {
        auto* swatch = new SwatchWidget(this, paletteIndex, i, m_swatchContainer);
        swatch->setFixedSize(24, 24);
        swatch->setToolTip(tr("Click: aplicar. Doble click: editar el color de la paleta."));
        // Eight to a row: in a palette of 10, swatch 9 lands in row 1, column 1.
        m_swatchGrid->addWidget(swatch, i / 8, i % 8);
    }
}

void ColorPalette::pickFreeColor()
{
    // Always from opaque black, not from the last choice.
    const QColor chosen = QColorDialog::getColor(QColor(0, 0, 0), this, tr("Color libre"),
                                                 QColorDialog::ShowAlphaChannel);
    if (chosen.isValid())
        emit colorPicked(chosen, currentTarget());
}
