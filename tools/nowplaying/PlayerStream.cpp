/*
 * Keeps a record for each player on the bus and prints the state of one of them as JSON lines.
 * start subscribes to the signals and lists the players already running; readAll then fetches
 * their properties, and later signals update the records through the apply functions. Those
 * changes lead to scheduleEmit, which gathers them behind one timer until emitNow picks a player,
 * compares its payload with m_last and writes the difference. D-Bus replies and downloads arrive
 * later, so their handlers look the player up again by bus name instead of holding a reference.
 */
#include "tools/nowplaying/PlayerStream.h"

#include "tools/nowplaying/Mpris.h"
#include "vesk/core/CappedText.h"
#include "vesk/platform/AppIdentifiers.h"
#include "vesk/platform/OutsideFile.h"

#include <QBuffer>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QImageReader>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

#include <cstdio>

namespace nowplaying {

namespace {

// Bytes that read as a picture of sane size.
bool isImage(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The limit is on the decoded size at four bytes a pixel, checked before decoding: 8192 by
    // 8192 comes to exactly 256 MiB and passes this test. A format that reports no size is
    // refused.
    if (!reader.canRead() || !size.isValid() || qint64(size.width()) * size.height() * 4 > 256ll * 1024 * 1024)
        return false;
    // The header alone proves little, so the picture is decoded once and the result thrown away.
    return !reader.read().isNull();
}

// Artists may come as a string list, a list of variants or a single string; "A" and "B" in either
// kind of list give "A, B".
QString joinedText(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QStringList>())
        return value.toStringList().join(QStringLiteral(", "));
    if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        QStringList parts;
        for (const QVariant& v : value.toList())
            parts << v.toString();
        return parts.join(QStringLiteral(", "));
    }
    return value.toString();
}

QString isoUtc(const QDateTime& date)
{
    return date.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

PlayerStream::PlayerStream(QDBusConnection bus, int debounceMs) : m_bus(std::move(bus)), m_debounceMs(debounceMs)
{
    // Single shot, so one scheduleEmit leads to one emitNow and the timer rests until the next
    // change.
    m_debounce.setSingleShot(true);
    connect(&m_debounce, &QTimer::timeout, this, &PlayerStream::emitNow);
}

PlayerStream::~PlayerStream() = default;

void PlayerStream::start()
{
    // The subscriptions come before the list of names, so a player that appears in between is not
    // missed. If it turns up both ways, addPlayer just starts its record afresh.
    m_bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                  SLOT(nameOwnerChanged(QString, QString, QString)));
    // The empty service name accepts this signal from any sender; the handlers then find the
    // player by the sender's unique name.
    m_bus.connect(QString(), objectPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                  SLOT(propertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
    m_bus.connect(QString(), objectPath, playerInterface, QStringLiteral("Seeked"), this,
                  SLOT(seeked(qlonglong, QDBusMessage)));
    const QStringList names = m_bus.interface()->registeredServiceNames().value();
    for (const QString& name : names)
        if (isPlayerName(name))
            addPlayer(name, m_bus.interface()->serviceOwner(name).value());
    // The first line says what plays now, even when nothing does: once the players that run have
    // answered, or a player that does not answer has had its time.
    QTimer::singleShot(initialWaitMs, this, [this] {
        // Setting the count to zero opens the gate in scheduleEmit. If the first line is already
        // out, emitNow finds no difference and writes nothing.
        m_initialReads = 0;
        scheduleEmit();
    });
    scheduleEmit();
}

void PlayerStream::nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner)
{
    // An empty old owner means the name appeared and an empty new owner that it went. When both
    // are set, the name changed hands, and the record is dropped and rebuilt so that nothing of
    // the former owner stays.
    if (!isPlayerName(name))
        return;
    if (!oldOwner.isEmpty())
        removePlayer(name);
    if (!newOwner.isEmpty())
        addPlayer(name, newOwner);
}

void PlayerStream::addPlayer(const QString& busName, const QString& owner)
{
    Player& player = m_players[busName];
    // Starts from a blank record. No line is scheduled here, since the replies to readAll do that
    // once there is something to show.
    player = Player{};
    player.busName = busName;
    player.owner = owner;
    player.changed = ++m_order;
    readAll(busName);
}

void PlayerStream::removePlayer(const QString& busName)
{
    const auto it = m_players.find(busName);
    if (it == m_players.end())
        return;
    // Aborting makes the reply finish with an error, and its handler then returns without storing
    // anything.
    if (it->second.download)
        it->second.download->abort();
    m_players.erase(it);
    scheduleEmit();
}

// Signals carry the sender's unique name, not the well-known one the map is keyed by. Null means
// the sender is not a followed player, and the signal is ignored.
PlayerStream::Player* PlayerStream::playerByOwner(const QString& owner)
{
    for (auto& [name, player] : m_players)
        if (player.owner == owner)
            return &player;
    return nullptr;
}

void PlayerStream::readAll(const QString& busName)
{
    for (const QString& interface : {playerInterface, rootInterface}) {
        QDBusMessage call = QDBusMessage::createMethodCall(busName, objectPath, propertiesInterface, QStringLiteral("GetAll"));
        call << interface;
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000), this);
        // Decided when the call is sent, so only reads begun before the first line are counted.
        // Two players at start make four: two interfaces each.
        const bool initial = !m_started;
        if (initial)
            ++m_initialReads;
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, busName, interface, initial](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            // Counted before the error check, so a failed read does not hold back the first line.
            // Scheduling before the values are applied is fine, as the timer fires only after this
            // handler has returned. The test for more than zero keeps late replies from counting
            // below zero once the initial wait has run out.
            if (initial && m_initialReads > 0 && --m_initialReads == 0)
                scheduleEmit();
            QDBusPendingReply<QVariantMap> reply = *w;
            const auto it = m_players.find(busName);
            if (reply.isError() || it == m_players.end())
                return;
            if (interface == playerInterface)
                applyPlayerProperties(it->second, plainMap(reply.value()));
            else
                applyRootProperties(it->second, plainMap(reply.value()));
        });
    }
}

