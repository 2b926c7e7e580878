#pragma once

#include "fendra/editor/tool.h"

#include <QWidget>

class QButtonGroup;
class QSlider;
class QSpinBox;

// The left dock: one checkable glyph button per canvas tool, and the tool options
// (polygon sides, freehand smoothing). Knows no canvas; it only emits.
class ToolSelector : public QWidget
{
    Q_OBJECT

public:
    explicit ToolSelector(QWidget* parent = nullptr);
    ~ToolSelector() override;

    // Moves the check without emitting; a value with no button changes nothing.
    void setCurrentTool(Tool tool);

signals:
    // On every click of a tool button, also of the one already checked.
    void toolSelected(Tool tool);
    void polygonSidesChanged(int sides);
    // Screen pixels, 1.0 to 20.0; the canvas divides by its view scale.
    void pencilToleranceChanged(double tolerance);

private:
    QWidget* makeToolButton(const QString& glyph, const QString& caption, Tool tool);

    QButtonGroup* m_toolGroup = nullptr;
    QSpinBox* m_polygonSides = nullptr;
    QSlider* m_smoothing = nullptr;
};
