#pragma once

#include <QDBusConnection>

namespace vesk {

// libdbus stops reading a connection while the messages it has handed out weigh 63 MiB together,
// and starts again from whichever thread lets go of the last of them. Qt reads on its own bus thread
// and serves calls on the main thread, where a message is let go; a socket notifier cannot be
// switched on from another thread, so after one call that large the connection never reads again.
// This lifts that limit on `bus`: it keeps reading, and the server bounds what one call may weigh
// where it serves it. Nothing happens on a connection that is not connected.
void liftBusReadLimit(const QDBusConnection& bus);

} // namespace vesk
