#pragma once

#include "vesk/core/Clock.h"
#include "vesk/platform/CallApps.h"

#include <QSet>

#include <functional>
#include <optional>

namespace vesk {

// The known call applications, and every application that posted a call notification during this
// run: a softphone is a call app by what it posts, by its name and by its desktop id. Its sound
// counts as a ringtone only while its call is on show, or shortly after it posted one: a softphone
// playing a message tone an hour after its last call does not ring. Main thread.
class PostedCallApps final : public CallApps {
public:
    // How long after its latest call notification an application's sound still counts as its
    // ringtone: as long as a ringing call may go on without its alert being read.
    static constexpr double ringtoneWindow = 10.0;

    explicit PostedCallApps(Clock clock = systemClock());

    bool isCallAppName(const QString& name) const override;
    bool isCallApp(const QString& bundleID) const override;
    // The sound of the application whose call notification came last, while a call alert or
    // banner is on show or within `ringtoneWindow` of that notification.
    bool isRingtoneApp(const QString& bundleID) const override;

    // An application posted a call notification; an empty name or id adds nothing for it.
    void add(const QString& name, const QString& desktopID);
    // Whether a call alert or in-call banner is on show now; unset: never.
    void setCallShown(std::function<bool()> shown) { m_callShown = std::move(shown); }

private:
    struct Post {
        QString desktopID;
        QDateTime at;
    };

    Clock m_clock;
    std::function<bool()> m_callShown;
    QSet<QString> m_names;
    QSet<QString> m_ids;
    std::optional<Post> m_latest;
};

} // namespace vesk
