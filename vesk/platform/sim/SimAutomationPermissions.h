#pragma once

#include "vesk/platform/AutomationPermissions.h"

#include <QHash>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace vesk {

// Automation answers set by a test. Queries can be made to hang until released, like a system
// query stuck behind a consent prompt that nobody answers.
class SimAutomationPermissions final : public AutomationPermissions {
public:
    struct Query {
        QString bundleID;
        bool ask = false;
        bool operator==(const Query&) const = default;
    };

    ~SimAutomationPermissions() override; // releases hung queries first

    AutomationStatus determine(const QString& bundleID, bool ask) override;
    QString unavailableReason() const override;

    // The answer for `bundleID` (every other identifier answers `fallback`, notDetermined at first).
    void setAnswer(const QString& bundleID, AutomationStatus status);
    void setFallback(AutomationStatus status);
    void setUnavailableReason(const QString& reason);

    // While hanging, queries block; turning it off lets every blocked query answer.
    void setHanging(bool hanging);
    int blockedCount() const;

    // Every query received so far, in order of arrival.
    std::vector<Query> queries() const;
    // Waits until at least `count` queries have arrived; false after `timeoutMs`.
    bool waitForQueries(std::size_t count, int timeoutMs) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    QHash<QString, AutomationStatus> m_answers;
    AutomationStatus m_fallback = AutomationStatus::notDetermined;
    QString m_unavailableReason;
    bool m_hanging = false;
    int m_blocked = 0;
    std::vector<Query> m_queries;
};

} // namespace vesk
