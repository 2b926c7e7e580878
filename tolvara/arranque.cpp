#include "arranque.h"

#include "platform/platform.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

#include <memory>

namespace tolvara {

bool instalarTraduccionQt(QCoreApplication& app, const QString& dirApp)
{
    auto traductor = std::make_unique<QTranslator>();
    const QStringList carpetas = {
        dirApp + QStringLiteral("/shared/translations"),
        dirApp + QStringLiteral("/../shared/translations"),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
    };
    for (const QString& carpeta : carpetas) {
        if (traductor->load(QLocale(QStringLiteral("es")), QStringLiteral("qtbase"),
                            QStringLiteral("_"), carpeta, QString())) {
            traductor->setParent(&app);
            app.installTranslator(traductor.release());
            return true;
        }
    }
    return false;
}

void prepararAplicacion(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("Tolvara"));
    QApplication::setOrganizationName(QStringLiteral("Orvane"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tolvara.png")));
    const QString dirApp = QCoreApplication::applicationDirPath();
    instalarTraduccionQt(app, dirApp);
    orvane::platform::setSharedLibraryFolder(dirApp + QStringLiteral("/shared"));
}

} // namespace tolvara
