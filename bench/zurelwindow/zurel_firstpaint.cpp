// The music editor's start-up exactly as the program runs it (without a self-test option),
// ending at the first paint of any widget. Run in a folder whose "resources" is the staged
// one, so the loops and the General MIDI bank load as in the installed program.
#include "bench/firstpaint/quitatfirstpaint.h"
#include "zurel/app/startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QuitAtFirstPaint quitter;
    app.installEventFilter(&quitter);
    prepareApplication(app);
    return runEditor(app);
}
