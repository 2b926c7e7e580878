/*
 * Builds the style controls and converts between them and a ShapeStyle or a set of text
 * properties. Filling from outside raises m_filling, so the change signals that the setters fire
 * end in emitChanged or emitTextChanged without going further. A user edit reaches the same two
 * methods, which read the state back from the controls. The fill and stroke colours live in
 * members, because the buttons merely display them; code that changes one must also call
 * updateColorButtons.
 */
#include "fendra/editor/stylepanel.h"

#include "fendra/editor/colorbutton.h"
#include "fendra/editor/decimalspinbox.h"
#include "fendra/editor/gradienteditor.h"
#include "fendra/editor/shadowpanel.h"

#include "fendra/document/textshape.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

StylePanel::StylePanel(QWidget* parent)
    : QWidget(parent)
{
    const ShapeStyle defaults;
    m_fillColor = defaults.fillColor;
    m_strokeColor = defaults.strokeColor;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    auto* fillGroup = new QGroupBox(tr("Relleno"), this);
    auto* fillForm = new QFormLayout(fillGroup);
    m_fillMode = new QComboBox(fillGroup);
    // The entries must stay in the order of the fill mode values: style() stores the index itself
    // as fillMode, and setStyle selects by it.
    m_fillMode->addItems({tr("Sin relleno"), tr("Color sólido"), tr("Gradiente lineal"),
                          tr("Gradiente radial")});
    m_fillMode->setCurrentIndex(1);
    fillForm->addRow(tr("Modo"), m_fillMode);
    m_fillButton = new QPushButton(fillGroup);
    m_fillButton->setFixedHeight(22);
    fillForm->addRow(tr("Color"), m_fillButton);
    m_gradientEditor = new GradientEditor(fillGroup);
    fillForm->addRow(m_gradientEditor);

    auto* strokeGroup = new QGroupBox(tr("Contorno"), this);
    auto* strokeForm = new QFormLayout(strokeGroup);
    m_strokeButton = new QPushButton(strokeGroup);
    m_strokeButton->setFixedHeight(22);
    strokeForm->addRow(tr("Color"), m_strokeButton);
    m_strokeWidth = new DecimalSpinBox(strokeGroup);
    // The spin box clamps what setStyle gives it, so a width of 150 would read back from style()
    // as 100.
    m_strokeWidth->setRange(0.0, 100.0);
    m_strokeWidth->setValue(defaults.strokeWidth);
    m_strokeWidth->setToolTip(tr("Grosor 0 = sin contorno"));
    strokeForm->addRow(tr("Grosor"), m_strokeWidth);

    auto* opacityGroup = new QGroupBox(tr("Opacidad del objeto"), this);
    auto* opacityLayout = new QVBoxLayout(opacityGroup);
    auto* opacityRow = new QHBoxLayout;
    m_opacity = new QSlider(Qt::Horizontal, opacityGroup);
    m_opacity->setRange(0, 100);
    m_opacity->setValue(100);
    m_opacityLabel = new QLabel(QStringLiteral("100%"), opacityGroup);
    opacityRow->addWidget(m_opacity, 1);
    opacityRow->addWidget(m_opacityLabel, 0);
    opacityLayout->addLayout(opacityRow);

    auto* shadowGroup = new QGroupBox(tr("Sombra"), this);
    auto* shadowLayout = new QVBoxLayout(shadowGroup);
    m_shadowPanel = new ShadowPanel(shadowGroup);
    shadowLayout->addWidget(m_shadowPanel);

    m_textGroup = new QGroupBox(tr("Texto"), this);
    auto* textForm = new QFormLayout(m_textGroup);
    m_fontFamily = new QComboBox(m_textGroup);
    m_fontFamily->addItems(TextShape::availableFamilies());
    textForm->addRow(tr("Tipografía"), m_fontFamily);
    m_fontSize = new DecimalSpinBox(m_textGroup);
    m_fontSize->setRange(4.0, 400.0);
    m_fontSize->setValue(24.0);
    textForm->addRow(tr("Tamaño"), m_fontSize);
    m_alignment = new QComboBox(m_textGroup);
    // setTextProperties and emitTextChanged rely on these positions, so reordering the entries
    // means changing both.
    m_alignment->addItems({tr("Izquierda"), tr("Centro"), tr("Derecha")});
    textForm->addRow(tr("Alineación"), m_alignment);
    m_textGroup->hide();

    layout->addWidget(fillGroup);
    layout->addWidget(strokeGroup);
    layout->addWidget(opacityGroup);
    layout->addWidget(shadowGroup);
    layout->addWidget(m_textGroup);
    layout->addStretch(1);

    // The handlers are connected last, so the initial values set above emit nothing. For the same
    // reason the button colours and the gradient editor's visibility have to be brought up to date
    // by hand here.
    updateColorButtons();
    updateGradientVisibility();
    connectControls();
}

