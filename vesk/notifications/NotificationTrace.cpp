#include "vesk/notifications/NotificationTrace.h"

#include "vesk/core/TextSafety.h"
#include "vesk/core/Trace.h"

namespace vesk::Trace {

namespace {
QString flag(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
}

void bannerObserverChanged(const QString& notification, qint32 result)
{
    write(QStringLiteral("banner observer: ") + notification + QStringLiteral(" → ") + QString::number(result));
}

void bannerObserverFired(int hits)
{
    if (hits >= 1 && hits <= 3)
        write(QStringLiteral("banner observer fired (") + QString::number(hits) + QStringLiteral(")"));
}

void bannerLookTiming(qint64 milliseconds)
{
    write(QStringLiteral("banner look took ") + QString::number(milliseconds) + QStringLiteral(" ms (off the main thread)"));
}

void bannerWindowHidden(const QString& reason, const QString& detail, double x)
{
    write(QStringLiteral("banner window was on screen (x ") + wholeNumberText(x) + QStringLiteral(") → hidden on ")
          + reason + QStringLiteral(", ") + detail);
}

void callAlertParked()
{
    write(QStringLiteral("call: alert kept out of sight at the edge, to be read"));
}

void callAlertSpottedByWatch()
{
    write(QStringLiteral("call alert spotted by the watch"));
}

void callAlertControls(const QString& text)
{
    write(QStringLiteral("call alert controls: ") + traceSafe(text, 600));
}

void callBannerState(const std::optional<CallBanner>& banner)
{
    if (!banner) {
        write(QStringLiteral("call banner: gone"));
        return;
    }
    write(QStringLiteral("call banner: ringing (answer ") + flag(banner->answer.has_value()) + QStringLiteral(", decline ")
          + flag(banner->decline.has_value()) + QStringLiteral(", ") + QString::number(banner->options.size())
          + QStringLiteral(" options)"));
}

void musicAppBannerClosed(const std::function<QString()>& closeSongBanner)
{
    log(closeSongBanner);
}

void storeWriteFailed(const QString& fileName)
{
    write(QStringLiteral("store: couldn't write ") + traceSafe(fileName));
}

void newNotificationBanners(qsizetype count)
{
    log([count] { return QStringLiteral("notification banners: ") + QString::number(count) + QStringLiteral(" new"); });
}

void callAlertDescription(const QStringList& parts, bool generic)
{
    log([&] {
        QStringList lengths;
        for (const QString& p : parts)
            lengths << QStringLiteral("\"") + QString::number(p.size()) + QStringLiteral("ch\"");
        QString line = QStringLiteral("call alert description: ") + QString::number(parts.size()) + QStringLiteral(" parts [")
            + lengths.join(QStringLiteral(", ")) + QStringLiteral("], ")
            + (generic ? QStringLiteral("generic") : QStringLiteral("a caller"));
        const QString first = parts.value(0);
        if (std::any_of(first.cbegin(), first.cend(), [](QChar c) { return c.isDigit(); }))
            line += QStringLiteral(" (digits)");
        return line;
    });
}

} // namespace vesk::Trace
