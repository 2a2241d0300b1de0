#pragma once

#include "vesk/core/ActivityController.h"
#include "vesk/core/SystemEvent.h"
#include "vesk/system/downloads/DownloadList.h"

#include <QSet>
#include <QString>

#include <optional>

namespace vesk {

class ActivityManager;
class FileOpener;
class FileReveal;

// Folds every reported download into the one batch activity "downloads", remembers downloads the
// user put away, and answers the batch's actions (reveal, open, detail).
class DownloadActivityController final : public ActivityController {
public:
    // `folder` empty: the user's download folder, read when a file is looked for.
    DownloadActivityController(ActivityManager& manager, DownloadList& list, FileOpener& opener, FileReveal& reveal,
                               QString folder = {});
    ~DownloadActivityController() override;

    // Every system event; only the three download cases change anything.
    void handle(const SystemEvent& event);
    void perform(const QString& actionID, const Activity& activity) override;

    const QSet<QString>& hidden() const { return m_hidden; }
    bool batchShown() const { return m_batchShown; }

    // The batch as one download: "downloads", the summed sizes, the earliest start.
    static DownloadInfo foldBatch(const QList<DownloadList::Item>& items, const QDateTime& now);
    static Activity makeActivity(const DownloadInfo& batch);

private:
    void dropVanishedBatch();
    void beginBatchIfNeeded();
    void refresh();
    void applyBatch(const DownloadInfo& batch);
    std::optional<QString> fileURL(const DownloadList::Item& item) const;
    void reveal(const QList<std::optional<QString>>& paths);
    void revealAll();
    QString folder() const;

    ActivityManager& m_manager;
    DownloadList& m_list;
    FileOpener& m_opener;
    FileReveal& m_reveal;
    QString m_folder;
    QSet<QString> m_hidden;
    bool m_batchShown = false;
    // The downloads of the batch when it completed; later arrivals form the next batch.
    std::optional<QSet<QString>> m_completedIDs;
};

} // namespace vesk