StylePanel::~StylePanel() = default;

void StylePanel::connectControls()
{
    connect(m_fillMode, &QComboBox::currentIndexChanged, this, [this]() {
        // Runs even while m_filling is set; the flag holds back the emission, not the update of
        // the controls.
        updateGradientVisibility();
        emitChanged();
    });
    connect(m_fillButton, &QPushButton::clicked, this, [this]() {
        const QColor chosen = askColor(m_fillColor, tr("Color de relleno"));
        // A cancelled dialog gives an invalid colour; the old one stays and no edit is reported.
        if (!chosen.isValid())
            return;
        m_fillColor = chosen;
        updateColorButtons();
        emitChanged();
    });
    connect(m_gradientEditor, &GradientEditor::stopsChanged, this, &StylePanel::emitChanged);
    connect(m_strokeButton, &QPushButton::clicked, this, [this]() {
        const QColor chosen = askColor(m_strokeColor, tr("Color de contorno"));
        if (!chosen.isValid())
            return;
        m_strokeColor = chosen;
        updateColorButtons();
        emitChanged();
    });
    // The new value in the signal is dropped, because emitChanged reads all the controls anyway.
    connect(m_strokeWidth, &QDoubleSpinBox::valueChanged, this, &StylePanel::emitChanged);
    connect(m_opacity, &QSlider::valueChanged, this, [this](int value) {
        m_opacityLabel->setText(QStringLiteral("%1%").arg(value));
        emitChanged();
    });
    // The shadow passed by the signal is not used either: style() asks the shadow panel for its
    // current one.
    connect(m_shadowPanel, &ShadowPanel::shadowChanged, this, &StylePanel::emitChanged);
    connect(m_fontFamily, &QComboBox::currentIndexChanged, this, &StylePanel::emitTextChanged);
    connect(m_fontSize, &QDoubleSpinBox::valueChanged, this, &StylePanel::emitTextChanged);
    connect(m_alignment, &QComboBox::currentIndexChanged, this, &StylePanel::emitTextChanged);
}

QColor StylePanel::askColor(const QColor& initial, const QString& title)
{
    return QColorDialog::getColor(initial, this, title, QColorDialog::ShowAlphaChannel);
}

void StylePanel::setStyle(const ShapeStyle& style)
{
    // Must come before the first setter. Each control signals as soon as its value changes, so
    // without the flag the mode change below would report the new mode together with the old
    // colours, widths and shadow.
    m_filling = true;
    // An unknown mode would leave the combo without a current item.
    m_fillMode->setCurrentIndex(std::clamp(style.fillMode, int(FillNone), int(FillRadialGradient)));
    m_fillColor = style.fillColor;
    m_gradientEditor->setStops(style.gradientStops);
    m_strokeColor = style.strokeColor;
    m_strokeWidth->setValue(style.strokeWidth);
    // The slider holds whole percents and the fraction is cut off: 72.9 shows as 72, and style()
    // then returns 72.
    m_opacity->setValue(int(std::trunc(style.opacity)));
    // The slider may have clamped the value; the label shows what the slider holds.
    m_opacityLabel->setText(QStringLiteral("%1%").arg(m_opacity->value()));
    m_shadowPanel->setShadow(style.shadow);
    updateColorButtons();
    // Needed although the combo's handler does the same: currentIndexChanged does not fire when
    // the index stays as it was.
    updateGradientVisibility();
    m_filling = false;
}

