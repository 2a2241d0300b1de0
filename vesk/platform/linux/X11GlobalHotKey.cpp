/*
 * Turns a keysym and Qt modifiers into key grabs on the X root window and emits pressed() when the
 * grabbed key goes down. Registration asks the server which keycode and modifier bits apply at
 * that moment, sends the grabs and stores them only if all succeed; without a stored grab the
 * event handler ignores presses. Waiting for replies can leave events in xcb's own queue with no
 * socket activity to announce them, so registration schedules a dispatch after talking to the
 * server.
 */
#include "vesk/platform/linux/X11GlobalHotKey.h"

#include <algorithm>
#include <cstdlib>

#include <xcb/xcb.h>

namespace vesk {

namespace {

constexpr quint32 keysymNumLock = 0xff7f;
constexpr quint32 keysymAltL = 0xffe9, keysymAltR = 0xffea, keysymMetaL = 0xffe7, keysymMetaR = 0xffe8;
constexpr quint32 keysymSuperL = 0xffeb, keysymSuperR = 0xffec;

} // namespace

X11GlobalHotKey::X11GlobalHotKey(QObject* parent)
    : GlobalHotKey(parent)
    , m_x([this](const xcb_generic_event_t& e) { handle(e); })
{
}

X11GlobalHotKey::~X11GlobalHotKey()
{
    // The ungrab requests need the connection, which as a member outlives this body.
    unregisterHotKey();
}

std::optional<quint8> X11GlobalHotKey::keycodeFor(quint32 keysym)
{
    xcb_connection_t* c = m_x.get();
    const xcb_setup_t* setup = xcb_get_setup(c);
    const quint8 first = setup->min_keycode;
    // Both ends count: keycodes 8 to 255 give 248, which still fits the request's one-byte count.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map =
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first, quint8(count)), nullptr);
    if (!map)
        return std::nullopt;
    std::optional<quint8> found;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    const int per = map->keysyms_per_keycode;
    const int total = xcb_get_keyboard_mapping_keysyms_length(map);
    // The table holds `per` keysyms for each keycode in turn: with first = 8 and per = 7, index
    // 115 belongs to keycode 8 + 115 / 7 = 24. A match in any column counts, and the lowest
    // keycode wins.
    for (int i = 0; i < total && !found; ++i) {
        if (syms[i] == keysym)
            found = quint8(first + i / per);
    }
    std::free(map);
    return found;
}

quint16 X11GlobalHotKey::modifierFor(std::initializer_list<quint32> keysyms, quint16 fallback)
{
    std::vector<quint8> keycodes;
    for (const quint32 s : keysyms)
        if (const auto k = keycodeFor(s))
            keycodes.push_back(*k);
    xcb_connection_t* c = m_x.get();
    xcb_get_modifier_mapping_reply_t* map = xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    if (!map)
        return fallback;
    // Zero means not found yet. A hit in row 4 gives 1 << 4 = 16, the Mod2 mask; zero entries in
    // the table are empty slots and are skipped.
    quint16 bit = 0;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map);
    const int per = map->keycodes_per_modifier;
    // Rows 0–2 are Shift, Lock and Control; Mod1 … Mod5 follow.
    for (int row = 3; row < 8 && !bit; ++row)
        for (int i = 0; i < per && !bit; ++i)
            if (codes[row * per + i] && std::find(keycodes.begin(), keycodes.end(), codes[row * per + i]) != keycodes.end())
                bit = quint16(1u << row);
    std::free(map);
    return bit ? bit : fallback;
}

int X11GlobalHotKey::registerHotKey(const HotKeyCombination& combination)
{
    // The old grab goes first, so a failed registration leaves no hot key at all.
    unregisterHotKey();
    if (!m_x.isConnected())
        return unavailable;
    const auto keycode = keycodeFor(combination.keysym);
    if (!keycode) {
        m_x.dispatchQueuedLater();
        return unavailable;
    }
    quint16 modifiers = 0;
    if (combination.modifiers & Qt::ShiftModifier)
        modifiers |= XCB_MOD_MASK_SHIFT;
    if (combination.modifiers & Qt::ControlModifier)
        modifiers |= XCB_MOD_MASK_CONTROL;
    if (combination.modifiers & Qt::AltModifier)
        modifiers |= modifierFor({keysymAltL, keysymAltR, keysymMetaL, keysymMetaR}, XCB_MOD_MASK_1);
    if (combination.modifiers & Qt::MetaModifier)
        modifiers |= modifierFor({keysymSuperL, keysymSuperR}, XCB_MOD_MASK_4);
    const quint16 numLock = modifierFor({keysymNumLock}, XCB_MOD_MASK_2);

    xcb_connection_t* c = m_x.get();
    Grab grab{*keycode, modifiers, {}};
    // A grab matches only the exact modifier state. For Control (4) with Num Lock on Mod2 (16),
    // the masks are 4, 6, 20 and 22.
    const quint16 locks[] = {0, XCB_MOD_MASK_LOCK, numLock, quint16(XCB_MOD_MASK_LOCK | numLock)};
    std::vector<xcb_void_cookie_t> cookies;
    for (const quint16 lock : locks) {
        grab.variants.push_back(quint16(modifiers | lock));
        cookies.push_back(xcb_grab_key_checked(c, 1, m_x.root(), quint16(modifiers | lock), *keycode,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    int status = ok;
    // Goes on after the first error so that each cookie's error is collected and freed; the first
    // code is the one returned.
    for (const xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            if (status == ok)
                status = error->error_code;
            std::free(error);
        }
    }
    if (status != ok) {
        // Release the combinations that did succeed: half a hot key would fire only sometimes.
        // Ungrabbing one another client holds is a no-op for that client.
        ungrab(grab);
        m_x.dispatchQueuedLater();
        return status;
    }
    m_grabbed = grab;
    m_x.dispatchQueuedLater();
    return ok;
}

void X11GlobalHotKey::ungrab(const Grab& grab)
{
    for (const quint16 mods : grab.variants)
        xcb_ungrab_key(m_x.get(), grab.keycode, m_x.root(), mods);
    // Ungrabbing has no reply to wait for, so the requests could otherwise sit in the output
    // buffer.
    xcb_flush(m_x.get());
}

void X11GlobalHotKey::unregisterHotKey()
{
    if (auto grab = std::exchange(m_grabbed, std::nullopt))
        ungrab(*grab);
}

void X11GlobalHotKey::handle(const xcb_generic_event_t& event)
{
    const quint8 type = event.response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return;
    const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
    if (type == XCB_KEY_RELEASE) {
        // Kept for the repeat check below: after a release at time 5000, a press of the same key
        // at 5000 is dropped, one at 5080 is reported.
        m_lastReleaseTime = key.time;
        m_lastReleaseKey = key.detail;
        return;
    }
    if (!m_grabbed || key.detail != m_grabbed->keycode)
        return;
    // Auto-repeat sends a release and a press with the same time stamp.
    if (key.detail == m_lastReleaseKey && key.time == m_lastReleaseTime)
        return;
    emit pressed();
}

} // namespace vesk
