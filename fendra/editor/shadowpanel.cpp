/*
 * Presents one shadow style as a form and reports edits as a whole new style. The widgets
 * themselves hold the values, except the colour, which lives in m_color and is merely displayed by
 * its button. setShadow fills the form silently, while user changes pass through emitChanged,
 * which rebuilds the style with shadow().
 */
#include "fendra/editor/shadowpanel.h"

#include "fendra/editor/colorbutton.h"
#include "fendra/editor/decimalspinbox.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFormLayout>
#include <QPushButton>
#include <QSlider>

ShadowPanel::ShadowPanel(QWidget* parent)
    : QWidget(parent)
{
    const ShadowStyle defaults;
    auto* layout = new QFormLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_enabled = new QCheckBox(tr("Sombra proyectada"), this);
    m_enabled->setChecked(defaults.enabled);
    layout->addRow(m_enabled);

    // The range is set before the value, because a spin box clamps what it is given: an offset of
    // -5 would become 0 under the default range.
    auto makeSpin = [this](double minimum, double maximum, double value) {
        auto* spin = new DecimalSpinBox(this);
        spin->setRange(minimum, maximum);
        spin->setValue(value);
        return spin;
    };
    m_offsetX = makeSpin(-200.0, 200.0, defaults.offsetX);
    m_offsetY = makeSpin(-200.0, 200.0, defaults.offsetY);
    m_blur = makeSpin(0.0, 100.0, defaults.blurRadius);
    layout->addRow(tr("Offset X"), m_offsetX);
    layout->addRow(tr("Offset Y"), m_offsetY);
    layout->addRow(tr("Desenfoque"), m_blur);

    m_color = defaults.color;
    m_colorButton = new QPushButton(this);
    m_colorButton->setFixedHeight(22);
    layout->addRow(tr("Color"), m_colorButton);

    m_opacity = new QSlider(Qt::Horizontal, this);
    m_opacity->setRange(0, 100);
    m_opacity->setValue(50);
    layout->addRow(tr("Opacidad"), m_opacity);

    updateColorButton();

    // Connected only now, so building emits nothing.
    connect(m_colorButton, &QPushButton::clicked, this, &ShadowPanel::chooseColor);
    connect(m_enabled, &QCheckBox::toggled, this, &ShadowPanel::emitChanged);
    for (QDoubleSpinBox* spin : {m_offsetX, m_offsetY, m_blur})
        connect(spin, &QDoubleSpinBox::valueChanged, this, &ShadowPanel::emitChanged);
    connect(m_opacity, &QSlider::valueChanged, this, &ShadowPanel::emitChanged);
}

ShadowPanel::~ShadowPanel() = default;

void ShadowPanel::setShadow(const ShadowStyle& shadow)
{
    // The setters below fire change signals one by one; without this flag listeners would receive
    // styles mixing old and new values.
    m_filling = true;
    m_enabled->setChecked(shadow.enabled);
    // Values outside a box's range are clamped, so an offset of 250 shows as 200 and is also read
    // back as 200.
    m_offsetX->setValue(shadow.offsetX);
    m_offsetY->setValue(shadow.offsetY);
    m_blur->setValue(shadow.blurRadius);
    m_color = shadow.color;
    updateColorButton();
    // The opacity is a float k / 100 the slider made itself; plain truncation of
    // 100 x 0.53f gives 52. The small bias keeps k while still truncating 0.567 to 56.
    m_opacity->setValue(int(100.0 * double(shadow.opacity) + 1e-4));
    m_filling = false;
}

ShadowStyle ShadowPanel::shadow() const
{
    ShadowStyle result;
    result.enabled = m_enabled->isChecked();
    result.offsetX = float(m_offsetX->value());
    result.offsetY = float(m_offsetY->value());
    result.blurRadius = float(m_blur->value());
    result.color = m_color;
    // Slider steps are hundredths: 53 becomes 0.53f, which setShadow turns back into 53.
    result.opacity = float(m_opacity->value()) / 100.0f;
    return result;
}

void ShadowPanel::emitChanged()
{
    if (!m_filling)
        emit shadowChanged(shadow());
}

// The button does not follow m_color by itself, so this must run after every assignment to it.
void ShadowPanel::updateColorButton()
{
    colorbutton::setColor(m_colorButton, m_color);
}

void ShadowPanel::chooseColor()
{
    const QColor chosen = QColorDialog::getColor(m_color, this, tr("Color de la sombra"),
                                                 QColorDialog::ShowAlphaChannel);
    // Cancelling the dialog yields an invalid colour; the old one stays and nothing is emitted.
    if (!chosen.isValid())
        return;
    // Stored before emitChanged, which reads it through shadow(). The alpha chosen in the dialog
    // stays in the colour, separate from the opacity slider.
    m_color = chosen;
    updateColorButton();
    emitChanged();
}
