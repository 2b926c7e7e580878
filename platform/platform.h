#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

// The few places where the suite meets the operating system. One implementation per
// system (platform_linux.cpp here); callers never test the system themselves.
namespace orvane::platform {

// The machine-wide data folder: the "ProgramData" environment variable when it is set and
// not empty (tests redirect it this way), otherwise userDataFolder().
QString machineDataFolder();

// The per-user data folder of the suite: the generic data location followed by "/Orvane".
QString userDataFolder();

// The user's documents folder, where the editors keep their projects.
QString documentsFolder();

// Asks for a dark or light title bar on a top-level window. Linux leaves the title bar to
// the window manager; the request is only recorded so tests can check it.
void setDarkTitleBar(QWidget* window, bool dark);
bool hasDarkTitleBarRequest();
bool lastDarkTitleBarRequest();
const QWidget* lastDarkTitleBarWindow();

// Connects the self-test's output to the console that started the program. Standard
// output is already the terminal on Linux.
void attachConsole();

// Where the launcher's components look for shared libraries. On Linux the build sets the
// run path, so nothing is done.
void setSharedLibraryFolder(const QString& folder);

// The executable file name of an app from its catalogue name ("zurel.exe" gives "zurel"
// on Linux).
QString executableName(const QString& catalogueName);

// How file paths compare: ignoring case only where the file system does.
Qt::CaseSensitivity pathCaseSensitivity();

// Makes the program speak the suite's Rioplatense Spanish (es_AR) in what Qt formats for
// it: QLocale's default (numbers, and the spin boxes that read them) and the system locale
// that Qt's file dialogs date their files with. Called before the application object,
// which reads the system's settings once. On Linux the system locale comes from the
// environment: LC_TIME is set for the dates (the other categories stay the user's, so the C
// libraries keep their number format), and an LC_ALL that would outrank it becomes LANG.
// On Windows the system locale is the user's own and only the default is set.
void useSpanishLocale();

// The numeric id of the user running the program, as QFileInfo::ownerId() reports a
// file's owner: it keeps per-user names in the shared temporary folder apart.
uint currentUserId();

} // namespace orvane::platform
