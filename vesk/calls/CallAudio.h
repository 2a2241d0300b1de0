#pragma once

#include "vesk/platform/AppAudio.h"
#include "vesk/platform/CallApps.h"

#include <QString>

namespace vesk {

// What the call applications do with audio: whether a call holds the microphone, whether the phone
// rings, and short texts of who records and who plays for the trace. Every question reads the
// sound server's current picture afresh. Main thread.
class CallAudio {
public:
    CallAudio(const AppAudio& audio, const CallApps& apps) : m_audio(audio), m_apps(apps) {}

    QList<AudioProcess> processes() const { return m_audio.processes(); }
    // A call app records; with no process listed at all, anybody recording from the default source.
    bool callAudioOn() const;
    bool ringtoneOn() const;

    // Each: the entries in the server's order joined by ", ", or "none".
    QString describeOutput() const;        // bundle id, or "pid <n>" without one
    QString describeCallAppOutput() const; // call apps' bundle ids
    QString describeInput() const;         // a call app's bundle id, else "other"

    const CallApps& apps() const { return m_apps; }

private:
    const AppAudio& m_audio;
    const CallApps& m_apps;
};

} // namespace vesk
