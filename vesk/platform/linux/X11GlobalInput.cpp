/*
 * Follows the pointer and its buttons across the whole screen and reports moves, button changes
 * and presses outside the application's windows. Raw XInput events are only noted as they arrive;
 * the first one posts a flush, which asks the server once for the pointer's state and then emits
 * the signals for everything noted so far. Presses the application received itself are passed in
 * by time stamp and left out of the outside presses. Separately, scroll devices are described from
 * their driver properties, and the answers are cached until a device or property event clears
 * them.
 */
#include "vesk/platform/linux/X11GlobalInput.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace vesk {

namespace {

// X button numbers: 1 left, 2 middle, 3 right, 4–7 the wheel's four directions, 8 back, 9 forward.
std::optional<Qt::MouseButton> mouseButton(quint32 detail)
{
    switch (detail) {
    case 1: return Qt::LeftButton;
    case 2: return Qt::MiddleButton;
    case 3: return Qt::RightButton;
    case 8: return Qt::BackButton;
    case 9: return Qt::ForwardButton;
    default: break;
    }
    // Higher buttons map onto Qt's consecutive extra-button bits: 10 gives ExtraButton3, 12 is
    // shifted by two and gives ExtraButton5, and 31 gives ExtraButton24.
    if (detail >= 10 && detail <= 31)
        return Qt::MouseButton(uint(Qt::ExtraButton3) << (detail - 10));
    return std::nullopt; // the wheel, or out of range
}

// Covers left, middle and right only, so a held back or forward button does not show in the button
// state, although its press is still noted from the raw event.
Qt::MouseButtons buttonsFromMask(quint16 mask)
{
    Qt::MouseButtons b;
    if (mask & XCB_BUTTON_MASK_1)
        b |= Qt::LeftButton;
    if (mask & XCB_BUTTON_MASK_2)
        b |= Qt::MiddleButton;
    if (mask & XCB_BUTTON_MASK_3)
        b |= Qt::RightButton;
    return b;
}

std::optional<quint32> deviceProperty8(xcb_connection_t* c, xcb_input_device_id_t device, xcb_atom_t property)
{
    // A zero atom is None: there is no property to ask for.
    if (!property)
        return std::nullopt;
    const auto cookie = xcb_input_xi_get_property(c, device, 0, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1);
    xcb_input_xi_get_property_reply_t* reply = xcb_input_xi_get_property_reply(c, cookie, nullptr);
    if (!reply)
        return std::nullopt;
    std::optional<quint32> value;
    // A property the device lacks comes back with format 0, so the result stays empty. Callers can
    // thus tell an absent property from one whose value is 0.
    if (reply->format == 8 && reply->num_items >= 1) {
        const auto* items = static_cast<const quint8*>(xcb_input_xi_get_property_items(reply));
        value = items[0];
    }
    std::free(reply);
    return value;
}

} // namespace

X11GlobalInput::X11GlobalInput(QObject* parent)
    : GlobalInput(parent)
    , m_x([this](const xcb_generic_event_t& e) { handle(e); })
{
    if (!m_x.isConnected()) {
        m_reason = m_x.unavailableReason();
        return;
    }
    xcb_connection_t* c = m_x.get();
    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id);
    if (!xi || !xi->present) {
        m_reason = QStringLiteral("the X server has no XInput extension");
        return;
    }
    m_xiOpcode = xi->major_opcode;
    // Raw events reach the root window during other clients' grabs from XInput 2.1 on.
    xcb_input_xi_query_version_reply_t* version =
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr);
    const bool recent = version && (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 1));
    std::free(version);
    if (!recent) {
        m_reason = QStringLiteral("the X server's XInput is older than 2.1");
        return;
    }
    // The request reads each mask word directly behind its header, and `mask_len` counts these
    // 32-bit words. The two must therefore stay adjacent, and the array is passed through its
    // first header.
    struct Mask {
        xcb_input_event_mask_t head;
        quint32 mask;
    };
    Mask select[2] = {};
    select[0].head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    select[0].head.mask_len = 1;
    select[0].mask = XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS
        | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
    // Device settings and devices coming and going invalidate what is known of scroll devices.
    select[1].head.deviceid = XCB_INPUT_DEVICE_ALL;
    select[1].head.mask_len = 1;
    select[1].mask = XCB_INPUT_XI_EVENT_MASK_PROPERTY | XCB_INPUT_XI_EVENT_MASK_HIERARCHY;
    xcb_void_cookie_t selected = xcb_input_xi_select_events_checked(c, m_x.root(), 2, &select[0].head);
    if (xcb_generic_error_t* error = xcb_request_check(c, selected)) {
        m_reason = QStringLiteral("the X server refused raw input events (error %1)").arg(error->error_code);
        std::free(error);
        return;
    }
    m_x.internAtoms({"libinput Natural Scrolling Enabled", "libinput Tapping Enabled", "Synaptics Off"});
    m_available = true;
    queryPointer(); // the starting point, before any move
    m_x.dispatchQueuedLater();
}

X11GlobalInput::~X11GlobalInput() = default;

