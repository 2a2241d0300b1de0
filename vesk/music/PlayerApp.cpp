#include "vesk/music/PlayerApp.h"

#include <QStringList>

namespace vesk {

namespace {

QString makeStatusScript(const char* lastLine)
{
    return QStringList{QStringLiteral("set s to player state as string"),
                       QStringLiteral("if s is \"stopped\" then return \"stopped\""),
                       QStringLiteral("set t to current track"), QLatin1String(lastLine)}
        .join(QLatin1Char('\n'));
}

} // namespace

PlayerApp PlayerApp::music()
{
    return {QStringLiteral("Music"),
            QStringLiteral("com.apple.Music"),
            QStringLiteral("com.apple.Music.playerInfo"),
            parseMusicNotification,
            makeStatusScript("return s & linefeed & (persistent ID of t) & linefeed & (name of t) & linefeed & (artist of t) & "
                         "linefeed & (album of t) & linefeed & (duration of t) & linefeed & player position"),
            QStringLiteral("playpause"),
            QStringLiteral("next track"),
            QStringLiteral("back track"),
            QStringLiteral("return data of artwork 1 of current track")};
}

PlayerApp PlayerApp::spotify()
{
    // Spotify gives durations in milliseconds.
    return {QStringLiteral("Spotify"),
            QStringLiteral("com.spotify.client"),
            QStringLiteral("com.spotify.client.PlaybackStateChanged"),
            parseSpotifyNotification,
            makeStatusScript("return s & linefeed & (id of t) & linefeed & (name of t) & linefeed & (artist of t) & linefeed & "
                         "(album of t) & linefeed & ((duration of t) / 1000) & linefeed & player position"),
            QStringLiteral("playpause"),
            QStringLiteral("next track"),
            QStringLiteral("previous track"),
            QStringLiteral("return artwork url of current track")};
}

} // namespace vesk
