#pragma once

#include "core/ActivityTestSupport.h"
#include "support/TestSupport.h"
#include "vesk/calls/CallActivityController.h"
#include "vesk/calls/CallAudio.h"
#include "vesk/island/model/IslandVisibility.h"
#include "vesk/platform/sim/SimAppAudio.h"
#include "vesk/platform/sim/SimCallApps.h"

#include <QStringList>

namespace vesk::test {

// A call controller on the manual scheduler, with the microphone and ringtone set by hand.
struct CallRig : ActivityRig {
    SimAppAudio audio;
    SimCallApps apps;
    CallAudio callAudio{audio, apps};
    IslandVisibility visibility;
    CallActivityController controller{manager, scheduler, callAudio, visibility};
    quint64 started = traceMark();
    bool mic = false;
    bool tone = false;
    QList<bool> ringing; // what onRinging was told, in order

    CallRig()
    {
        controller.callAudioOn = [this] { return mic; };
        controller.ringtoneOn = [this] { return tone; };
        controller.onRinging = [this](bool on) { ringing.append(on); };
    }

    // The "call" lines written since the rig was made.
    QStringList traces() const { return traceLinesSince(started, QStringLiteral("call")); }
    bool traced(const QString& line) const { return traces().contains(line); }

    // A readable alert; each reading gets fresh elements, as the reader's reads do.
    static CallBanner alert(const QString& name, std::optional<QString> detail = std::nullopt, bool buttons = true)
    {
        static std::uint64_t next = 1000;
        CallBanner b;
        b.name = name;
        b.detail = std::move(detail);
        if (buttons) {
            b.answer = AXElement(next++);
            b.decline = AXElement(next++);
        }
        return b;
    }
    static CallBanner inCall(bool withEnd = true)
    {
        CallBanner b = alert(QStringLiteral("Anna"), std::nullopt, false);
        if (withEnd)
            b.end = AXElement(7);
        return b;
    }

    std::optional<CallInfo> shown() const
    {
        const auto a = manager.activity(QStringLiteral("call"));
        if (!a || !a->payload)
            return std::nullopt;
        return std::get<CallInfo>(*a->payload);
    }
    QList<Activity> missedCalls() const
    {
        QList<Activity> found;
        for (const Activity& a : manager.activities().value())
            if (a.id.startsWith(QLatin1String("call-missed-")))
                found << a;
        return found;
    }
};

} // namespace vesk::test
