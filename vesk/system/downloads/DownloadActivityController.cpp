#include "vesk/system/downloads/DownloadActivityController.h"

#include "vesk/core/ActivityManager.h"
#include "vesk/core/FileLocations.h"
#include "vesk/platform/FileOpener.h"
#include "vesk/platform/FileReveal.h"
#include "vesk/system/downloads/DownloadTrace.h"

#include <QFileInfo>

namespace vesk {

namespace {

const QString batchID = QStringLiteral("downloads");

// The payload's share of the expected bytes; none without a total of at least one byte.
std::optional<double> byteShare(const DownloadInfo& batch)
{
    if (!batch.bytesExpected || *batch.bytesExpected <= 0)
        return std::nullopt;
    return std::min(1.0, double(batch.bytesReceived) / double(*batch.bytesExpected));
}

bool existsUnfollowed(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

DownloadActivityController::DownloadActivityController(ActivityManager& manager, DownloadList& list,
                                                       FileOpener& opener, FileReveal& reveal, QString folder)
    : m_manager(manager), m_list(list), m_opener(opener), m_reveal(reveal), m_folder(std::move(folder))
{
    m_manager.setController(ActivityKind::download, this);
}

DownloadActivityController::~DownloadActivityController()
{
    if (m_manager.controller(ActivityKind::download) == this)
        m_manager.setController(ActivityKind::download, nullptr);
}

QString DownloadActivityController::folder() const
{
    return m_folder.isEmpty() ? FileLocations::downloadDir() : m_folder;
}

void DownloadActivityController::handle(const SystemEvent& event)
{
    dropVanishedBatch();
    const DownloadInfo* info = event.download();
    if (!info)
        return;
    switch (event.kind()) {
    case SystemEvent::Case::downloadCancelled:
        m_list.remove(info->id);
        // Its entry is gone: a new download at the same path is a different one.
        m_hidden.remove(info->id);
        refresh();
        return;
    case SystemEvent::Case::downloadProgress:
    case SystemEvent::Case::downloadFinished: {
        const bool finished = event.kind() == SystemEvent::Case::downloadFinished;
        if (m_hidden.contains(info->id)) {
            if (finished)
                m_hidden.remove(info->id);
            return;
        }
        beginBatchIfNeeded();
        m_list.upsert(*info, finished);
        refresh();
        return;
    }
    default:
        return;
    }
}

void DownloadActivityController::dropVanishedBatch()
{
    if (!m_batchShown || m_manager.activity(batchID))
        return;
    m_batchShown = false;
    if (const std::optional<QSet<QString>> completed = std::exchange(m_completedIDs, std::nullopt)) {
        // Downloads that began while the finished batch was showing start the next one.
        QList<DownloadList::Item> next = m_list.items().value();
        next.removeIf([&](const DownloadList::Item& i) { return completed->contains(i.info.id); });
        m_list.items().set(next);
        if (!next.isEmpty())
            refresh();
        return;
    }
    for (const DownloadList::Item& item : m_list.items().value())
        if (!item.done)
            m_hidden.insert(item.info.id);
    m_list.clear();
}

void DownloadActivityController::beginBatchIfNeeded()
{
    if (!m_manager.activity(batchID))
        m_list.clear();
}

DownloadInfo DownloadActivityController::foldBatch(const QList<DownloadList::Item>& items, const QDateTime& now)
{
    DownloadInfo batch;
    batch.id = batchID;
    batch.fileName = items.size() == 1 ? items.first().info.fileName
                                       : QString::number(items.size()) + QStringLiteral(" downloads");
    qint64 received = 0;
    qint64 expected = 0;
    bool expectedKnown = true;
    QDateTime earliest;
    for (const DownloadList::Item& item : items) {
        const DownloadInfo& d = item.info;
        if (item.done) {
            const qint64 whole = std::max(d.bytesReceived, d.bytesExpected.value_or(0));
            received += whole;
            expected += whole;
            expectedKnown = expectedKnown && whole != 0;
        } else {
            received += d.bytesReceived;
            expectedKnown = expectedKnown && d.bytesExpected && *d.bytesExpected != 0;
            expected += d.bytesExpected.value_or(0);
        }
        if (!earliest.isValid() || (d.startedAt.isValid() && d.startedAt < earliest))
            earliest = d.startedAt;
    }
    batch.bytesReceived = received;
    if (expectedKnown)
        batch.bytesExpected = expected;
    batch.startedAt = earliest.isValid() ? earliest : now;
    return batch;
}

Activity DownloadActivityController::makeActivity(const DownloadInfo& batch)
{
    Activity a;
    a.id = batchID;
    a.kind = ActivityKind::download;
    a.category = ActivityCategory::live;
    a.title = batch.fileName;
    a.icon = QStringLiteral("arrow.down.circle");
    a.progress = byteShare(batch);
    a.state = ActivityState::idle;
    a.createdAt = batch.startedAt;
    a.updatedAt = batch.startedAt;
    a.actions = {ActivityActionItem{QStringLiteral("dismiss"), std::nullopt, QStringLiteral("xmark"),
                                    ActivityActionItem::Role::dismiss}};
    a.expiration = ActivityExpiration::untilDismissed;
    a.interaction = ActivityInteraction::none;
    a.payload = ActivityPayload(batch);
    a.showsInNotch = true;
    return a;
}

void DownloadActivityController::refresh()
{
    const QList<DownloadList::Item>& items = m_list.items().value();
    if (items.isEmpty()) {
        if (m_manager.activity(batchID))
            m_manager.end(batchID, ActivityState::dismissed);
        m_batchShown = false;
        m_completedIDs.reset();
        return;
    }
    const DownloadInfo batch = foldBatch(items, m_manager.now());
    const std::optional<Activity> live = m_manager.activity(batchID);
    if (!live) {
        Activity a = makeActivity(batch);
        a.updatedAt = m_manager.now();
        m_manager.upsert(a);
        m_manager.activate(batchID, false);
        m_batchShown = true;
        m_completedIDs.reset();
    } else if (live->state == ActivityState::completed) {
        return;
    }
    applyBatch(batch);
    if (!m_list.allDone())
        return;
    const QList<DownloadList::Item>& done = m_list.items().value();
    const qsizetype n = done.size();
    ActivityCompletion completion;
    if (n == 1) {
        completion.title = QStringLiteral("Download complete");
        completion.subtitle = done.first().info.fileName;
        completion.trailingActionID = QStringLiteral("open");
        completion.trailingSymbol = QStringLiteral("arrow.up.forward.app");
    } else {
        completion.title = QString::number(n) + QStringLiteral(" downloads complete");
        QStringList names;
        for (const DownloadList::Item& item : done)
            names << item.info.fileName;
        completion.subtitle = names.join(QStringLiteral(", "));
    }
    QSet<QString> ids;
    for (const DownloadList::Item& item : done)
        ids.insert(item.info.id);
    m_manager.complete(batchID, completion, 5.0);
    m_completedIDs = ids;
}

void DownloadActivityController::applyBatch(const DownloadInfo& batch)
{
    std::optional<Activity> a = m_manager.activity(batchID);
    if (!a)
        return;
    a->title = batch.fileName;
    a->payload = ActivityPayload(batch);
    if (m_list.allDone())
        a->progress = 1.0;
    else if (const auto share = byteShare(batch))
        a->progress = share;
    else
        a->progress = m_list.doneFraction();
    a->updatedAt = m_manager.now();
    m_manager.upsert(*a);
}

std::optional<QString> DownloadActivityController::fileURL(const DownloadList::Item& item) const
{
    const QString name = item.info.fileName;
    if (!name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
        && name != QLatin1String("..")) {
        const QString final = folder() + QLatin1Char('/') + name;
        if (existsUnfollowed(final))
            return final;
    }
    if (!item.info.id.isEmpty() && existsUnfollowed(item.info.id))
        return item.info.id;
    return std::nullopt;
}

void DownloadActivityController::reveal(const QList<std::optional<QString>>& paths)
{
    QStringList present;
    for (const auto& p : paths)
        if (p)
            present << *p;
    if (present.isEmpty())
        m_reveal.openFolder(folder());
    else
        m_reveal.revealAll(present);
}

void DownloadActivityController::revealAll()
{
    QList<std::optional<QString>> paths;
    for (const DownloadList::Item& item : m_list.items().value())
        paths << fileURL(item);
    reveal(paths);
}

void DownloadActivityController::perform(const QString& actionID, const Activity& activity)
{
    const bool completed = activity.state == ActivityState::completed;
    const QList<DownloadList::Item> items = m_list.items().value();
    if (actionID == QLatin1String("click") || actionID == QLatin1String("reveal")) {
        if (items.size() == 1 || completed) {
            revealAll();
            if (completed)
                m_manager.end(activity.id, ActivityState::dismissed);
        } else {
            m_manager.openDetail(activity.id, 0);
        }
    } else if (actionID == QLatin1String("open")) {
        if (items.size() != 1) {
            revealAll();
            return;
        }
        const DownloadList::Item& item = items.first();
        const std::optional<QString> path = fileURL(item);
        // A finish guessed from the newest file may be somebody else's file: show it, never open it.
        if (item.done && path && !item.info.finishGuessed)
            m_opener.open(*path, nullptr);
        else
            reveal({path});
        if (completed)
            m_manager.end(activity.id, ActivityState::dismissed);
    } else if (actionID.startsWith(QLatin1String("reveal:"))) {
        const QString id = actionID.mid(7);
        const auto it = std::find_if(items.begin(), items.end(), [&](const DownloadList::Item& i) { return i.info.id == id; });
        if (it != items.end())
            reveal({fileURL(*it)});
    } else if (actionID.startsWith(QLatin1String("hide:"))) {
        const QString id = actionID.mid(5);
        m_hidden.insert(id);
        m_list.remove(id);
        refresh();
    } else if (actionID == QLatin1String("dismiss")) {
        for (const DownloadList::Item& item : items)
            if (!item.done)
                m_hidden.insert(item.info.id);
        m_list.clear();
    } else {
        return;
    }
    Trace::download(actionID);
}

} // namespace vesk
