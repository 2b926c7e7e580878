// The drawing editor's start-up as qMain runs it, ending at the first paint of its window.
#include "bench/firstpaint/quitatfirstpaint.h"
#include "common/qtspanish.h"
#include "fendra/editor/mainwindow.h"
#include "fendra/editor/qmain.h"
#include "fendra/document/localstorageprovider.h"

#include "glyphs/igualadorsimbolos.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QuitAtFirstPaint quitter;
    app.installEventFilter(&quitter);
    orvane::installQtSpanish(app);
    app.installEventFilter(new orvane::IgualadorSimbolos(&app));
    QApplication::setApplicationName(QStringLiteral("Fendra"));
    QApplication::setOrganizationName(QStringLiteral("Orvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Fendra"));
    LocalStorageProvider store;
    MainWindow window(store);
    window.show();
    return app.exec();
}
