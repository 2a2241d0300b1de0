#pragma once

#include "vesk/platform/GlobalHotKey.h"
#include "vesk/platform/linux/XcbConnection.h"

#include <optional>
#include <vector>

namespace vesk {

// A key grab on the root window, on the backend's own X connection, for the key with its
// modifiers and each combination of Caps Lock and Num Lock (so the locks do not stop it). The
// grabs are checked: when another client holds any of them, the grabs already made are released
// and the X error code (BadAccess, 10) is the answer.
class X11GlobalHotKey final : public GlobalHotKey {
    Q_OBJECT
public:
    explicit X11GlobalHotKey(QObject* parent = nullptr);
    ~X11GlobalHotKey() override;

    int registerHotKey(const HotKeyCombination& combination) override;
    void unregisterHotKey() override;
    bool isRegistered() const override { return m_grabbed.has_value(); }
    QString limitedReach() const override { return m_limitedReach; }
    // Where the X server sees the keyboard only while its own windows have the focus (XWayland in
    // a Wayland session), what a user is told.
    void setLimitedReach(const QString& reach) { m_limitedReach = reach; }

private:
    struct Grab {
        quint8 keycode = 0;
        quint16 modifiers = 0; // without the locks
        std::vector<quint16> variants; // the modifier masks grabbed
    };
    void handle(const xcb_generic_event_t& event);
    std::optional<quint8> keycodeFor(quint32 keysym);
    // The modifier bit (Mod1 … Mod5) holding any of `keysyms`, or `fallback`.
    quint16 modifierFor(std::initializer_list<quint32> keysyms, quint16 fallback);
    void ungrab(const Grab& grab);

    XcbConnection m_x;
    std::optional<Grab> m_grabbed;
    quint32 m_lastReleaseTime = 0;
    quint8 m_lastReleaseKey = 0;
    QString m_limitedReach;
};

} // namespace vesk
