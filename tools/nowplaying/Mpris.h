#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The names of the MPRIS interfaces, and the small pieces both modes share.
namespace nowplaying {

inline const QString busPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
inline const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
inline const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
inline const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
inline const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Exit statuses.
inline constexpr int exitBadArgument = 64;
inline constexpr int exitNoBus = 2;
inline constexpr int exitNoPlayer = 1;

// Player bus names worth following: not the playerctld proxy, which repeats another player.
bool isPlayerName(const QString& name);

// The file that names the player the stream follows, so one-shot commands reach the same one.
QString chosenPlayerFile();
void writeChosenPlayer(const QString& busName);
QString readChosenPlayer();

// A D-Bus variant unwrapped to plain Qt values (nested QDBusArgument maps and lists included).
QVariant plain(const QVariant& value);
QVariantMap plainMap(const QVariantMap& map);

} // namespace nowplaying
