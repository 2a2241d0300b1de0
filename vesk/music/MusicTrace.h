#pragma once

#include "vesk/core/AppleEvents.h"
#include "vesk/platform/AutomationPermissions.h"

#include <QPointF>
#include <QString>

#include <optional>

namespace vesk {
class MusicProvider;
}

// Named trace events of the music sources.
namespace vesk::Trace {

// "music source → <type> <bundle id or ->", or "music source → none".
void musicSourceChanged(const MusicProvider* active);
void nowPlayingStreamStarted();
void nowPlayingStreamFailed();
void nowPlayingStreamEnded(qint32 status);
// "music action: <action> via <source name>"; queue and seek actions without their argument.
void musicAction(const QString& actionID, const QString& sourceName);
// "music: showed the song" or "music: showed the app".
void musicShowed(bool song);
// "music plucked out of the notch".
void musicPlucked();
// "floating player docking".
void floatingPlayerDocking();
// "floating player placed at <x>,<y>": where the window was let go (its frame's origin, y up).
void floatingPlayerPlaced(QPointF origin);
// "floating player at full size": its card has grown in.
void floatingPlayerFullSize();
// "swipe right-to-left on the floating player" for a negative swipe width, else "left-to-right".
void floatingPlayerSwipe(double width);

// The scriptable players: "music <player> …".
void musicAutomation(const QString& player, AutomationStatus status);
void musicArtworkSkipped(const QString& player, AutomationStatus status);
void musicCommandFailed(const QString& player, const QString& command, const AppleEvents::ScriptError& error);
// "url fetch failed" when the answer begins with "http", else "no data".
void musicArtworkEmpty(const QString& player, const QString& answer);
// The failed run as "failure(vesk.AppleEvents.ScriptError.<case>…)", cut to 40 characters.
void musicArtworkNotReady(const QString& player, bool lastTry, const AppleEvents::ScriptError& error);
QString artworkFailureText(const AppleEvents::ScriptError& error);

// The browser sources: "web media <browser>: <status>", "web media <browser> scan: <summary>",
// "pip <browser>: <answer>".
void webMedia(const QString& browser, const QString& status);
void webMediaScan(const QString& browser, const QString& scan);
void pictureInPicture(const QString& browser, const QString& answer);

// The text after the arrow of musicSourceChanged.
QString musicSourceText(const MusicProvider* active);

} // namespace vesk::Trace
