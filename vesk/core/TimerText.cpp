/*
 * Turns a length in seconds into either a clock reading or rounded words. Each text is built from
 * whole seconds fixed at the start, and the unit is chosen from that result, so 3599.6 already
 * reads as an hour in both forms.
 */
#include "vesk/core/TimerText.h"

#include <cmath>

namespace vesk {

namespace {

QString twoDigits(qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

} // namespace

QString formatTimerClock(double seconds)
{
    // Rounding up keeps a running countdown off 0:00 until nothing is left: 0.2 gives "0:01" and
    // 59.2 gives "1:00".
    const qint64 s = qint64(std::ceil(seconds));
    if (s >= 3600)
        return QString::number(s / 3600) + QLatin1Char(':') + twoDigits((s / 60) % 60) + QLatin1Char(':') + twoDigits(s % 60);
    const qint64 t = std::max<qint64>(s, 0);
    return QString::number(t / 60) + QLatin1Char(':') + twoDigits(t % 60);
}

QString timerDurationWords(double seconds)
{
    const qint64 s = qint64(std::round(seconds));
    if (s < 60)
        return QString::number(s) + QStringLiteral(" sec");
    if (s < 3600)
        return QString::number(s / 60) + QStringLiteral(" min");
    const qint64 h = s / 3600;
    const qint64 rest = s % 3600;
    // 3630 leaves a rest of 30 and reads "1 h"; 5400 leaves 1800 and reads "1 h 30 min".
    if (rest >= 60)
        return QString::number(h) + QStringLiteral(" h ") + QString::number(rest / 60) + QStringLiteral(" min");
    return QString::number(h) + QStringLiteral(" h");
}

QString timerCompletionSubtitle(const std::optional<QString>& label, double duration)
{
    if (!label || label->isEmpty())
        return timerDurationWords(duration);
    return *label + QStringLiteral(" · ") + timerDurationWords(duration);
}

} // namespace vesk
