#pragma once

#include "fendra/document/shapestyle.h"

#include <QColor>
#include <QWidget>

class QCheckBox;
class QDoubleSpinBox;
class QPushButton;
class QSlider;

// Edits one ShadowStyle; reports every user edit as the whole shadow.
class ShadowPanel : public QWidget
{
    Q_OBJECT

public:
    explicit ShadowPanel(QWidget* parent = nullptr);
    ~ShadowPanel() override;

    // Shows a shadow without emitting.
    void setShadow(const ShadowStyle& shadow);
    ShadowStyle shadow() const;

    void emitChanged();
    void updateColorButton();

signals:
    void shadowChanged(const ShadowStyle& shadow);

private:
    void chooseColor();

    QCheckBox* m_enabled = nullptr;
    QDoubleSpinBox* m_offsetX = nullptr;
    QDoubleSpinBox* m_offsetY = nullptr;
    QDoubleSpinBox* m_blur = nullptr;
    QPushButton* m_colorButton = nullptr;
    QSlider* m_opacity = nullptr; // percent
    QColor m_color = QColor(0, 0, 0);
    bool m_filling = false; // set while setShadow runs: nothing is emitted
};
