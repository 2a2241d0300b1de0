#pragma once

#include "vesk/platform/AppAudio.h"
#include "vesk/platform/CallApps.h"

#include <QObject>

#include <functional>

namespace vesk {

// Tells the call controller when audio processes come or go, or when a call app starts or stops
// recording or playing; other applications' sound changes wake nobody. Main thread.
class CallAudioMonitor final : public QObject {
    Q_OBJECT
public:
    CallAudioMonitor(AppAudio& audio, const CallApps& apps, QObject* parent = nullptr);

    // Replaces the callback; the first start also runs it once.
    void start(std::function<void()> onChange);

private:
    void refresh();

    AppAudio& m_audio;
    const CallApps& m_apps;
    std::function<void()> m_onChange;
    bool m_started = false;
    QList<AudioProcess> m_last;
};

} // namespace vesk
