/*
 * Gives an already built QApplication its names, icon, Qt translation and shared-library folder,
 * in one call meant to come before the window.
 */
#include "arranque.h"

#include "common/qtspanish.h"
#include "platform/platform.h"

#include <QApplication>
#include <QIcon>

namespace tolvara {

bool instalarTraduccionQt(QCoreApplication& app, const QString& dirApp)
{
    return orvane::installQtSpanish(app, dirApp);
}

void prepararAplicacion(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("Tolvara"));
    QApplication::setOrganizationName(QStringLiteral("Orvane"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tolvara.png")));
    const QString dirApp = QCoreApplication::applicationDirPath();
    // The result is ignored, so the program starts even without the Spanish strings.
    instalarTraduccionQt(app, dirApp);
    orvane::platform::setSharedLibraryFolder(dirApp + QStringLiteral("/shared"));
}

} // namespace tolvara
