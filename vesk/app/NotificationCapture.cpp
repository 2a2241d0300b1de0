#include "vesk/app/NotificationCapture.h"

#include "vesk/app/AppTrace.h"
#include "vesk/app/ArchiveSaver.h"
#include "vesk/core/ActivityManager.h"
#include "vesk/notifications/NotificationActivityController.h"
#include "vesk/notifications/NotificationArchive.h"
#include "vesk/notifications/NotificationsCapability.h"

namespace vesk {

NotificationCapture::NotificationCapture(ActivityManager& manager, Platform platform, std::shared_ptr<Scheduler> scheduler)
    : m_manager(manager), m_platform(std::move(platform)), m_scheduler(std::move(scheduler))
{
}

NotificationCapture::~NotificationCapture() = default;

std::shared_ptr<NotificationsCapability> NotificationCapture::capability()
{
    if (!m_platform.accessibility)
        return nullptr;
    if (m_capability)
        return m_capability;
    m_capability = std::make_shared<NotificationsCapability>(*m_platform.accessibility);
    if (!m_platform.makeServer)
        return m_capability;
    // The capability is read again whenever the bus name is taken, lost or freed.
    std::weak_ptr<NotificationsCapability> weakCapability = m_capability;
    m_server = m_platform.makeServer([weakCapability] {
        if (auto capability = weakCapability.lock())
            capability->availabilityChanged();
    });
    return m_capability;
}

void NotificationCapture::createController()
{
    const Platform& p = m_platform;
    if (!p.accessibility || !p.screens || !p.visibility || !p.workspace || !p.sounds || m_controller)
        return;
    m_controller = std::make_unique<NotificationActivityController>(m_manager, *p.accessibility, *p.screens, *p.visibility,
                                                                    *p.workspace, *p.sounds, m_scheduler);
}

void NotificationCapture::restoreArchive()
{
    const ArchivedActivities archived = NotificationArchive::load();
    m_manager.restoreArchive(archived);
    Trace::notificationsRestored(archived.current, archived.earlier);
}

void NotificationCapture::saveArchiveOnChanges()
{
    m_archiveSaver = std::make_unique<ArchiveSaver>(
        m_manager, [](const QList<Activity>& current, const QList<Activity>& earlier) { NotificationArchive::save(current, earlier); },
        m_scheduler);
}

void NotificationCapture::applicationWillTerminate()
{
    if (m_controller)
        m_controller->reader().bannerWindow().restoreBannerWindow();
    // A change inside the last second would otherwise never reach the file.
    if (m_archiveSaver)
        m_archiveSaver->flush();
}

} // namespace vesk
