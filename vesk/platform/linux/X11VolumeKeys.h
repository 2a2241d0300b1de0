#pragma once

#include "vesk/platform/VolumeKeys.h"

#include <QString>

#include <memory>
#include <vector>

struct _XDisplay;
class QSocketNotifier;

namespace vesk {

// Grabs XF86AudioRaiseVolume, XF86AudioLowerVolume and XF86AudioMute on the root window, plain and
// with Shift+Alt, under every combination of Caps Lock and Num Lock, through its own X connection.
// Every grab is checked; one refused (another client holds the key) releases the rest. X has no
// permission gate for this.
class X11VolumeKeys final : public VolumeKeys {
    Q_OBJECT
public:
    // `display` as in $DISPLAY; empty: the environment's.
    explicit X11VolumeKeys(const QString& display = {}, QObject* parent = nullptr);
    ~X11VolumeKeys() override;

    bool isAvailable() const { return m_display != nullptr; }

    bool allowed(bool) override { return true; }
    bool grab() override;
    void release() override;
    bool isGrabbed() const override { return !m_held.empty(); }
    bool hasKeys() const override;
    QString limitedReach() const override { return m_limitedReach; }
    // Where the X server hands over the keys only while its own windows have the focus (XWayland
    // in a Wayland session), what a user is told.
    void setLimitedReach(const QString& reach) { m_limitedReach = reach; }

private:
    struct Held {
        unsigned keycode;
        unsigned modifiers;
    };
    void readEvents();

    _XDisplay* m_display = nullptr;
    unsigned long m_root = 0;
    unsigned m_codes[3] = {0, 0, 0}; // raise, lower, mute
    std::vector<Held> m_held;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QString m_limitedReach;
};

} // namespace vesk