void PlayerStream::propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated,
                                     const QDBusMessage& message)
{
    Player* player = playerByOwner(message.service());
    if (!player)
        return;
    // Invalidated properties come without their new values, so everything is read again; that
    // reply also covers what is in `changed`.
    if (!invalidated.isEmpty()) {
        readAll(player->busName);
        return;
    }
    if (interface == playerInterface)
        applyPlayerProperties(*player, plainMap(changed));
    else if (interface == rootInterface)
        applyRootProperties(*player, plainMap(changed));
}

void PlayerStream::seeked(qlonglong position, const QDBusMessage& message)
{
    Player* player = playerByOwner(message.service());
    if (!player)
        return;
    player->position = position;
    player->positionAt = QDateTime::currentDateTimeUtc();
    // A seek counts as a change when no player is playing and the latest change decides, but it
    // leaves the artwork alone.
    player->changed = ++m_order;
    scheduleEmit();
}

void PlayerStream::applyRootProperties(Player& player, const QVariantMap& values)
{
    // `changed` is not raised here, so a desktop entry can alter the payload but not which player
    // is chosen.
    const auto it = values.find(QStringLiteral("DesktopEntry"));
    if (it == values.end())
        return;
    player.desktopEntry = it->toString();
    scheduleEmit();
}

void PlayerStream::applyPlayerProperties(Player& player, const QVariantMap& values)
{
    // Signals carry only some of the properties, so a key that is absent leaves the stored value
    // as it was. Metadata is replaced as a whole, not merged, so no field of the previous track
    // survives.
    if (const auto it = values.find(QStringLiteral("PlaybackStatus")); it != values.end()) {
        const QString status = it->toString();
        // Only the step into Playing counts, which is why the old status is compared before it is
        // overwritten. A player that repeats "Playing" does not move ahead of one that started
        // later.
        if (status == QLatin1String("Playing") && player.status != status)
            player.startedPlaying = ++m_order;
        player.status = status;
    }
    if (const auto it = values.find(QStringLiteral("Rate")); it != values.end())
        player.rate = it->toDouble();
    if (const auto it = values.find(QStringLiteral("Metadata")); it != values.end())
        player.metadata = it->toMap();
    if (const auto it = values.find(QStringLiteral("Position")); it != values.end()) {
        player.position = it->toLongLong();
        player.positionAt = QDateTime::currentDateTimeUtc();
    }
    touched(player);
    // The position at each change: the player's own clock knows best.
    readPosition(player.busName);
}

