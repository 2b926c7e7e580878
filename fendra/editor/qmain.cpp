#include "fendra/editor/qmain.h"

#include "fendra/editor/mainwindow.h"

#include "glyphs/igualadorsimbolos.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

QString projectIdFromArguments(const QStringList& arguments)
{
    const int at = arguments.indexOf(QStringLiteral("--proyecto"));
    if (at < 0 || at + 1 >= arguments.size())
        return QString();
    return arguments.at(at + 1);
}

bool installQtSpanish(QCoreApplication& app)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(QStringLiteral("es")), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    translator->setParent(&app);
    app.installTranslator(translator.release());
    return true;
}

int qMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    installQtSpanish(app);
    app.installEventFilter(new orvane::IgualadorSimbolos(&app));
    QApplication::setApplicationName(QStringLiteral("Fendra"));
    QApplication::setOrganizationName(QStringLiteral("Orvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Fendra"));

    MainWindow window;
    const QString id = projectIdFromArguments(QApplication::arguments());
    if (!id.isEmpty())
        window.openProjectById(id);
    window.show();
    return app.exec();
}
