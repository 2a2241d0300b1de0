/*
 * Tells which windows are open and which application is in front from the properties the window
 * manager keeps on the root window and on the clients. Changes of the root's properties arrive in
 * handle(), which turns them into the activation and desktop signals. The queries ask the server
 * afresh each time; m_lastActivated is remembered just to keep repeated activations quiet. Waiting
 * for a reply can pull events into xcb's queue, where the socket no longer announces them, so
 * queries call dispatchQueuedLater() after reading replies.
 */
#include "vesk/platform/linux/X11WindowList.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>

#include <xcb/xcb.h>

namespace vesk {

namespace {

// The constructor passes these to internAtoms() by index, 0 to 11; a name added here has to be
// added there too.
const char* const atomNames[] = {
    "_NET_ACTIVE_WINDOW", "_NET_CURRENT_DESKTOP", "_NET_CLIENT_LIST_STACKING", "_NET_WM_PID",
    "_NET_FRAME_EXTENTS", "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_HIDDEN",
    "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_DESKTOP",
};

// All requests of one window, sent together so a list of windows costs one round trip.
struct WindowRequests {
    quint32 id = 0;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
    xcb_get_property_cookie_t pid, extents, state, type, desktop;
};

// Uses up the cookie. A failed request, an unset property and one of another type or format all
// give an empty list, so windows() judges by the geometry and origin replies whether a window
// still exists.
std::vector<quint32> take32(xcb_connection_t* c, xcb_get_property_cookie_t cookie, quint32 type)
{
    std::vector<quint32> out;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (reply && reply->format == 32 && reply->type == type) {
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
        // The length is in bytes: 16 bytes are 4 values.
        out.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return out;
}

bool contains(const std::vector<quint32>& list, quint32 value)
{
    // Zero, which is None for an atom, matches nothing, even if the list holds it.
    return value && std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

X11WindowList::X11WindowList(QObject* parent)
    : WindowList(parent)
    , m_x([this](const xcb_generic_event_t& e) { handle(e); })
{
    if (!m_x.isConnected())
        return;
    m_x.internAtoms({atomNames[0], atomNames[1], atomNames[2], atomNames[3], atomNames[4], atomNames[5], atomNames[6],
                     atomNames[7], atomNames[8], atomNames[9], atomNames[10], atomNames[11]});
    // Our own connection's mask on the root: other clients' masks are separate.
    const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_x.get(), m_x.root(), XCB_CW_EVENT_MASK, &mask);
    // The application in front at the start is the baseline and isn't announced. It is read after
    // the event mask is set, so a change in between still brings an event.
    m_lastActivated = frontmostApplication();
    m_x.dispatchQueuedLater();
}

qint64 X11WindowList::ownProcessId() const
{
    return QCoreApplication::applicationPid();
}

void X11WindowList::handle(const xcb_generic_event_t& event)
{
    // The top bit marks events sent by another client and is masked out. The type has to be
    // checked before the cast below, which relies on it for the layout.
    if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return;
    const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    if (notify.window != m_x.root())
        return;
    if (notify.atom == m_x.atom("_NET_ACTIVE_WINDOW"))
        activeWindowChanged();
    else if (notify.atom == m_x.atom("_NET_CURRENT_DESKTOP"))
        emit activeDesktopChanged();
}

void X11WindowList::activeWindowChanged()
{
    const auto active = frontmostApplication();
    // With no active window the last application stays remembered: going from A to nothing and
    // back to A emits nothing, while going from A to B emits B.
    if (!active || (m_lastActivated && m_lastActivated->isSameApplication(*active)))
        return;
    m_lastActivated = active;
    emit applicationActivated(*active);
}

qint64 X11WindowList::pidOf(quint32 window) const
{
    const auto pid = m_x.property32(window, m_x.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    // 0 stands for an unknown process: the request failed or the window doesn't state its pid.
    return pid && !pid->empty() ? qint64((*pid)[0]) : 0;
}

std::optional<RunningApplication> X11WindowList::frontmostApplication() const
{
    if (!m_x.isConnected())
        return std::nullopt;
    const auto active = m_x.property32(m_x.root(), m_x.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    m_x.dispatchQueuedLater();
    // A window manager reports that nothing is active with window 0, which must not pass for an
    // application.
    if (!active || active->empty() || (*active)[0] == 0)
        return std::nullopt;
    const quint32 window = (*active)[0];
    return RunningApplication{pidOf(window), window};
}

std::vector<WindowInfo> X11WindowList::windows() const
{
    std::vector<WindowInfo> out;
    if (!m_x.isConnected())
        return out;
    xcb_connection_t* c = m_x.get();
    const auto stacking = m_x.property32(m_x.root(), m_x.atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
    const auto currentDesktop = m_x.property32(m_x.root(), m_x.atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
    // Without a stacking list from the window manager the answer is empty.
    if (!stacking) {
        m_x.dispatchQueuedLater();
        return out;
    }
    std::vector<WindowRequests> requests;
    requests.reserve(stacking->size());
    // Bottom to top in the property; front to back in the answer.
    for (auto it = stacking->rbegin(); it != stacking->rend(); ++it) {
        const quint32 w = *it;
        WindowRequests r;
        r.id = w;
        r.geometry = xcb_get_geometry(c, w);
        // The geometry's own position is relative to the parent, often the window manager's frame,
        // so the client's corner is translated to root coordinates instead.
        r.origin = xcb_translate_coordinates(c, w, m_x.root(), 0, 0);
        r.pid = xcb_get_property(c, 0, w, m_x.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1);
        r.extents = xcb_get_property(c, 0, w, m_x.atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4);
        r.state = xcb_get_property(c, 0, w, m_x.atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64);
        r.type = xcb_get_property(c, 0, w, m_x.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 0, 64);
        r.desktop = xcb_get_property(c, 0, w, m_x.atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 0, 1);
        requests.push_back(r);
    }
    // The second pass collects what the first one asked for. The replies are taken even for
    // windows that are then left out, since xcb would otherwise keep them in memory.
    for (const WindowRequests& r : requests) {
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, r.geometry, nullptr);
        xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(c, r.origin, nullptr);
        const auto pid = take32(c, r.pid, XCB_ATOM_CARDINAL);
        const auto extents = take32(c, r.extents, XCB_ATOM_CARDINAL);
        const auto state = take32(c, r.state, XCB_ATOM_ATOM);
        const auto type = take32(c, r.type, XCB_ATOM_ATOM);
        const auto desktop = take32(c, r.desktop, XCB_ATOM_CARDINAL);
        // A window can close between the list and its own requests; its replies are then null.
        const bool exists = geometry && origin;
        WindowInfo info;
        if (exists) {
            info.id = r.id;
            info.pid = pid.empty() ? 0 : qint64(pid[0]);
            // An unset type is a normal window for the window manager too.
            info.layer = type.empty() || type[0] == m_x.atom("_NET_WM_WINDOW_TYPE_NORMAL") ? 0 : 1;
            // The property's order is left, right, top, bottom; without four values the window
            // counts as having no frame.
            const double left = extents.size() == 4 ? extents[0] : 0;
            const double right = extents.size() == 4 ? extents[1] : 0;
            const double top = extents.size() == 4 ? extents[2] : 0;
            const double bottom = extents.size() == 4 ? extents[3] : 0;
            // The frame is added around the client area: a client at (105, 130) of 800x600 with
            // extents 5, 5, 30, 5 gives (100, 100, 810x635) before the conversion.
            info.frame = XcbConnection::toIsland(QRectF(origin->dst_x - left, origin->dst_y - top,
                                                        geometry->width + left + right, geometry->height + top + bottom));
            info.fullScreen = contains(state, m_x.atom("_NET_WM_STATE_FULLSCREEN"));
        }
        const bool hidden = contains(state, m_x.atom("_NET_WM_STATE_HIDDEN"));
        const bool isDesktop = !type.empty() && type[0] == m_x.atom("_NET_WM_WINDOW_TYPE_DESKTOP");
        // 0xFFFFFFFF: on every desktop.
        const bool otherDesktop = !desktop.empty() && desktop[0] != 0xFFFFFFFFu && currentDesktop
            && !currentDesktop->empty() && desktop[0] != (*currentDesktop)[0];
        std::free(geometry);
        std::free(origin);
        // A window that names no desktop, or an unknown current desktop, doesn't exclude the
        // window.
        if (exists && !hidden && !isDesktop && !otherDesktop)
            out.push_back(info);
    }
    m_x.dispatchQueuedLater();
    return out;
}

bool X11WindowList::isRunning(const RunningApplication& application) const
{
    // The window number is held in a wider type: without the upper limit the cast below would turn
    // 0x100000005 into window 5.
    if (!m_x.isConnected() || application.window == 0 || application.window > 0xffffffffu)
        return false;
    xcb_connection_t* c = m_x.get();
    const quint32 window = quint32(application.window);
    // The window must still exist and still be the same process's (X reuses window numbers).
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool exists = attributes != nullptr;
    std::free(attributes);
    // A window without a pid yields 0 and so matches an application that was recorded with pid 0.
    const bool same = exists && pidOf(window) == application.pid;
    m_x.dispatchQueuedLater();
    return same;
}

// True means that the request was sent to a window that still belonged to the application; whether
// the focus moves is up to the window manager.
bool X11WindowList::activate(const RunningApplication& application)
{
    if (!isRunning(application))
        return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = quint32(application.window);
    message.type = m_x.atom("_NET_ACTIVE_WINDOW");
    // Source 2 (a pager, acting for the user): the window manager's focus-stealing prevention
    // must not refuse giving the keyboard back to the window the user was in.
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = 0;
    // The message names the target window but goes to the root, with the substructure masks by
    // which the window manager receives such requests.
    xcb_send_event(m_x.get(), 0, m_x.root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // No reply is awaited, so without the flush the message could stay in xcb's output buffer.
    xcb_flush(m_x.get());
    return true;
}

} // namespace vesk
