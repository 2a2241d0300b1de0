#pragma once

#include "vesk/core/Activity.h"
#include "vesk/notifications/NotificationCenterFlags.h"
#include "vesk/notifications/PendingSteps.h"
#include "vesk/platform/Accessibility.h"

#include <QRectF>

#include <functional>
#include <optional>

namespace vesk {

class AttachmentStore;
class BannerIcons;
class Screens;
class SystemInfo;
class WindowCapture;

// Takes what can only be had from a banner while it is there: its attached picture, the icon the
// notification brought itself, and for an application not installed here, its icon. Moves the banner window to the screens' right edge
// for the capture, waits 0.12 s, captures, and hides the window again. Main thread only.
class BannerExtrasCapture final {
public:
    BannerExtrasCapture(Accessibility& ax, const Screens& screens, NotificationCenterFlags& flags, BannerIcons& icons,
                        AttachmentStore& attachments, const SystemInfo& system, const WindowCapture& capture,
                        std::shared_ptr<Scheduler> scheduler);

    // Told with the key of a captured icon and the application it stands for.
    std::function<void(const QString& key, const QString& appName)> adoptBannerIconKey;
    // Told with the key of an icon a notification brought, once it is captured.
    std::function<void(const QString& key)> ownIconArrived;

    // A banner became notification `id`: finds its picture, decides whether its icon is wanted,
    // and starts the capture when there is something to take.
    void bannerPresented(const AXElement& element, const QString& id, const NotificationInfo& info);
    // `captureName`: the application whose icon is wanted; `ownKey`: the key of the icon the
    // notification brought, when it is wanted.
    void captureBannerExtras(std::optional<QString> captureName, std::optional<QString> ownKey, const AXElement& element,
                             std::optional<QRectF> pictureRect, const QString& id);

private:
    Accessibility& m_ax;
    const Screens& m_screens;
    NotificationCenterFlags& m_flags;
    BannerIcons& m_icons;
    AttachmentStore& m_attachments;
    const SystemInfo& m_system;
    const WindowCapture& m_capture;
    PendingSteps m_steps;
};

} // namespace vesk
