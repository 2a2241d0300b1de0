/*
 * Keeps one activity in step with the number of files in the tray and turns action strings into
 * calls on the tray. Control runs in a circle: perform() changes the tray, the tray publishes its
 * list, and the subscription passes the new count to sync(), which creates, updates or ends the
 * activity. perform() therefore leaves the activity alone.
 */
#include "vesk/system/filetray/FileTrayController.h"

#include "vesk/core/ActivityManager.h"
#include "vesk/system/filetray/FileTray.h"

namespace vesk {

namespace {
const QString trayID = QStringLiteral("fileTray");
}

FileTrayController::FileTrayController(FileTray& tray, ActivityManager& manager, Sharing& sharing,
                                       AirDropSender::Result onAirDrop)
    : m_tray(tray), m_manager(manager), m_airDrop(sharing, std::move(onAirDrop))
{
    m_manager.setController(ActivityKind::fileTray, this);
    m_items = m_tray.items().subscribe([this](const QList<FileTray::Item>& items) { sync(items.size()); });
}

FileTrayController::~FileTrayController()
{
    // A controller registered later for the same kind keeps its place.
    if (m_manager.controller(ActivityKind::fileTray) == this)
        m_manager.setController(ActivityKind::fileTray, nullptr);
}

void FileTrayController::sync(qsizetype count)
{
    // Asks the manager instead of remembering: if the activity has ended elsewhere while files
    // remain, the next published list creates it anew.
    const std::optional<Activity> live = m_manager.activity(trayID);
    if (count > 0 && !live) {
        Activity a;
        a.id = trayID;
        a.kind = ActivityKind::fileTray;
        a.category = ActivityCategory::ambient;
        a.title = QStringLiteral("File Tray");
        a.subtitle = QString::number(count);
        a.icon = QStringLiteral("tray.full.fill");
        a.state = ActivityState::idle;
        a.createdAt = m_manager.now();
        a.updatedAt = m_manager.now();
        a.expiration = ActivityExpiration::untilDismissed;
        a.interaction = ActivityInteraction::none;
        a.showsInNotch = true;
        m_manager.upsert(a);
        m_manager.activate(trayID, false);
    } else if (count > 0) {
        // Starts from a copy of the live activity, so its creation time and other fields survive.
        Activity a = *live;
        a.subtitle = QString::number(count);
        a.updatedAt = m_manager.now();
        m_manager.upsert(a);
    } else if (live) {
        m_manager.end(trayID, ActivityState::dismissed);
    }
}

void FileTrayController::perform(const QString& actionID, const Activity&)
{
    if (actionID == QLatin1String("airdropAll")) {
        QList<QUrl> urls;
        for (const FileTray::Item& item : m_tray.items().value())
            urls << item.url;
        m_airDrop.send(urls);
    } else if (actionID == QLatin1String("clear")) {
        m_tray.clear();
    } else if (actionID.startsWith(QLatin1String("remove:"))) {
        // 7 is the length of "remove:". Text that is no identifier parses to a null one and is
        // ignored.
        const QUuid id = QUuid::fromString(QStringView(actionID).mid(7));
        if (!id.isNull())
            m_tray.remove(id);
    }
}

} // namespace vesk
