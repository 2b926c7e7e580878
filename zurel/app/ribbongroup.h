#pragma once

#include <QFrame>
#include <QString>

class QHBoxLayout;
class QToolButton;

// One titled group of the ribbon: an upper-case header over a row of cards (a glyph
// button over its caption) and labelled widgets. "alt" (index modulo 3) picks the sheet's
// group colour.
class RibbonGroup : public QFrame
{
    Q_OBJECT

public:
    RibbonGroup(const QString& title, int index, QWidget* parent = nullptr);

    QToolButton* addCard(const QString& glyph, const QString& caption, const QString& toolTip,
                         bool checkable);
    // The widget is re-parented into a column above its caption.
    void addLabeledWidget(QWidget* widget, const QString& caption);
    void addSpacing(int pixels);

    QHBoxLayout* row = nullptr;
};
