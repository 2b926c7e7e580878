/*
 * Builds a column of two cards, one with tool buttons and one with drawing options, and turns user
 * input on them into signals. A table drives makeToolButton, which registers each button in
 * m_toolGroup under its Tool number; setCurrentTool finds it again by that number. The group must
 * therefore exist before the first button is made.
 */
#include "fendra/editor/toolselector.h"

#include "fendra/editor/panelslot.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A group card: the style sheets tint it by its object name; the content goes below
// the upper-case header.
QFrame* makeCard(const QString& title, const QString& objectName)
{
    // Created without a parent; the card gets one when the constructor adds it to the outer
    // layout.
    auto* card = new QFrame;
    card->setObjectName(objectName);
    card->setFrameShape(QFrame::NoFrame);
    card->setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QLabel(title.toUpper(), card);
    header->setObjectName(QStringLiteral("header_grupo"));
    header->setAlignment(Qt::AlignHCenter);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(header);
    return card;
}

struct ToolEntry
{
    char32_t glyph;
    // Kept untranslated in the static table: QT_TR_NOOP only marks the text for extraction, and
    // tr() translates it for each selector built.
    const char* caption;
    Tool tool;
};

} // namespace

ToolSelector::ToolSelector(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(6);
    m_toolGroup = new QButtonGroup(this);
    m_toolGroup->setExclusive(true);

    QFrame* toolsCard = makeCard(tr("Herramientas"), QStringLiteral("g_herramientas"));
    auto* grid = new QGridLayout;
    grid->setContentsMargins(3, 4, 3, 4);
    grid->setSpacing(1);
    // layout() returns a plain QLayout, which has no addLayout(). The cast holds because makeCard
    // installs a QVBoxLayout.
    static_cast<QVBoxLayout*>(toolsCard->layout())->addLayout(grid);

    static const ToolEntry entries[] = {
        {U'\u2196', QT_TR_NOOP("Selección"), Tool::Select},
        {U'\u2712', QT_TR_NOOP("Delineador"), Tool::Pen},
        {U'\u270F', QT_TR_NOOP("Lápiz"), Tool::Pencil},
        {U'\u25AD', QT_TR_NOOP("Rectángulo"), Tool::Rectangle},
        {U'\u25CB', QT_TR_NOOP("Elipse"), Tool::Ellipse},
        {U'\u2571', QT_TR_NOOP("Línea"), Tool::Line},
        {U'\u2B21', QT_TR_NOOP("Polígono"), Tool::Polygon},
        {U'T', QT_TR_NOOP("Texto"), Tool::Text},
    };
    int i = 0;
    for (const ToolEntry& entry : entries) {
        const QString glyph = QString::fromUcs4(&entry.glyph, 1);
        // Table order fills the grid two per row: i = 5 goes to row 2, column 1.
        grid->addWidget(makeToolButton(glyph, tr(entry.caption), entry.tool), i / 2, i % 2);
        ++i;
    }

    QFrame* optionsCard = makeCard(tr("Opciones"), QStringLiteral("g_opciones"));
    auto* options = new QVBoxLayout;
    options->setContentsMargins(8, 6, 8, 8);
    options->setSpacing(3);
    static_cast<QVBoxLayout*>(optionsCard->layout())->addLayout(options);

    auto* sidesLabel = new QLabel(tr("Lados del polígono"), optionsCard);
    sidesLabel->setObjectName(QStringLiteral("lbl_toolbar"));
    options->addWidget(sidesLabel);
    m_polygonSides = new QSpinBox(optionsCard);
    m_polygonSides->setRange(3, 24);
    m_polygonSides->setValue(5);
    options->addWidget(m_polygonSides);
    // Connected after the range and the default are set, so construction doesn't emit a change;
    // the slider below follows the same order.
    connect(m_polygonSides, &QSpinBox::valueChanged, this, &ToolSelector::polygonSidesChanged);

    auto* smoothingLabel = new QLabel(tr("Suavizado del Lápiz"), optionsCard);
    smoothingLabel->setObjectName(QStringLiteral("lbl_toolbar"));
    options->addWidget(smoothingLabel);
    m_smoothing = new QSlider(Qt::Horizontal, optionsCard);
    m_smoothing->setRange(1, 20);
    m_smoothing->setValue(4);
    m_smoothing->setToolTip(tr("Tolerancia del ajuste de curvas del dibujo libre"));
    options->addWidget(m_smoothing);
    connect(m_smoothing, &QSlider::valueChanged, this,
            [this](int value) { emit pencilToleranceChanged(double(value)); });

    layout->addWidget(toolsCard);
    layout->addWidget(optionsCard);
    // Takes up the spare height, keeping the cards at the top.
    layout->addStretch(1);
}

ToolSelector::~ToolSelector() = default;

// A number without a button gives a null pointer and leaves the selection alone. Otherwise the
// exclusive group unchecks the previous tool.
void ToolSelector::setCurrentTool(Tool tool)
{
    // A programmatic check raises no clicked(), so nothing is emitted.
    if (QAbstractButton* button = m_toolGroup->button(int(tool)))
        button->setChecked(true);
}

QWidget* ToolSelector::makeToolButton(const QString& glyph, const QString& caption, Tool tool)
{
    QToolButton* button = nullptr;
    QWidget* slot = panelslot::makeSlot(glyph, caption, 56, &button);
    button->setCheckable(true);
    // The explicit id is what makes lookup by Tool work; without it the group would assign
    // negative ids.
    m_toolGroup->addButton(button, int(tool));
    if (tool == Tool::Select)
        button->setChecked(true);
    // clicked() also fires for the tool already in use, so choosing it again is reported too.
    connect(button, &QToolButton::clicked, this, [this, tool]() { emit toolSelected(tool); });
    return slot;
}