void PlayerStream::readPosition(const QString& busName)
{
    QDBusMessage call = QDBusMessage::createMethodCall(busName, objectPath, propertiesInterface, QStringLiteral("Get"));
    call << playerInterface << QStringLiteral("Position");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, busName](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *w;
        const auto it = m_players.find(busName);
        if (reply.isError() || it == m_players.end())
            return;
        bool ok = false;
        const qlonglong position = plain(reply.value().variant()).toLongLong(&ok);
        // An unreadable answer keeps the old position and its time together, as one is meaningless
        // without the other.
        if (!ok)
            return;
        // Stored without raising `changed`: this read follows a change that was already counted.
        it->second.position = position;
        it->second.positionAt = QDateTime::currentDateTimeUtc();
        scheduleEmit();
    });
}

void PlayerStream::touched(Player& player)
{
    player.changed = ++m_order;
    refreshArtwork(player);
    scheduleEmit();
}

void PlayerStream::refreshArtwork(Player& player)
{
    const QString url = player.metadata.value(QStringLiteral("mpris:artUrl")).toString();
    // Track id, title and address together identify the picture, so a change of status or rate
    // does not load it again. The key is stored before loading, so a failed load is not repeated
    // until one of the three changes.
    const QString key = player.metadata.value(QStringLiteral("mpris:trackid")).toString() + QLatin1Char('\n')
                        + player.metadata.value(QStringLiteral("xesam:title")).toString() + QLatin1Char('\n') + url;
    if (key == player.artKey)
        return;
    // A new track shows no picture until its own has been read.
    player.artKey = key;
    player.artwork.reset();
    if (player.download)
        player.download->abort();
    const QUrl address(url);
    if (address.isLocalFile()) {
        // The player names any path: a FIFO or a device there must not hold the adapter.
        const auto bytes = vesk::OutsideFile::read(address.toLocalFile(), maxArtworkBytes, vesk::OutsideFile::Links::follow);
        // Bytes that are missing or not a picture leave the artwork empty. No line is scheduled
        // here because touched does so right after this function returns.
        if (const QByteArray* read = std::get_if<QByteArray>(&bytes); read && isImage(*read))
            player.artwork = *read;
        return;
    }
    const QString scheme = address.scheme().toLower();
    // An empty address or another scheme ends here, with no artwork.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return;
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(address);
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(15000);
    QNetworkReply* reply = m_network->get(request);
    player.download = reply;
    const QString busName = player.busName;
    // Stops an oversized download while it runs instead of after it has all arrived.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxArtworkBytes)
            reply->abort();
    });
    // Captures the bus name and key instead of the player, which may be gone or on another track
    // by the time the download ends.
    connect(reply, &QNetworkReply::finished, this, [this, reply, busName, key] {
        reply->deleteLater();
        const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || code < 200 || code > 299)
            return;
        // One byte beyond the limit is enough to tell too large from just fitting: 10485760 bytes
        // pass, 10485761 do not.
        const QByteArray bytes = reply->read(maxArtworkBytes + 1);
        if (bytes.size() <= maxArtworkBytes)
            artworkArrived(busName, key, bytes);
    });
}

void PlayerStream::artworkArrived(const QString& busName, const QString& key, const QByteArray& bytes)
{
    const auto it = m_players.find(busName);
    // The key is compared again so that a slow download for the previous track can't put its
    // picture on the current one.
    if (it == m_players.end() || it->second.artKey != key || !isImage(bytes))
        return;
    it->second.artwork = bytes;
    scheduleEmit();
}

void PlayerStream::scheduleEmit()
{
    // Until the first line is out, changes are only stored while initial reads are pending; the
    // last reply or the initial wait schedules the line.
    if (!m_started && m_initialReads > 0)
        return;
    // A running timer is not restarted, so a player that changes all the time can't postpone the
    // line for ever.
    if (!m_debounce.isActive())
        m_debounce.start(m_debounceMs);
}

