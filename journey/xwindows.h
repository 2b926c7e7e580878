#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QtGlobal>

struct xcb_connection_t;

namespace journey {

// A window of the X server's top level: with no window manager (Xvfb under xvfb-run runs
// none) every program's main window is a child of the root.
struct XTopLevel
{
    quint32 id = 0;
    QString title; // _NET_WM_NAME
    qint64 pid = 0; // _NET_WM_PID, 0 when the program set none
    QRect geometry; // on the screen
};

// The test's own connection to the X server of $DISPLAY, to see and close the windows of
// programs it did not start itself (the apps the launcher starts detached).
class XWindows
{
public:
    XWindows();
    ~XWindows();
    XWindows(const XWindows&) = delete;
    XWindows& operator=(const XWindows&) = delete;

    bool isConnected() const { return m_connection != nullptr; }
    // The mapped top-level windows, in stacking order.
    QList<XTopLevel> mapped();
    // The first mapped window with exactly that title; an empty one (id 0) when none.
    XTopLevel withTitle(const QString& title);
    // Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
    bool askToClose(quint32 window);

private:
    quint32 atom(const char* name);
    QByteArray property(quint32 window, quint32 name, quint32 type);

    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
};

// Whether the process has ended: gone, or a zombie that nobody has reaped yet.
bool processEnded(qint64 pid);

} // namespace journey
