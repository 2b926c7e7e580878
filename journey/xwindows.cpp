/*
 * Watches an X server from outside the programs shown on it, over one xcb connection that the
 * constructor opens and the destructor closes. A listing queries the root window's children and
 * reads each viewable one's title, process id and geometry; the search by title filters a fresh
 * listing, and its window id can then be passed on for closing. Queries wait for their reply, and
 * a failed one appears as a null reply.
 */
#include "xwindows.h"

#include <QFile>

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace journey {

namespace {

// xcb hands out replies that the caller frees with free().
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
Owned<Reply> own(Reply* reply)
{
    return Owned<Reply>(reply, &std::free);
}

} // namespace

XWindows::XWindows()
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even when it fails, and that object must still be released
    // with xcb_disconnect.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The display string picks the screen: ":1.0" gives 0 and keeps the first root, ":1.1" steps
    // once.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem <= 0) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_root = screens.data->root;
}

XWindows::~XWindows()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

// Needs a live connection, which mapped() and askToClose() check first. The 0 lets the server
// create an unknown name, so XCB_ATOM_NONE means the request failed.
quint32 XWindows::atom(const char* name)
{
    const auto reply = own(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : quint32(XCB_ATOM_NONE);
}

QByteArray XWindows::property(quint32 window, quint32 name, quint32 type)
{
    // The length counts four-byte units, so at most 4096 bytes arrive. A property the window lacks
    // comes back with type 0, which fails the type check below.
    const auto reply = own(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, 1024), nullptr));
    if (!reply || reply->type != type)
        return QByteArray();
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

QList<XTopLevel> XWindows::mapped()
{
    QList<XTopLevel> windows;
    if (!m_connection)
        return windows;
    const auto tree = own(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root),
                                               nullptr));
    if (!tree)
        return windows;
    const quint32 nameAtom = atom("_NET_WM_NAME");
    const quint32 utf8Atom = atom("UTF8_STRING");
    const quint32 pidAtom = atom("_NET_WM_PID");
    // This array lies inside the reply, so tree must outlive the loop.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const auto attributes = own(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
        // A window may vanish after the tree query; its null reply then only drops it from the
        // list.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        XTopLevel window;
        window.id = children[i];
        window.title = QString::fromUtf8(property(children[i], nameAtom, utf8Atom));
        const QByteArray pid = property(children[i], pidAtom, XCB_ATOM_CARDINAL);
        if (pid.size() >= 4)
            window.pid = *reinterpret_cast<const quint32*>(pid.constData());
        if (const auto geometry = own(xcb_get_geometry_reply(
                m_connection, xcb_get_geometry(m_connection, children[i]), nullptr)))
            window.geometry = QRect(geometry->x, geometry->y, geometry->width, geometry->height);
        windows.append(window);
    }
    return windows;
}

XTopLevel XWindows::withTitle(const QString& title)
{
    for (const XTopLevel& window : mapped()) {
        if (window.title == title)
            return window;
    }
    return XTopLevel();
}

// True means the request was sent, not that the window has closed: its program may still ask the
// user or refuse.
bool XWindows::askToClose(quint32 window)
{
    if (!m_connection)
        return false;
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof(message));
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    return xcb_flush(m_connection) > 0;
}

bool processEnded(qint64 pid)
{
    if (pid <= 0)
        return true;
    // Signal 0 delivers nothing and only tests existence; another error, such as EPERM, means the
    // process is still there.
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return true;
    // "<pid> (<name>) <state> ...": the name may hold blanks and parentheses.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    // In "42 (a) b) Z 1" the last parenthesis is at index 8, so the state is read at index 10: Z,
    // a zombie.
    return close >= 0 && line.mid(close + 2, 1) == "Z";
}

} // namespace journey
