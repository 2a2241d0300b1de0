/*
 * Answers questions about calls from the list of audio processes, by matching each entry's
 * direction of sound and bundle id against CallApps. Nothing is kept between calls, so two
 * questions in a row may see different lists. The describing methods build text for the trace, and
 * bundle ids pass through idText on the way.
 */
#include "vesk/calls/CallAudio.h"

#include "vesk/core/TextSafety.h"

#include <QStringList>

namespace vesk {

namespace {

// Client properties are the other application's own words: keep them short and printable.
QString idText(const QString& bundleID) { return traceSafe(bundleID, 120); }

QString joined(const QStringList& parts)
{
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
}

} // namespace

bool CallAudio::callAudioOn() const
{
    const QList<AudioProcess> list = processes();
    // An empty list can't tell who records, so the default source decides. With a list, a
    // recording by some other application doesn't count.
    if (list.isEmpty())
        return m_audio.defaultInputRunning();
    for (const AudioProcess& p : list)
        if (p.input && m_apps.isCallApp(p.bundleID))
            return true;
    return false;
}

bool CallAudio::ringtoneOn() const
{
    for (const AudioProcess& p : processes())
        if (p.output && m_apps.isRingtoneApp(p.bundleID))
            return true;
    return false;
}

QString CallAudio::describeOutput() const
{
    QStringList parts;
    for (const AudioProcess& p : processes())
        if (p.output)
            parts << (p.bundleID.isEmpty() ? QStringLiteral("pid ") + QString::number(p.pid) : idText(p.bundleID));
    return joined(parts);
}

QString CallAudio::describeCallAppOutput() const
{
    QStringList parts;
    for (const AudioProcess& p : processes())
        if (p.output && m_apps.isCallApp(p.bundleID))
            parts << idText(p.bundleID);
    return joined(parts);
}

// Recorders that aren't call apps appear as "other", once for each.
QString CallAudio::describeInput() const
{
    QStringList parts;
    for (const AudioProcess& p : processes())
        if (p.input)
            parts << (m_apps.isCallApp(p.bundleID) ? idText(p.bundleID) : QStringLiteral("other"));
    return joined(parts);
}

} // namespace vesk
