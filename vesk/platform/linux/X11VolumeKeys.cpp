/*
 * Takes the volume keys for the whole X screen with passive grabs on the root window and turns
 * their presses into pressed signals. The constructor opens the connection and looks up the
 * keycodes, grab() and release() take and return the keys, and readEvents() runs when the socket
 * becomes readable and at the end of grab(). Xlib and xcb share the one connection: grabs are
 * checked through xcb, events are read through Xlib.
 */
#include "vesk/platform/linux/X11VolumeKeys.h"

#include <QSocketNotifier>

#include <X11/XF86keysym.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace vesk {

namespace {

// Caps Lock and Num Lock (Mod2 on every common layout) must not keep a grab from matching.
constexpr unsigned lockCombinations[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
constexpr unsigned fineModifiers = ShiftMask | Mod1Mask;

} // namespace

X11VolumeKeys::X11VolumeKeys(const QString& display, QObject* parent) : VolumeKeys(parent)
{
    const QByteArray name = display.toLocal8Bit();
    m_display = XOpenDisplay(display.isEmpty() ? nullptr : name.constData());
    if (!m_display)
        return;
    m_root = DefaultRootWindow(m_display);
    const KeySym syms[3] = {XF86XK_AudioRaiseVolume, XF86XK_AudioLowerVolume, XF86XK_AudioMute};
    // A keysym that is on no key gives keycode 0, which grab() and hasKeys() treat as absent.
    for (int i = 0; i < 3; ++i)
        m_codes[i] = XKeysymToKeycode(m_display, syms[i]);
    m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
}

X11VolumeKeys::~X11VolumeKeys()
{
    // The notifier watches the connection's descriptor, so it goes before the connection is
    // closed.
    m_notifier.reset();
    if (m_display) {
        release();
        XCloseDisplay(m_display);
    }
}

bool X11VolumeKeys::hasKeys() const
{
    return m_display && (m_codes[0] != 0 || m_codes[1] != 0 || m_codes[2] != 0);
}

bool X11VolumeKeys::grab()
{
    if (!m_display)
        return false;
    if (!m_held.empty())
        return true;
    xcb_connection_t* c = XGetXCBConnection(m_display);
    struct Pending {
        Held held;
        xcb_void_cookie_t cookie;
    };
    // All requests go out before the first check, so the server isn't waited for once per grab.
    std::vector<Pending> pending;
    for (unsigned code : m_codes) {
        if (code == 0)
            continue; // this keyboard has no such key
        // A grab matches one exact modifier state, so each key needs 2 x 4 = 8 grabs, 24 for three
        // keys.
        for (unsigned base : {0u, fineModifiers})
            for (unsigned lock : lockCombinations)
                pending.push_back({{code, base | lock},
                                   xcb_grab_key_checked(c, 1, xcb_window_t(m_root), uint16_t(base | lock),
                                                        xcb_keycode_t(code), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)});
    }
    // A keyboard with none of the keys counts as a refusal.
    bool refused = pending.empty();
    for (const Pending& p : pending) {
        if (xcb_generic_error_t* error = xcb_request_check(c, p.cookie)) {
            refused = true;
            std::free(error);
        } else {
            // Only granted grabs are recorded, so release() gives back exactly those.
            m_held.push_back(p.held);
        }
    }
    if (refused)
        release();
    // Checking may have pulled events off the socket already; the notifier would not see those.
    readEvents();
    return !refused;
}

void X11VolumeKeys::release()
{
    if (!m_display || m_held.empty())
        return;
    xcb_connection_t* c = XGetXCBConnection(m_display);
    for (const Held& h : m_held)
        xcb_ungrab_key(c, xcb_keycode_t(h.keycode), xcb_window_t(m_root), uint16_t(h.modifiers));
    m_held.clear();
    xcb_flush(c);
}

void X11VolumeKeys::readEvents()
{
    // Drains the whole queue: events Xlib has already read don't make the socket readable again.
    while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type != KeyPress)
            continue; // releases are swallowed by the grab
        const unsigned code = event.xkey.keycode;
        // Both modifiers must be down; the mask ignores lock bits in the state.
        const bool fine = (event.xkey.state & fineModifiers) == fineModifiers;
        if (code == m_codes[0])
            emit pressed(Key::raiseVolume, fine);
        else if (code == m_codes[1])
            emit pressed(Key::lowerVolume, fine);
        else if (code == m_codes[2])
            emit pressed(Key::mute, fine);
    }
}

} // namespace vesk
