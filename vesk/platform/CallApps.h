#pragma once

#include <QString>

namespace vesk {

// The applications that place calls: by the name they show and by their bundle (desktop) id.
class CallApps {
public:
    virtual ~CallApps() = default;

    // The application called `name` shows call alerts and missed-call notices.
    virtual bool isCallAppName(const QString& name) const = 0;
    // A process of this application using the microphone means a call is on.
    virtual bool isCallApp(const QString& bundleID) const = 0;
    // A process of this application playing sound means the phone rings.
    virtual bool isRingtoneApp(const QString& bundleID) const = 0;

    // The applications every system knows: "FaceTime" and "Phone"; the conferencing, telephony,
    // FaceTime and phone ids; the phone's ringtone.
    static bool isKnownCallAppName(const QString& name);
    static bool isKnownCallApp(const QString& bundleID);
    static bool isKnownRingtoneApp(const QString& bundleID);
};

} // namespace vesk
