#pragma once

#include <QWidget>

// The widget a view of shapes paints on. While a zoom is in progress the view turns on the
// scaled preview: a shape whose last picture on this widget differs from the view only in
// scale draws that picture scaled instead of rendering itself again.
class ShapeViewport : public QWidget
{
    Q_OBJECT

public:
    explicit ShapeViewport(QWidget* parent = nullptr);

    bool isScaledPreview() const { return m_scaledPreview; }
    void setScaledPreview(bool on) { m_scaledPreview = on; }

private:
    bool m_scaledPreview = false;
};
