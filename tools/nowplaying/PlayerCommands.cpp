/*
 * Runs one blocking command against one player and returns an exit status. Both entry points let
 * targetPlayer pick the player, use property to read what the command depends on, and finish with
 * call. No player, a refused permission, a missing track id and an error reply all end as
 * exitNoPlayer, while an unknown command number ends as exitBadArgument before the bus is used.
 */
#include "tools/nowplaying/PlayerCommands.h"

#include "tools/nowplaying/Mpris.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

namespace nowplaying {

namespace {

QVariant property(QDBusConnection& bus, const QString& busName, const QString& name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(busName, objectPath, propertiesInterface, QStringLiteral("Get"));
    call << playerInterface << name;
    const QDBusReply<QDBusVariant> reply = bus.call(call, QDBus::Block, 5000);
    // A failed or timed-out read gives an invalid QVariant, which callers see as an empty string,
    // false or an empty map.
    return reply.isValid() ? plain(reply.value().variant()) : QVariant();
}

QString targetPlayer(QDBusConnection& bus)
{
    const QStringList names = bus.interface()->registeredServiceNames().value();
    const QString chosen = readChosenPlayer();
    // The file can outlive the player it names, so the name counts only while it is registered on
    // the bus. It then wins even if another player is playing.
    if (!chosen.isEmpty() && names.contains(chosen))
        return chosen;
    QString first;
    for (const QString& name : names) {
        if (!isPlayerName(name))
            continue;
        if (property(bus, name, QStringLiteral("PlaybackStatus")).toString() == QLatin1String("Playing"))
            return name;
        if (first.isEmpty())
            first = name;
    }
    return first;
}

int call(QDBusConnection& bus, const QString& busName, const QString& method, const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(busName, objectPath, playerInterface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = bus.call(message, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ErrorMessage ? exitNoPlayer : 0;
}

} // namespace

int sendCommand(QDBusConnection bus, int command)
{
    const char* method = nullptr;
    const char* permission = nullptr;
    switch (command) {
    case 0:
        method = "Play";
        permission = "CanPlay";
        break;
    case 1:
        method = "Pause";
        permission = "CanPause";
        break;
    case 4:
        method = "Next";
        permission = "CanGoNext";
        break;
    case 5:
        method = "Previous";
        permission = "CanGoPrevious";
        break;
    default:
        return exitBadArgument;
    }
    const QString player = targetPlayer(bus);
    if (player.isEmpty())
        return exitNoPlayer;
    // A permission that can't be read counts as refused.
    if (!property(bus, player, QString::fromLatin1(permission)).toBool())
        return exitNoPlayer;
    return call(bus, player, QString::fromLatin1(method));
}

int seekTo(QDBusConnection bus, qlonglong microseconds)
{
    const QString player = targetPlayer(bus);
    if (player.isEmpty())
        return exitNoPlayer;
    const QVariantMap metadata = property(bus, player, QStringLiteral("Metadata")).toMap();
    const QString track = metadata.value(QStringLiteral("mpris:trackid")).toString();
    if (track.isEmpty())
        return exitNoPlayer;
    bool ok = false;
    const qlonglong length = metadata.value(QStringLiteral("mpris:length")).toLongLong(&ok);
    // With a length of 200000000, a request for 250000000 becomes 200000000 and one for -5 becomes
    // 0. Without a usable length only the lower bound holds.
    qlonglong target = std::max<qlonglong>(0, microseconds);
    if (ok && length > 0)
        target = std::min(target, length);
    // plain turned the track id into a string, so it is wrapped again: SetPosition takes an object
    // path and a 64-bit integer.
    return call(bus, player, QStringLiteral("SetPosition"),
                {QVariant::fromValue(QDBusObjectPath(track)), QVariant::fromValue(target)});
}

} // namespace nowplaying
