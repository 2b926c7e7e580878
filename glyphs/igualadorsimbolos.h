#pragma once

#include <QObject>

class QEvent;
class QWidget;

namespace orvane {

// Gives every glyph tool button under root ("btn_toolbar" or "btn_sigla") its own
// font size so the ink of its text comes out evenly sized. With ORVA_SIMBOLOS set,
// prints one line per computed size to standard error. GUI thread only.
void igualarSimbolos(QWidget* root);

// Application-wide event filter: runs igualarSimbolos on every top-level window
// (main window, dialog, message box) when it is shown. Install one per application,
// parented to the application object. Never consumes an event.
class IgualadorSimbolos : public QObject
{
public:
    explicit IgualadorSimbolos(QObject* parent = nullptr);
    ~IgualadorSimbolos() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace orvane
