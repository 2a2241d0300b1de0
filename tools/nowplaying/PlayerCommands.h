#pragma once

#include <QDBusConnection>
#include <QString>

namespace nowplaying {

// One-shot commands to the player the stream follows (else the one playing, else the first).
// "send": 0 play, 1 pause, 4 next, 5 previous, each only when the player allows it.
int sendCommand(QDBusConnection bus, int command);
// Moves to `microseconds`, clamped to the track's length.
int seekTo(QDBusConnection bus, qlonglong microseconds);

} // namespace nowplaying
