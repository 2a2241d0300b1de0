#include "vesk/notifications/BannerExtrasCapture.h"

#include "vesk/notifications/AccessibilityHelpers.h"
#include "vesk/notifications/AttachmentStore.h"
#include "vesk/notifications/BannerIcons.h"
#include "vesk/notifications/NotificationPictures.h"
#include "vesk/notifications/NotificationSender.h"
#include "vesk/notifications/NotificationTrace.h"

namespace vesk {

namespace {
const QString kExtrasPosition = QStringLiteral("AXPosition");
}

BannerExtrasCapture::BannerExtrasCapture(Accessibility& ax, const Screens& screens, NotificationCenterFlags& flags,
                                         BannerIcons& icons, AttachmentStore& attachments, const SystemInfo& system,
                                         const WindowCapture& capture, std::shared_ptr<Scheduler> scheduler)
    : m_ax(ax)
    , m_screens(screens)
    , m_flags(flags)
    , m_icons(icons)
    , m_attachments(attachments)
    , m_system(system)
    , m_capture(capture)
    , m_steps(std::move(scheduler))
{
}

void BannerExtrasCapture::bannerPresented(const AXElement& element, const QString& id, const NotificationInfo& info)
{
    const std::optional<QRectF> pictureRect = NotificationPictures::bannerPictureRect(m_ax, element);
    std::optional<QString> captureName;
    // An application without an installed icon (its key, if any, is a banner's): its icon is cut
    // from the banner, once per run.
    const bool installedIcon = info.bundleID && !info.bundleID->startsWith(QLatin1String("banner:"));
    if (!installedIcon && info.appName && !m_icons.tried().contains(*info.appName))
        captureName = info.appName;
    // An icon the notification brought is its own, whatever its application: taken once per run
    // for what it brought. One its banner does not draw is not there to take: the bell stands in.
    std::optional<QString> ownKey;
    if (info.ownIcon && !m_icons.ownTried().contains(*info.ownIcon) && NotificationSender::drawsOwnIcon(m_ax, element))
        ownKey = info.ownIcon;
    if (captureName || ownKey || pictureRect)
        captureBannerExtras(captureName, ownKey, element, pictureRect, id);
}

void BannerExtrasCapture::captureBannerExtras(std::optional<QString> captureName, std::optional<QString> ownKey,
                                              const AXElement& element, std::optional<QRectF> pictureRect, const QString& id)
{
    ++m_flags.pictureCaptureInProgress;
    if (const auto window = findBannerWindow(m_ax))
        m_ax.setAttribute(*window, kExtrasPosition, QPointF(screensRightEdge(m_screens), axPosition(m_ax, *window).y()));
    m_steps.after(0.12, [this, captureName, ownKey, element, pictureRect, id] {
        if (captureName || ownKey)
            if (const auto frame = axFrame(m_ax, element)) {
                const double textX = BannerIcons::leftmostTextX(m_ax, element, 0, frame->right());
                const double width = textX - frame->left();
                Trace::bannerIconText(width, *frame);
                const QRectF iconArea(frame->left(), frame->top(), width, frame->height());
                if (width > 24 && width < 110 && ownKey) {
                    // One picture serves both: the icon it brought is also its application's first.
                    const BannerIcons::Stored stored = m_icons.captureOwnIcon(*ownKey, captureName, iconArea);
                    if (stored.own && ownIconArrived)
                        ownIconArrived(*ownKey);
                    if (stored.appKey && adoptBannerIconKey)
                        adoptBannerIconKey(*stored.appKey, *captureName);
                } else if (width > 24 && width < 110) {
                    if (const auto key = m_icons.captureBannerIcon(*captureName, iconArea); key && adoptBannerIconKey)
                        adoptBannerIconKey(*key, *captureName);
                }
            }
        if (pictureRect) {
            const QRectF rect = NotificationPictures::bannerPictureRect(m_ax, element).value_or(*pictureRect).adjusted(1.5, 1.5, -1.5, -1.5);
            if (const auto image = NotificationPictures::captureNotificationCenterRect(m_system, m_capture, rect))
                m_attachments.store(*image, id);
        }
        if (const auto window = findBannerWindow(m_ax)) {
            const QPointF position = axPosition(m_ax, *window);
            if (position.x() <= -4000 || position.x() >= screensRightEdge(m_screens) - 1)
                m_ax.setAttribute(*window, kExtrasPosition, QPointF(-8000, position.y()));
        }
        if (m_flags.pictureCaptureInProgress > 0)
            --m_flags.pictureCaptureInProgress;
    });
}

} // namespace vesk
