#pragma once

#include "fendra/editor/panelenums.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QComboBox;
class QGridLayout;

// Built-in palettes of swatches under the style panel. A click applies a swatch's colour
// to the fill or the stroke; a double click edits that palette colour for this run only.
class ColorPalette : public QWidget
{
    Q_OBJECT

public:
    struct Palette
    {
        QString name;
        QList<QColor> colors;
    };

    explicit ColorPalette(QWidget* parent = nullptr);
    ~ColorPalette() override;

    ColorTarget currentTarget() const;
    // Swatches of the palette selected in the combo box.
    void rebuildSwatches();

signals:
    void colorPicked(const QColor& color, ColorTarget target);

private:
    class SwatchWidget;

    void pickFreeColor();

    QList<Palette> m_palettes;
    QComboBox* m_paletteCombo = nullptr;
    QGridLayout* m_swatchGrid = nullptr;
    QWidget* m_swatchContainer = nullptr;
    bool m_strokeTarget = false;
};
