#pragma once

#include <QObject>
#include <QPointer>

class QFocusFrame;
class QWidget;

namespace tolvara {

// The ring around the control that has the keyboard focus, in every window of the
// launcher. The platform style marks it with a thin line at most; the ring is drawn
// around the control, so the control keeps its own look. Controls that mark their focus
// themselves (the app cards, the lists) are left to it.
class MarcaFoco : public QObject
{
    Q_OBJECT

public:
    explicit MarcaFoco(QObject* parent = nullptr);

    // The dynamic property by which a control says that it marks its focus itself.
    static const char* const kFocoPropio;

private:
    void seguir(QWidget* ahora);

    // The frame lives inside the focused control's parent, so a closed dialog may take it.
    QPointer<QFocusFrame> marco;
};

} // namespace tolvara
