#include "qtspanish.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

#include <cstring>
#include <memory>

namespace orvane {

namespace {

struct Supplied
{
    const char* context;
    const char* source;
    const char* spanish;
};

// What Debian's Qt 6.4 Spanish catalogue lacks of what the suite's dialogs show: the file
// dialog's type column names folders through a context that catalogue does not have yet.
const Supplied kSupplied[] = {
    {"QAbstractFileIconProvider", "Folder", "Carpeta"},
    {"QAbstractFileIconProvider", "File Folder", "Carpeta de archivos"},
    {"QAbstractFileIconProvider", "Drive", "Unidad"},
    {"QAbstractFileIconProvider", "Shortcut", "Acceso directo"},
    {"QAbstractFileIconProvider", "Unknown", "Desconocido"},
};

// Qt's catalogue with the texts it lacks: one translator, so a caller that removes it
// removes both.
class SpanishTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        const QString found = QTranslator::translate(context, sourceText, disambiguation, n);
        if (!found.isEmpty() || !context || !sourceText)
            return found;
        for (const Supplied& supplied : kSupplied) {
            if (std::strcmp(context, supplied.context) == 0
                && std::strcmp(sourceText, supplied.source) == 0)
                return QString::fromUtf8(supplied.spanish);
        }
        return QString();
    }

    bool isEmpty() const override { return false; }
};

} // namespace

bool installQtSpanish(QCoreApplication& app, const QString& programFolder)
{
    const QString folder =
        programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    const QStringList candidates = {
        folder + QStringLiteral("/shared/translations"),
        folder + QStringLiteral("/../shared/translations"),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
    };
    auto translator = std::make_unique<SpanishTranslator>();
    bool loaded = false;
    for (const QString& candidate : candidates) {
        if (translator->load(QLocale(QStringLiteral("es")), QStringLiteral("qtbase"),
                             QStringLiteral("_"), candidate, QString())) {
            loaded = true;
            break;
        }
    }
    translator->setParent(&app);
    app.installTranslator(translator.release());
    return loaded;
}

} // namespace orvane
