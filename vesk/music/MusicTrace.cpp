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

void floatingPlayerSwipe(double width)
{
    write(QStringLiteral("swipe ") + (width < 0 ? QStringLiteral("right-to-left") : QStringLiteral("left-to-right"))
          + QStringLiteral(" on the floating player"));
}

} // namespace vesk::Trace
