#pragma once

#include <QWidget>

class PianoRollCanvas;

// The piano roll's keyboard column, drawn level with the grid rows at any vertical zoom
// and scroll, played with the mouse (a glide sounds each key in turn).
class PianoKeyboardWidget : public QWidget
{
    Q_OBJECT

public:
    PianoKeyboardWidget(PianoRollCanvas* canvas, QWidget* parent = nullptr);

    // The pitch of the grid row at widget y, -1 outside the rows.
    int pitchAtY(int y) const;

    int pressedPitch = -1; // the key held by the mouse
    int labelWidth = 0;    // room for "G# / Sol#" at 14 px, plus 9

signals:
    void keyPressed(int pitch);
    void keyReleased(int pitch);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The grid view's viewport y of a scene y.
    double viewportY(double sceneY) const;

    PianoRollCanvas* canvas = nullptr;
};
