/*
 * Filters the audio server's change signals down to those that matter for calls. refresh compares
 * the new process list with m_last position by position, so a changed order counts as a change
 * too.
 */
#include "vesk/calls/CallAudioMonitor.h"

namespace vesk {

CallAudioMonitor::CallAudioMonitor(AppAudio& audio, const CallApps& apps, QObject* parent)
    : QObject(parent), m_audio(audio), m_apps(apps)
{
}

void CallAudioMonitor::start(std::function<void()> onChange)
{
    m_onChange = std::move(onChange);
    if (m_started)
        return;
    m_started = true;
    connect(&m_audio, &AppAudio::changed, this, &CallAudioMonitor::refresh);
    m_last = m_audio.processes();
    if (m_onChange)
        m_onChange();
}

void CallAudioMonitor::refresh()
{
    const QList<AudioProcess> now = m_audio.processes();
    bool relevant = now.size() != m_last.size();
    // Runs only on lists of equal size, which keeps m_last[i] in range.
    for (qsizetype i = 0; !relevant && i < now.size(); ++i) {
        const AudioProcess& a = now[i];
        const AudioProcess& b = m_last[i];
        if (a.pid != b.pid || a.bundleID != b.bundleID)
            relevant = true; // the list itself changed
        else if ((a.input != b.input || a.output != b.output)
                 && (m_apps.isCallApp(a.bundleID) || m_apps.isRingtoneApp(a.bundleID)))
            relevant = true;
    }
    // Stored even when nobody is told, so the next comparison starts from the newest list.
    m_last = now;
    if (relevant && m_onChange)
        m_onChange();
}

} // namespace vesk
