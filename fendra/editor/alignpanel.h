#pragma once

#include "fendra/editor/panelenums.h"

#include <QFrame>

// The toolbar's "Alinear" group: six buttons that ask the main window to align the
// selection. Never looks at the selection itself.
class AlignPanel : public QFrame
{
    Q_OBJECT

public:
    explicit AlignPanel(QWidget* parent = nullptr);
    ~AlignPanel() override;

signals:
    void horizontalAlignRequested(HorizontalAlign align);
    void verticalAlignRequested(VerticalAlign align);
};