// A key is left out when its value is unknown, and emitNow relies on that to report keys that went
// away.
QJsonObject PlayerStream::payloadOf(const Player& player) const
{
    QJsonObject payload;
    const QVariantMap& m = player.metadata;
    // Texts are cut here, before they are encoded and sent: a player may report anything.
    if (const QString title = m.value(QStringLiteral("xesam:title")).toString(); !title.isEmpty())
        payload.insert(QStringLiteral("title"), vesk::cappedText(title));
    if (m.contains(QStringLiteral("xesam:artist")))
        payload.insert(QStringLiteral("artist"), vesk::cappedText(joinedText(m.value(QStringLiteral("xesam:artist")))));
    if (m.contains(QStringLiteral("xesam:album")))
        payload.insert(QStringLiteral("album"), vesk::cappedText(m.value(QStringLiteral("xesam:album")).toString()));
    bool lengthOk = false;
    const double length = m.value(QStringLiteral("mpris:length")).toDouble(&lengthOk);
    // Lengths and positions are in microseconds and leave here in seconds: 215000000 becomes 215.
    // An unknown or zero length gives no duration.
    if (lengthOk && length > 0)
        payload.insert(QStringLiteral("duration"), length / 1'000'000.0);
    if (m.contains(QStringLiteral("mpris:trackid")))
        payload.insert(QStringLiteral("contentItemIdentifier"),
                       vesk::cappedText(m.value(QStringLiteral("mpris:trackid")).toString()));
    // Only a URL no longer than a capped text is worth keeping: a cut one names nothing.
    if (const QString url = m.value(QStringLiteral("xesam:url")).toString(); !url.isEmpty() && vesk::cappedText(url) == url)
        payload.insert(QStringLiteral("url"), url);
    if (!player.desktopEntry.isEmpty())
        payload.insert(QStringLiteral("bundleIdentifier"),
                       vesk::cappedText(vesk::appIdentifierForDesktopEntry(player.desktopEntry)));
    // A rate of zero means the position stands still, so it is reported as not playing whatever
    // the status says.
    payload.insert(QStringLiteral("playing"), player.status == QLatin1String("Playing") && player.rate != 0);
    if (player.position) {
        // The two belong together: during playback the current position is elapsedTime plus the
        // time since timestamp, times the rate.
        payload.insert(QStringLiteral("elapsedTime"), double(*player.position) / 1'000'000.0);
        payload.insert(QStringLiteral("timestamp"), isoUtc(player.positionAt));
    }
    if (player.artwork)
        payload.insert(QStringLiteral("artworkData"), QString::fromLatin1(player.artwork->toBase64()));
    return payload;
}

void PlayerStream::emitNow()
{
    const Player* chosen = nullptr;
    for (const auto& [name, player] : m_players) {
        if (player.status != QLatin1String("Playing"))
            continue;
        // If one player started at order 3 and another at 7 and both play, the second is chosen;
        // when it pauses, the first takes over.
        if (!chosen || player.startedPlaying > chosen->startedPlaying)
            chosen = &player;
    }
    // With nothing playing, the player with the latest change is shown, so one that has just been
    // paused stays in view.
    if (!chosen)
        for (const auto& [name, player] : m_players)
            if (!chosen || player.changed > chosen->changed)
                chosen = &player;

    const QString name = chosen ? chosen->busName : QString();
    const QJsonObject payload = chosen ? payloadOf(*chosen) : QJsonObject();
    // A new player gets a full payload, because a difference against another player's state would
    // mix the two. With no player left, the payload is an empty object.
    if (!m_started || name != m_chosen) {
        m_started = true;
        m_chosen = name;
        // When the last player goes, the file keeps its name; targetPlayer checks that the name is
        // still registered before using it.
        if (!name.isEmpty())
            writeChosenPlayer(name);
        m_last = payload;
        writeLine(QJsonObject{{QStringLiteral("payload"), payload}});
        return;
    }
    QJsonObject diff;
    for (auto it = payload.begin(); it != payload.end(); ++it)
        if (m_last.value(it.key()) != it.value())
            diff.insert(it.key(), it.value());
    // If the title changes from "A" to "B" and the album disappears, the line carries title "B"
    // and album null.
    for (auto it = m_last.begin(); it != m_last.end(); ++it)
        if (!payload.contains(it.key()))
            diff.insert(it.key(), QJsonValue::Null);
    m_last = payload;
    if (diff.isEmpty())
        return;
    writeLine(QJsonObject{{QStringLiteral("diff"), true}, {QStringLiteral("payload"), diff}});
}

void PlayerStream::writeLine(const QJsonObject& object)
{
    // Compact JSON holds no line breaks, so the newline added here marks the end of each object.
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    // Standard output is usually block buffered when it is a pipe; without the flush a reader
    // would get the lines late.
    std::fflush(stdout);
}

} // namespace nowplaying
