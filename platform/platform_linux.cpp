/*
 * Answers the suite's questions about folders, file names and the user for Linux, mostly by asking
 * Qt or the C library. The title bar functions share one process-wide record, which
 * setDarkTitleBar() overwrites and the three getters read; the other functions keep no state.
 */
#include "platform.h"

#include <QStandardPaths>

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

uint currentUserId()
{
    return uint(::getuid());
}

} // namespace orvane::platform
