#pragma once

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
// "swipe right-to-left on the floating player" for a negative swipe width, else "left-to-right".
void floatingPlayerSwipe(double width);

// The text after the arrow of musicSourceChanged.
QString musicSourceText(const MusicProvider* active);

} // namespace vesk::Trace