void X11GlobalInput::handle(const xcb_generic_event_t& event)
{
    if ((event.response_type & 0x7f) != XCB_GE_GENERIC)
        return;
    const auto& ge = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (ge.extension != m_xiOpcode)
        return;
    switch (ge.event_type) {
    case XCB_INPUT_RAW_MOTION:
        // Raw motion carries device values, not a screen position, so only the fact is noted and
        // the flush asks where the pointer is.
        m_moved = true;
        break;
    case XCB_INPUT_RAW_BUTTON_PRESS: {
        const auto& raw = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event);
        if (const auto button = mouseButton(raw.detail))
            m_presses.push_back({*button, raw.time});
        break;
    }
    case XCB_INPUT_RAW_BUTTON_RELEASE:
        break; // the query's button mask tells what is still held
    case XCB_INPUT_PROPERTY:
    case XCB_INPUT_HIERARCHY:
        // The whole cache goes, whichever device changed; the next scrollDevice() call asks the
        // server again. The pointer is not affected, so no flush is posted.
        m_devices.clear();
        return;
    default:
        return;
    }
    // Everything read in this turn shares one pointer query.
    if (!m_flushPosted) {
        m_flushPosted = true;
        QMetaObject::invokeMethod(this, &X11GlobalInput::flush, Qt::QueuedConnection);
    }
}

void X11GlobalInput::flush()
{
    // Reset before the query and the signals, so that an event handled from here on posts a flush
    // of its own.
    m_flushPosted = false;
    const QPointF before = m_location;
    const Qt::MouseButtons buttonsBefore = m_buttons;
    queryPointer();
    const bool moved = std::exchange(m_moved, false);
    const std::vector<Press> presses = std::exchange(m_presses, {});
    // Either sign is enough: a pointer that moved and came back has the same location, and one
    // placed by another program may change location without raw motion.
    if (moved || m_location != before)
        emit pointerMoved(m_location);
    // A click pressed and released before the query leaves the mask unchanged and is not reported
    // here, but its noted press can still be reported below.
    if (m_buttons != buttonsBefore)
        emit buttonsChanged(m_buttons);
    // The query tells where the pointer is now, not where it was pressed: a press read late (a busy
    // main thread) that one of this application's windows already received is not one outside.
    if (!presses.empty() && !overOwnWindow(m_rootChild))
        for (const Press& press : presses)
            if (std::find(m_ownPresses.begin(), m_ownPresses.end(), press.time) == m_ownPresses.end())
                emit mouseDownOutside(press.button, m_location);
    m_x.dispatchQueuedLater();
}

void X11GlobalInput::pressSeen(quint64 time)
{
    if (time == 0)
        return;
    // Server times are 32 bits wide, so the stamp is narrowed to compare equal with the raw
    // event's. The slots form a ring in which the newest stamp replaces the oldest; a stamp must
    // be stored before the flush that handles the same press.
    m_ownPresses[m_ownPressNext] = quint32(time);
    m_ownPressNext = (m_ownPressNext + 1) % m_ownPresses.size();
}

void X11GlobalInput::queryPointer()
{
    xcb_connection_t* c = m_x.get();
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, m_x.root()), nullptr);
    ++m_queries;
    // On failure the previous location, buttons and child window stay in place, so the flush sees
    // no change from the query.
    if (!reply)
        return;
    m_location = XcbConnection::toIsland(QPointF(reply->root_x, reply->root_y));
    m_buttons = buttonsFromMask(reply->mask);
    m_rootChild = reply->child;
    std::free(reply);
}

bool X11GlobalInput::overOwnWindow(quint32 rootChild)
{
    // Zero means the pointer is over the bare root window, or no query has succeeded yet.
    if (!rootChild || !qGuiApp)
        return false;
    xcb_connection_t* c = m_x.get();
    const quint32 root = m_x.root();
    for (const QWindow* window : QGuiApplication::allWindows()) {
        // Checking the handle first matters: winId() would create a native window for a QWindow
        // that has none.
        if (!window->handle() || !window->isVisible())
            continue;
        // Walk up to the window's top-level ancestor: the window manager's frame, or the window.
        quint32 w = quint32(window->winId());
        // Example: window 50 sits in frame 40 and `rootChild` is 40. The first pass finds parent
        // 40, the second matches. Each step costs a round trip, so the depth is bounded; a failed
        // query gives parent 0 and ends the walk.
        for (int depth = 0; depth < 8 && w; ++depth) {
            if (w == rootChild)
                return true;
            xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
            const quint32 parent = tree ? tree->parent : 0;
            std::free(tree);
            if (parent == root)
                break;
            w = parent;
        }
    }
    return false;
}

ScrollDevice X11GlobalInput::scrollDevice(qint64 deviceId) const
{
    ScrollDevice device;
    // XInput device ids are 16 bits wide; anything else gets the default description and is not
    // cached.
    if (!m_available || deviceId <= 0 || deviceId > 0xffff)
        return device;
    if (const auto known = m_devices.constFind(deviceId); known != m_devices.cend())
        return *known;
    XcbConnection& x = m_x;
    xcb_connection_t* c = x.get();
    const auto id = xcb_input_device_id_t(deviceId);
    // Only touchpads have tapping (libinput) or the Synaptics driver's switch.
    device.isTouchpad = deviceProperty8(c, id, x.atom("libinput Tapping Enabled")).has_value()
        || deviceProperty8(c, id, x.atom("Synaptics Off")).has_value();
    // A missing property counts as 0, so natural scrolling is reported only when the driver says
    // 1.
    device.naturalScrolling = deviceProperty8(c, id, x.atom("libinput Natural Scrolling Enabled")).value_or(0) == 1;
    x.dispatchQueuedLater();
    // Devices without any of these properties are stored too, so a plain mouse is not asked about
    // again on each call.
    m_devices.insert(deviceId, device);
    return device;
}

} // namespace vesk
