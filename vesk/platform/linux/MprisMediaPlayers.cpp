/*
 * Keeps a map from bus name to application id and sends playback commands through it. readIdentity
 * fills the map, both for players already on the bus at the start and for names that gain an owner
 * later. A name enters only once its DesktopEntry has been read, so a player without one is
 * neither present nor reachable. send looks up the bus name and passes the command to call, which
 * turns the reply into an Outcome. The bus calls are asynchronous and share one time-out.
 */
#include "vesk/platform/linux/MprisMediaPlayers.h"

#include "vesk/platform/AppIdentifiers.h"
#include "vesk/platform/linux/DBusProperties.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>

namespace vesk {

namespace {

const QString busPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

} // namespace

MprisMediaPlayers::MprisMediaPlayers(QDBusConnection bus, QObject* parent) : MediaPlayers(parent), m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return;
    // Subscribed before the names are listed, so a player that starts in between is not missed.
    // One seen both ways is read twice, and the second insert replaces the same entry.
    m_bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                  SLOT(nameOwnerChanged(QString, QString, QString)));
    const QDBusMessage list = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                             QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(list, callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QStringList> reply = *w;
        if (reply.isError())
            return;
        for (const QString& name : reply.value())
            if (name.startsWith(busPrefix))
                readIdentity(name);
    });
}

void MprisMediaPlayers::nameOwnerChanged(const QString& name, const QString&, const QString& newOwner)
{
    if (!name.startsWith(busPrefix))
        return;
    // The old id goes first, because a new owner of the name may be a different application. An
    // empty new owner means the name has left the bus, so there is nothing to read.
    m_appIDs.remove(name);
    if (!newOwner.isEmpty())
        readIdentity(name);
}

void MprisMediaPlayers::readIdentity(const QString& busName)
{
    QDBusMessage get = QDBusMessage::createMethodCall(busName, objectPath, dbusPropertiesInterface(), QStringLiteral("Get"));
    get << rootInterface << QStringLiteral("DesktopEntry");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get, callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, busName](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        if (reply.isError())
            return;
        const QString entry = reply.value().variant().toString();
        if (entry.isEmpty())
            return;
        const QString appID = appIdentifierForDesktopEntry(entry);
        m_appIDs.insert(busName, appID);
        emit playerAppeared(appID);
    });
}

bool MprisMediaPlayers::isPresent(const QString& appID) const
{
    return std::find(m_appIDs.cbegin(), m_appIDs.cend(), appID) != m_appIDs.cend();
}

void MprisMediaPlayers::send(const QString& appID, Command command, const std::optional<QUrl>& uri,
                             std::function<void(Outcome)> done)
{
    // Reverse lookup by value: if several bus names share the id, one of them is taken, in no
    // defined order. An empty result means no known player has it.
    const QString busName = m_appIDs.key(appID);
    if (busName.isEmpty()) {
        // Queued, so that `done` does not run before send has returned, just as with a real reply.
        QMetaObject::invokeMethod(this, [done = std::move(done)] { if (done) done(Outcome::gone); }, Qt::QueuedConnection);
        return;
    }
    if (command == Command::play && uri) {
        // A player opens only the schemes it lists; one that takes OpenUri for others does nothing.
        QDBusMessage get = QDBusMessage::createMethodCall(busName, objectPath, dbusPropertiesInterface(), QStringLiteral("Get"));
        get << rootInterface << QStringLiteral("SupportedUriSchemes");
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get, callTimeoutMs), this);
        // The address is copied because `uri` is only a reference and may be gone when the reply
        // comes. The lambda is mutable so that `done` can be moved on to call.
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, busName, address = *uri, done = std::move(done)](QDBusPendingCallWatcher* w) mutable {
                    w->deleteLater();
                    const QDBusPendingReply<QDBusVariant> reply = *w;
                    // A failed read gives an empty list, which ends in the branch below. A player
                    // listing only "file" and "http" likewise refuses an https address.
                    const QStringList schemes = reply.isError() ? QStringList() : reply.value().variant().toStringList();
                    if (!schemes.contains(address.scheme(), Qt::CaseInsensitive)) {
                        if (done)
                            done(reply.isError() && !m_appIDs.contains(busName) ? Outcome::gone : Outcome::refused);
                        return;
                    }
                    call(busName, QStringLiteral("OpenUri"), {address.toString(QUrl::FullyEncoded)}, std::move(done));
                });
        return;
    }
    // What is neither next nor previous becomes Play, which resumes without an address. An address
    // given with next or previous is ignored.
    call(busName, command == Command::next ? QStringLiteral("Next") : command == Command::previous ? QStringLiteral("Previous") : QStringLiteral("Play"),
         {}, std::move(done));
}

void MprisMediaPlayers::call(const QString& busName, const QString& method, const QVariantList& arguments,
                             std::function<void(Outcome)> done)
{
    QDBusMessage message = QDBusMessage::createMethodCall(busName, objectPath, playerInterface, method);
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, busName, done = std::move(done)](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingCall& reply = *w;
        // Sent means only that the player replied without an error. After an error the map
        // decides: a name removed by nameOwnerChanged meanwhile gives gone, while a player still
        // listed, even one that timed out, gives refused.
        Outcome outcome = Outcome::sent;
        if (reply.isError())
            outcome = m_appIDs.contains(busName) ? Outcome::refused : Outcome::gone;
        if (done)
            done(outcome);
    });
}

} // namespace vesk
