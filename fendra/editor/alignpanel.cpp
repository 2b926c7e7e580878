/*
 * Builds a captioned header above one row of six icon buttons and turns each click into an
 * alignment request signal. The constructor does all the wiring: two small factories bind an enum
 * value into a callback, makeIconButton ties that callback to a button, and the row takes the
 * finished slots in display order. Nothing is stored after construction, so the receivers of the
 * two signals decide what gets aligned.
 */
#include "fendra/editor/alignpanel.h"

#include "fendra/editor/panelslot.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// Returns the slot that wraps the button, not the button itself, which comes back through the last
// argument of makeSlot. No parent is passed in, so the caller has to put the result in a layout.
QWidget* makeIconButton(const QString& glyph, const QString& caption,
                        std::function<void()> callback)
{
    QToolButton* button = nullptr;
    QWidget* slot = panelslot::makeSlot(glyph, caption, 52, &button);
    // The button is also the context object, so the connection and its copy of the callback end
    // with it.
    QObject::connect(button, &QToolButton::clicked, button, [callback]() { callback(); });
    return slot;
}

} // namespace

AlignPanel::AlignPanel(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("g_alinear"));
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_StyledBackground, true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QLabel(tr("Alinear").toUpper(), this);
    header->setObjectName(QStringLiteral("header_grupo"));
    header->setAlignment(Qt::AlignHCenter);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("fila_btns"));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(3, 4, 3, 2);
    rowLayout->setSpacing(1);

    // The inner lambda holds its own copy of align, since the parameter is gone by the time a
    // click arrives.
    auto horizontal = [this](HorizontalAlign align) {
        return [this, align]() { emit horizontalAlignRequested(align); };
    };
    auto vertical = [this](VerticalAlign align) {
        return [this, align]() { emit verticalAlignRequested(align); };
    };
    rowLayout->addWidget(makeIconButton(QStringLiteral("\u21E4"), tr("Izquierda"),
                                        horizontal(HorizontalAlign::Left)));
    rowLayout->addWidget(makeIconButton(QStringLiteral("\u2194"), tr("Centrar"),
                                        horizontal(HorizontalAlign::Center)));
    rowLayout->addWidget(makeIconButton(QStringLiteral("\u21E5"), tr("Derecha"),
                                        horizontal(HorizontalAlign::Right)));
    rowLayout->addWidget(makeIconButton(QStringLiteral("\u21A5"), tr("Arriba"),
                                        vertical(VerticalAlign::Top)));
    rowLayout->addWidget(makeIconButton(QStringLiteral("\u2195"), tr("Al medio"),
                                        vertical(VerticalAlign::Middle)));
    rowLayout->addWidget(makeIconButton(QStringLiteral("\u21A7"), tr("Abajo"),
                                        vertical(VerticalAlign::Bottom)));

    layout->addWidget(header);
    layout->addWidget(row);
    // Takes up spare height, which keeps the header and the row together at the top.
    layout->addStretch(1);
}

AlignPanel::~AlignPanel() = default;
