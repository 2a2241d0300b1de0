#include "vesk/system/ScreenshotActivityController.h"

#include "vesk/core/FileLocations.h"
#include "vesk/core/Preferences.h"
#include "vesk/system/FreePath.h"
#include "vesk/system/SystemTrace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace vesk {

namespace {

const QString screenshotID = QStringLiteral("screenshot");

std::optional<QString> artworkPath(const Activity& activity)
{
    if (!activity.artwork)
        return std::nullopt;
    const auto url = activity.artwork->fileURL();
    if (!url || !url->isLocalFile())
        return std::nullopt;
    return url->toLocalFile();
}

} // namespace

ScreenshotActivityController::ScreenshotActivityController(ActivityManager& manager, Pasteboard& pasteboard,
                                                           FileOpener& opener)
    : m_manager(manager), m_pasteboard(pasteboard), m_opener(opener)
{
    m_registration = m_manager.registerController(ActivityKind::screenshot, this);
}

ScreenshotActivityController::~ScreenshotActivityController() = default;

Activity ScreenshotActivityController::screenshotActivity(const QUrl& url, const QDateTime& date)
{
    using Role = ActivityActionItem::Role;
    Activity a;
    a.id = screenshotID;
    a.kind = ActivityKind::screenshot;
    a.category = ActivityCategory::transient;
    a.title = QStringLiteral("Screenshot captured");
    a.subtitle = QStringLiteral("Tap to preview");
    a.icon = QStringLiteral("camera.viewfinder");
    a.artwork = ActivityArtwork::file(url);
    a.state = ActivityState::idle;
    a.createdAt = date;
    a.updatedAt = date;
    a.actions = {
        {QStringLiteral("copy"), QStringLiteral("Copy"), QStringLiteral("doc.on.doc"), Role::primary},
        {QStringLiteral("save"), QStringLiteral("Save"), QStringLiteral("square.and.arrow.down"), Role::secondary},
        {QStringLiteral("markup"), QStringLiteral("Markup"), QStringLiteral("pencil.tip.crop.circle"), Role::secondary},
        {QStringLiteral("delete"), QStringLiteral("Delete"), QStringLiteral("trash"), Role::destructive},
        {QStringLiteral("dismiss"), QStringLiteral("Dismiss"), std::nullopt, Role::dismiss},
    };
    a.expiration = ActivityExpiration::untilDismissed;
    a.interaction = ActivityInteraction::none;
    a.showsInNotch = true;
    return a;
}

ActivityLifecycle ScreenshotActivityController::lifecycle()
{
    ActivityLifecycle l;
    l.signal = 0.35;
    l.emerge = 0.2;
    l.hold = pillDurationFactor() * 1.6;
    if (floatingIslandEnabled())
        l.hold = std::max(l.hold, 3.0);
    l.returnDuration = 0.38;
    l.persists = true;
    l.endsMissed = false;
    return l;
}

void ScreenshotActivityController::handle(const SystemEvent& event)
{
    const ScreenshotInfo* info = event.screenshot();
    if (!info)
        return;
    m_manager.present(screenshotActivity(info->url, info->date), lifecycle());
}


bool ScreenshotActivityController::isOnDesktop(const Activity& activity)
{
    const auto path = artworkPath(activity);
    if (!path)
        return false;
    return QDir::cleanPath(QFileInfo(*path).absolutePath()) == QDir::cleanPath(FileLocations::desktopDir());
}

void ScreenshotActivityController::perform(const QString& actionID, const Activity& activity)
{
    const auto path = artworkPath(activity);
    if (!path)
        return;
    if (actionID == QLatin1String("copy")) {
        copy(*path);
    } else if (actionID == QLatin1String("markup")) {
        m_opener.open(*path, [](std::optional<QString> error) {
            if (error)
                Trace::screenshotMarkupFailed(*error);
            else
                Trace::screenshotMarkupOpened();
        });
    } else if (actionID == QLatin1String("save")) {
        save(*path, activity);
    } else if (actionID == QLatin1String("delete")) {
        QFile file(*path);
        if (file.moveToTrash()) {
            m_manager.end(activity.id, ActivityState::dismissed);
            Trace::screenshotTrashed();
        } else {
            Trace::screenshotDeleteFailed(file.errorString());
        }
    }
}

void ScreenshotActivityController::copy(const QString& path)
{
    // The reader refuses pictures whose decoded size passes its allocation limit.
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        Trace::screenshotCopyUnreadable();
        return;
    }
    if (!m_pasteboard.writeImage(image))
        return;
    Trace::screenshotCopied();
    m_copies.set(m_copies() + 1);
}

void ScreenshotActivityController::save(const QString& path, const Activity& activity)
{
    if (isOnDesktop(activity))
        return;
    const QString destination =
        firstFreePath(FileLocations::desktopDir() + QLatin1Char('/') + QFileInfo(path).fileName());
    QFile source(path);
    if (!source.copy(destination)) {
        Trace::screenshotSaveFailed(source.errorString());
        return;
    }
    QList<Activity> list = m_manager.activities().value();
    for (Activity& a : list)
        if (a.id == activity.id) {
            a.artwork = ActivityArtwork::file(QUrl::fromLocalFile(destination));
            a.updatedAt = m_manager.now();
            m_manager.activities().set(std::move(list));
            break;
        }
    Trace::screenshotSaved();
}

} // namespace vesk
