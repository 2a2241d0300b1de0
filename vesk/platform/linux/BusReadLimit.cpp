#include "vesk/platform/linux/BusReadLimit.h"

#include <dbus/dbus.h>

#include <limits>

namespace vesk {

void liftBusReadLimit(const QDBusConnection& bus)
{
    auto* connection = static_cast<DBusConnection*>(bus.internalPointer());
    if (!connection || !bus.isConnected())
        return;
    // Neither the bytes nor the file descriptors of messages in hand ever reach these.
    dbus_connection_set_max_received_size(connection, std::numeric_limits<long>::max());
    dbus_connection_set_max_received_unix_fds(connection, std::numeric_limits<long>::max());
}

} // namespace vesk
