/*
 * Tries the suite's two possible folders and then Qt's own, and stops at the first one from which
 * the qtbase texts load.
 */
#include "qtspanish.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

#include <memory>

namespace orvane {

bool installQtSpanish(QCoreApplication& app, const QString& programFolder)
{
    const QString folder =
        programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    const QStringList candidates = {
        folder + QStringLiteral("/shared/translations"),
        folder + QStringLiteral("/../shared/translations"),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
    };
    auto translator = std::make_unique<QTranslator>();
    for (const QString& candidate : candidates) {
        if (translator->load(QLocale(QStringLiteral("es")), QStringLiteral("qtbase"),
                             QStringLiteral("_"), candidate, QString())) {
            // installTranslator does not take ownership, so the application becomes the parent and
            // deletes the translator. If no folder has the texts, the unique_ptr frees it.
            translator->setParent(&app);
            app.installTranslator(translator.release());
            return true;
        }
    }
    return false;
}

} // namespace orvane
