/*
 * Gives access to the battery readings of an event and turns events into text. description() asks
 * the payload accessors in turn; the variant holds one alternative at a time, so at most one
 * answers, and its fields fill the parentheses. The name before them comes from the stored case,
 * which is what tells apart the timer cases, or the download cases, that share a payload type.
 */
#include "vesk/core/SystemEvent.h"

namespace vesk {

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Six significant digits: 0.5 gives "0.5", 1234567 gives "1.23457e+06".
QString numberText(double value)
{
    return QString::number(value, 'g', 6);
}

// The label is the user's own text, so it must stay out of this line.
QString timerText(const TimerInfo& t)
{
    return QStringLiteral("id: ") + t.id.toString(QUuid::WithoutBraces) + QStringLiteral(", duration: ")
           + numberText(t.duration) + QStringLiteral(", paused: ") + boolText(t.isPaused());
}

QString downloadText(const DownloadInfo& d)
{
    QString text = QStringLiteral("received: ") + QString::number(d.bytesReceived);
    // Without a known total the text ends after the received bytes.
    if (d.bytesExpected)
        text += QStringLiteral(", expected: ") + QString::number(*d.bytesExpected);
    return text;
}

} // namespace

// Both readings sit in one BatteryChange, so they are unpacked here. The pointer leads into the
// event and must not outlive it.
const BatteryInfo* SystemEvent::battery() const
{
    const auto* change = std::get_if<BatteryChange>(&m_payload);
    return change ? &change->info : nullptr;
}

const BatteryInfo* SystemEvent::previousBattery() const
{
    const auto* change = std::get_if<BatteryChange>(&m_payload);
    return (change && change->previous) ? &*change->previous : nullptr;
}

QString toString(SystemEvent::Case c)
{
    using C = SystemEvent::Case;
    // No default label, so a compiler can warn when a new case is missing here.
    switch (c) {
    case C::screenshotCaptured: return QStringLiteral("screenshotCaptured");
    case C::volumeChanged: return QStringLiteral("volumeChanged");
    case C::batteryChanged: return QStringLiteral("batteryChanged");
    case C::timerStarted: return QStringLiteral("timerStarted");
    case C::timerUpdated: return QStringLiteral("timerUpdated");
    case C::timerCompleted: return QStringLiteral("timerCompleted");
    case C::timerCancelled: return QStringLiteral("timerCancelled");
    case C::downloadProgress: return QStringLiteral("downloadProgress");
    case C::downloadFinished: return QStringLiteral("downloadFinished");
    case C::downloadCancelled: return QStringLiteral("downloadCancelled");
    case C::capabilityChanged: return QStringLiteral("capabilityChanged");
    }
    return {};
}

QString description(const SystemEvent& event)
{
    QString payload;
    if (const auto* s = event.screenshot()) {
        payload = QStringLiteral("date: ") + s->date.toUTC().toString(Qt::ISODate);
    } else if (const auto* v = event.volume()) {
        // The device appears by id, since its name is free text.
        payload = QStringLiteral("level: ") + numberText(double(v->level)) + QStringLiteral(", muted: ")
                  + boolText(v->muted) + QStringLiteral(", device: ") + QString::number(v->device.id);
    } else if (const auto* b = event.battery()) {
        payload = QStringLiteral("percentage: ") + QString::number(b->percentage) + QStringLiteral(", charging: ")
                  + boolText(b->isCharging) + QStringLiteral(", source: ") + toString(b->source);
        // A drop from 21 to 20 on battery power gives "percentage: 20, charging: false, source:
        // battery, previous: 21".
        if (const auto* p = event.previousBattery())
            payload += QStringLiteral(", previous: ") + QString::number(p->percentage);
    } else if (const auto* t = event.timer()) {
        payload = timerText(*t);
    } else if (const auto* d = event.download()) {
        payload = downloadText(*d);
    } else if (const auto* c = event.capabilityState()) {
        payload = toString(c->capability) + QStringLiteral(", status: ") + toString(c->status)
                  + QStringLiteral(", path: ") + toString(c->path);
    }
    return toString(event.kind()) + QLatin1Char('(') + payload + QLatin1Char(')');
}

} // namespace vesk
