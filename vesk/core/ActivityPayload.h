#pragma once

#include "vesk/core/SystemEventRecords.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace vesk {

// A call as the island shows it.
struct CallInfo {
    // Where the call is: in progress since a moment, finished after a duration, or ringing.
    class Phase {
    public:
        enum class Case { active, ended, ringing };

        static Phase active(const QDateTime& since) { return Phase(Case::active, since, 0); }
        static Phase ended(double duration) { return Phase(Case::ended, {}, duration); }
        static Phase ringing() { return Phase(Case::ringing, {}, 0); }

        Phase() = default; // ringing

        Case kind() const { return m_case; }
        bool is(Case c) const { return m_case == c; }
        std::optional<QDateTime> since() const { return m_case == Case::active ? std::optional(m_since) : std::nullopt; }
        std::optional<double> duration() const { return m_case == Case::ended ? std::optional(m_duration) : std::nullopt; }

        bool operator==(const Phase&) const = default;

    private:
        Phase(Case c, QDateTime since, double duration) : m_case(c), m_since(std::move(since)), m_duration(duration) {}

        Case m_case = Case::ringing;
        QDateTime m_since;
        double m_duration = 0;
    };

    QString name;                  // the caller as shown
    std::optional<QString> detail; // a second line about the call
    Phase phase;
    bool canAnswer = false;
    bool canDecline = false;
    QStringList options;           // labels of the alert's extra options
    bool canEnd = false;           // the call can be ended from the island

    bool operator==(const CallInfo&) const = default;
};

QString toString(CallInfo::Phase::Case c);

// A notification posted by another application.
struct NotificationInfo {
    std::optional<QString> appName;
    std::optional<QString> bundleID;
    // The key of the icon the notification brought itself ("icon:…"); it is shown in place of its
    // application's icon once it is at hand.
    std::optional<QString> ownIcon;
    QString title;
    QString body;
    QDateTime date;
    bool canReply = false;
    bool fromPhone = false;
    QStringList appActions; // names of the posting application's own actions

    bool operator==(const NotificationInfo&) const = default;
};

// The kind-specific record of an activity: timer, download, music, notification or call.
// Equal when the same case holds equal records.
using ActivityPayload = std::variant<TimerInfo, DownloadInfo, NowPlayingInfo, NotificationInfo, CallInfo>;

} // namespace vesk
