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

// The text after the arrow of musicSourceChanged.
QString musicSourceText(const MusicProvider* active);

} // namespace vesk::Trace