ShapeStyle StylePanel::style() const
{
    ShapeStyle result;
    result.fillMode = m_fillMode->currentIndex();
    result.fillColor = m_fillColor;
    result.gradientStops = m_gradientEditor->stops();
    result.strokeColor = m_strokeColor;
    result.strokeWidth = float(m_strokeWidth->value());
    result.opacity = float(m_opacity->value());
    result.shadow = m_shadowPanel->shadow();
    return result;
}

void StylePanel::setTextProperties(const QString& family, double pointSize,
                                   Qt::Alignment alignment)
{
    m_filling = true;
    const int familyIndex = m_fontFamily->findText(family, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // findText gives -1 for a family that is not in the list, and selecting index -1 would leave
    // the combo empty.
    if (familyIndex >= 0)
        m_fontFamily->setCurrentIndex(familyIndex);
    m_fontSize->setValue(pointSize);
    // Tests single bits, because the value may carry vertical flags too: Qt::AlignCenter contains
    // AlignHCenter and selects entry 1. Whatever is neither centred nor right counts as left.
    if (alignment & Qt::AlignHCenter)
        m_alignment->setCurrentIndex(1);
    else if (alignment & Qt::AlignRight)
        m_alignment->setCurrentIndex(2);
    else
        m_alignment->setCurrentIndex(0);
    m_filling = false;
}

void StylePanel::setTextControlsVisible(bool visible)
{
    m_textGroup->setVisible(visible);
}

void StylePanel::setFillColor(const QColor& color)
{
    m_fillColor = color;
    // With no fill the chosen colour would not show, so the mode moves to solid. A gradient mode
    // is kept; there the colour is just stored and reported.
    if (m_fillMode->currentIndex() == FillNone) {
        // The mode switch is part of this one edit: only the emission below reports it.
        m_filling = true;
        m_fillMode->setCurrentIndex(FillSolid);
        updateGradientVisibility();
        m_filling = false;
    }
    updateColorButtons();
    emitChanged();
}

void StylePanel::setStrokeColor(const QColor& color)
{
    m_strokeColor = color;
    updateColorButtons();
    emitChanged();
}

void StylePanel::emitChanged()
{
    // The style is read at the moment of emission, so callers must update m_fillColor or
    // m_strokeColor before they call this.
    if (!m_filling)
        emit styleChanged(style());
}

void StylePanel::emitTextChanged()
{
    if (m_filling)
        return;
    // The reverse of the mapping in setTextProperties; index 0 falls through to left.
    Qt::Alignment alignment = Qt::AlignLeft;
    if (m_alignment->currentIndex() == 1)
        alignment = Qt::AlignHCenter;
    else if (m_alignment->currentIndex() == 2)
        alignment = Qt::AlignRight;
    emit textPropertiesChanged(m_fontFamily->currentText(), m_fontSize->value(), alignment);
}

void StylePanel::updateColorButtons()
{
    colorbutton::setColor(m_fillButton, m_fillColor);
    colorbutton::setColor(m_strokeButton, m_strokeColor);
}

void StylePanel::updateGradientVisibility()
{
    const int mode = m_fillMode->currentIndex();
    m_gradientEditor->setVisible(mode == FillLinearGradient || mode == FillRadialGradient);
    // The button is disabled, not cleared: m_fillColor survives a spell in another mode and is
    // back in use when solid is chosen again.
    m_fillButton->setEnabled(mode == FillSolid);
}
