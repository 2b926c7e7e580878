#include "platform.h"

#include <QLocale>
#include <QStandardPaths>

#include <clocale>

#include <unistd.h>

namespace orvane::platform {

namespace {

struct DarkTitleBarRecord
{
    bool requested = false;
    bool dark = false;
    // Stored as an address and not dereferenced here, so it does not tell whether the window still
    // exists.
    const QWidget* window = nullptr;
};

DarkTitleBarRecord& darkTitleBarRecord()
{
    static DarkTitleBarRecord record;
    return record;
}

} // namespace

QString machineDataFolder()
{
    const QString programData = qEnvironmentVariable("ProgramData");
    // An unset variable also reads as an empty string, so one test covers both cases.
    if (!programData.isEmpty())
        return programData;
    return userDataFolder();
}

QString userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Orvane");
}

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void setDarkTitleBar(QWidget* window, bool dark)
{
    DarkTitleBarRecord& record = darkTitleBarRecord();
    record.requested = true;
    record.dark = dark;
    record.window = window;
}

bool hasDarkTitleBarRequest()
{
    return darkTitleBarRecord().requested;
}

bool lastDarkTitleBarRequest()
{
    return darkTitleBarRecord().dark;
}

const QWidget* lastDarkTitleBarWindow()
{
    return darkTitleBarRecord().window;
}

void attachConsole()
{
}

void setSharedLibraryFolder(const QString& folder)
{
    Q_UNUSED(folder);
}

QString executableName(const QString& catalogueName)
{
    // The 4 is the length of ".exe". One suffix is removed and the remaining letters keep their
    // case: "Fendra.EXE" gives "Fendra".
    if (catalogueName.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        return catalogueName.chopped(4);
    return catalogueName;
}

Qt::CaseSensitivity pathCaseSensitivity()
{
    return Qt::CaseSensitive;
}

void useSpanishLocale()
{
    // The C library takes the user's settings first: the application object applies the
    // environment again, and where the C library has no es_AR that call fails as a whole
    // and leaves these (the user's UTF-8 included) in place. A program the launcher
    // started inherits its LC_TIME: then each category takes its own, and only that fails.
    if (!std::setlocale(LC_ALL, "")) {
        for (const int category : {LC_CTYPE, LC_NUMERIC, LC_TIME, LC_COLLATE, LC_MONETARY,
                                   LC_MESSAGES})
            std::setlocale(category, "");
    }
    const QByteArray all = qgetenv("LC_ALL");
    if (!all.isEmpty()) {
        qputenv("LANG", all);
        qunsetenv("LC_ALL");
    }
    qputenv("LC_TIME", "es_AR.UTF-8");
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
}

uint currentUserId()
{
    return uint(::getuid());
}

} // namespace orvane::platform
