#include "vesk/music/MusicTrace.h"

#include "vesk/core/TextSafety.h"
#include "vesk/core/Trace.h"
#include "vesk/music/MusicProvider.h"

namespace vesk::Trace {

QString musicSourceText(const MusicProvider* active)
{
    if (!active)
        return QStringLiteral("none");
    const std::optional<QString> bundleID = active->sourceBundleID();
    // The bundle id comes from another program's report.
    return active->typeName() + QLatin1Char(' ') + (bundleID ? traceSafe(*bundleID, 200) : QStringLiteral("-"));
}

void musicSourceChanged(const MusicProvider* active)
{
    write(QStringLiteral("music source → ") + musicSourceText(active));
}

void nowPlayingStreamStarted()
{
    write(QStringLiteral("now playing (system): stream started"));
}

void nowPlayingStreamFailed()
{
    write(QStringLiteral("now playing (system): could not start"));
}

void nowPlayingStreamEnded(qint32 status)
{
    write(QStringLiteral("now playing (system): stream ended (") + QString::number(status) + QLatin1Char(')'));
}

void musicAction(const QString& actionID, const QString& sourceName)
{
    QString action = actionID;
    if (actionID.startsWith(QLatin1String("playQueue:")))
        action = QStringLiteral("playQueue");
    else if (actionID.startsWith(QLatin1String("seek:")))
        action = QStringLiteral("seek");
    write(QStringLiteral("music action: ") + traceSafe(action, 200) + QStringLiteral(" via ") + traceSafe(sourceName, 200));
}

void musicShowed(bool song)
{
    write(QStringLiteral("music: showed ") + (song ? QStringLiteral("the song") : QStringLiteral("the app")));
}

void musicPlucked()
{
    write(QStringLiteral("music plucked out of the notch"));
}

void floatingPlayerDocking()
{
    write(QStringLiteral("floating player docking"));
}

void floatingPlayerPlaced(QPointF origin)
{
    write(QStringLiteral("floating player placed at ") + wholeNumberText(origin.x()) + QLatin1Char(',')
          + wholeNumberText(origin.y()));
}

void floatingPlayerFullSize()
{
    write(QStringLiteral("floating player at full size"));
}

void floatingPlayerSwipe(double width)
{
    write(QStringLiteral("swipe ") + (width < 0 ? QStringLiteral("right-to-left") : QStringLiteral("left-to-right"))
          + QStringLiteral(" on the floating player"));
}

void musicAutomation(const QString& player, AutomationStatus status)
{
    write(QStringLiteral("music ") + player + QStringLiteral(" automation: ") + toString(status));
}

void musicArtworkSkipped(const QString& player, AutomationStatus status)
{
    write(QStringLiteral("music ") + player + QStringLiteral(" artwork skipped: automation ") + toString(status));
}

void musicCommandFailed(const QString& player, const QString& command, const AppleEvents::ScriptError& error)
{
    write(QStringLiteral("music ") + player + QLatin1Char(' ') + traceSafe(command, 200) + QStringLiteral(" failed: ")
          + traceSafe(toString(error), 300));
}

void musicArtworkEmpty(const QString& player, const QString& answer)
{
    write(QStringLiteral("music ") + player + QStringLiteral(" artwork empty (")
          + (answer.startsWith(QLatin1String("http")) ? QStringLiteral("url fetch failed") : QStringLiteral("no data"))
          + QLatin1Char(')'));
}

QString artworkFailureText(const AppleEvents::ScriptError& error)
{
    return (QStringLiteral("failure(vesk.AppleEvents.ScriptError.") + toString(error) + QLatin1Char(')')).left(40);
}

void musicArtworkNotReady(const QString& player, bool lastTry, const AppleEvents::ScriptError& error)
{
    write(QStringLiteral("music ") + player + QStringLiteral(" artwork not ready")
          + (lastTry ? QStringLiteral(", giving up") : QStringLiteral(", retrying")) + QStringLiteral(" (")
          + traceSafe(artworkFailureText(error), 40) + QLatin1Char(')'));
}

void webMedia(const QString& browser, const QString& status)
{
    write(QStringLiteral("web media ") + browser + QStringLiteral(": ") + status);
}

void webMediaScan(const QString& browser, const QString& scan)
{
    write(QStringLiteral("web media ") + browser + QStringLiteral(" scan: ") + traceSafe(scan, 300));
}

void pictureInPicture(const QString& browser, const QString& answer)
{
    write(QStringLiteral("pip ") + browser + QStringLiteral(": ") + traceSafe(answer, 200));
}

} // namespace vesk::Trace
