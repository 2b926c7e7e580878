#pragma once

#include "fendra/document/shapestyle.h"

#include <QColor>
#include <QWidget>

class GradientEditor;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class ShadowPanel;

// The right dock's style controls: fill, stroke, opacity, shadow, and the text controls
// shown while one text shape is selected. Holds no document state: the main window fills
// it with setStyle/setTextProperties (which emit nothing) and receives every user edit
// as a whole style or a whole set of text properties.
class StylePanel : public QWidget
{
    Q_OBJECT

public:
    explicit StylePanel(QWidget* parent = nullptr);
    ~StylePanel() override;

    void setStyle(const ShapeStyle& style);
    ShapeStyle style() const;

    void setTextProperties(const QString& family, double pointSize, Qt::Alignment alignment);
    void setTextControlsVisible(bool visible);

    // Colours from the palette; these are user edits, so they emit.
    void setFillColor(const QColor& color);
    void setStrokeColor(const QColor& color);

    void emitChanged();
    void emitTextChanged();
    void updateColorButtons();
    void updateGradientVisibility();

signals:
    void styleChanged(const ShapeStyle& style);
    // alignment is Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight.
    void textPropertiesChanged(const QString& family, double pointSize, Qt::Alignment alignment);

private:
    void connectControls();
    // The colour the user chose, invalid when the dialog was cancelled.
    QColor askColor(const QColor& initial, const QString& title);

    QComboBox* m_fillMode = nullptr; // index = ShapeStyle::fillMode
    QPushButton* m_fillButton = nullptr;
    GradientEditor* m_gradientEditor = nullptr;
    QPushButton* m_strokeButton = nullptr;
    QDoubleSpinBox* m_strokeWidth = nullptr;
    QSlider* m_opacity = nullptr; // percent
    QLabel* m_opacityLabel = nullptr;
    ShadowPanel* m_shadowPanel = nullptr;
    QGroupBox* m_textGroup = nullptr;
    QComboBox* m_fontFamily = nullptr;
    QDoubleSpinBox* m_fontSize = nullptr;
    QComboBox* m_alignment = nullptr; // 0 left, 1 centre, 2 right
    QColor m_fillColor;
    QColor m_strokeColor;
    bool m_filling = false; // set while filled from outside: nothing is emitted
};
