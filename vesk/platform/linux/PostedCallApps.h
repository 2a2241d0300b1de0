#pragma once

#include "vesk/platform/CallApps.h"

#include <QSet>

namespace vesk {

// The known call applications, and every application that posted a call notification during this
// run: a softphone is a call app by what it posts, by its name and by its desktop id. Main thread.
class PostedCallApps final : public CallApps {
public:
    bool isCallAppName(const QString& name) const override;
    bool isCallApp(const QString& bundleID) const override;
    // A softphone's own sound while no call is shown is its ringtone.
    bool isRingtoneApp(const QString& bundleID) const override;

    // An application posted a call notification; an empty name or id adds nothing for it.
    void add(const QString& name, const QString& desktopID);

private:
    QSet<QString> m_names;
    QSet<QString> m_ids;
};

} // namespace vesk
