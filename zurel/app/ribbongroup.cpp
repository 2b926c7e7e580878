/*
 * Builds a ribbon group as nested layouts: a vertical frame with the header on top and, below it,
 * a cards widget whose horizontal layout is kept in row. addCard and addLabeledWidget each get a
 * fresh column, put the control over its caption and append the column to row, so items appear in
 * call order. Object names and the "alt" property are the handles for the style sheet, so renaming
 * one here means changing the sheet too.
 */
#include "zurel/app/ribbongroup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* captionLabel(const QString& caption, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QStringLiteral("lbl_toolbar"));
    return label;
}

// Gives back the new widget and, through layoutOut, its layout; layoutOut must not be null. The
// widget owns the layout.
QWidget* column(QWidget* parent, QVBoxLayout** layoutOut)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("fila_btns"));
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    *layoutOut = layout;
    return widget;
}

} // namespace

RibbonGroup::RibbonGroup(const QString& title, int index, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("grupo_ribbon"));
    // Stored as text, so index 4 gives "1" and groups 0, 3 and 6 share a value.
    setProperty("alt", QString::number(index % 3));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(4);
    auto* header = new QLabel(title.toUpper(), this);
    header->setObjectName(QStringLiteral("header_grupo"));
    header->setAlignment(Qt::AlignCenter);
    layout->addWidget(header);
    auto* cards = new QWidget(this);
    cards->setObjectName(QStringLiteral("fila_btns"));
    row = new QHBoxLayout(cards);
    row->setContentsMargins(5, 0, 5, 0);
    row->setSpacing(4);
    layout->addWidget(cards);
}

QToolButton* RibbonGroup::addCard(const QString& glyph, const QString& caption,
                                  const QString& toolTip, bool checkable)
{
    QVBoxLayout* layout = nullptr;
    // row sits in the cards widget, so its parentWidget is that widget and not the frame.
    QWidget* card = column(row->parentWidget(), &layout);
    auto* button = new QToolButton(card);
    button->setObjectName(QStringLiteral("btn_toolbar"));
    button->setText(glyph);
    button->setToolTip(toolTip);
    button->setCheckable(checkable);
    button->setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was, so keys keep going to the view in use.
    button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addWidget(captionLabel(caption, card), 0, Qt::AlignHCenter);
    row->addWidget(card);
    return button;
}

void RibbonGroup::addLabeledWidget(QWidget* widget, const QString& caption)
{
    QVBoxLayout* layout = nullptr;
    QWidget* labelled = column(row->parentWidget(), &layout);
    widget->setParent(labelled);
    // Equal stretches above and below centre the widget in the height left over by the caption.
    layout->addStretch();
    layout->addWidget(widget);
    layout->addStretch();
    layout->addWidget(captionLabel(caption, labelled), 0, Qt::AlignHCenter);
    row->addWidget(labelled);
}

void RibbonGroup::addSpacing(int pixels)
{
    row->addSpacing(pixels);
}
