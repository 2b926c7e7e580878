/*
 * Starts the program: it fixes the locale, prepares the application, builds the window over a
 * local store and hands control to the event loop.
 */
#include "fendra/editor/qmain.h"

#include "fendra/editor/mainwindow.h"

#include "fendra/document/localstorageprovider.h"

#include "common/qtspanish.h"
#include "glyphs/igualadorsimbolos.h"
#include "platform/platform.h"

#include <QApplication>

QString projectIdFromArguments(const QStringList& arguments)
{
    const int at = arguments.indexOf(QStringLiteral("--proyecto"));
    // A trailing option has no id: with {"fendra", "--proyecto"} at is 1, 1 + 1 >= 2 holds, and
    // the result is empty.
    if (at < 0 || at + 1 >= arguments.size())
        return QString();
    return arguments.at(at + 1);
}

void prepareApplication(QApplication& app)
{
    orvane::installQtSpanish(app);
    // The application is the filter's parent and deletes it.
    app.installEventFilter(new orvane::IgualadorSimbolos(&app));
    QApplication::setApplicationName(QStringLiteral("Fendra"));
    QApplication::setOrganizationName(QStringLiteral("Orvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Fendra"));
}

int qMain(int argc, char** argv)
{
    orvane::platform::useSpanishLocale();
    QApplication app(argc, argv);
    prepareApplication(app);

    // Declared before the window built on it, so it is destroyed after the window.
    LocalStorageProvider store;
    MainWindow window(store);
    const QString id = projectIdFromArguments(QApplication::arguments());
    if (!id.isEmpty())
        window.openProjectById(id);
    window.show();
    return app.exec();
}
