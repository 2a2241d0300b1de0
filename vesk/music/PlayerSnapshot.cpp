/*
 * Turns what a player reports, either the line-based answer of a status script or the loosely
 * typed map of a notification, into a PlayerSnapshot. All three parsers settle the state first and
 * give nothing when it can't be read. The other fields are optional one by one, so a missing title
 * or length doesn't reject the reading. No function here keeps state between calls.
 */
#include "vesk/music/PlayerSnapshot.h"

#include <charconv>
#include <cmath>
#include <string>

namespace vesk {

std::optional<double> parseScriptNumber(const QString& text)
{
    // Works on a copy because replace changes its string in place. "215,4" becomes "215.4", while
    // "1,234.5" becomes "1.234.5" and fails the end test below.
    const std::string digits = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toStdString();
    if (digits.empty())
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character it can't use and also accepts "inf" and "nan", so
    // success alone is not enough: "12.5s" leaves the end on the "s" and is refused.
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<PlayerSnapshot::State> parsePlayerState(const QVariant& value)
{
    // A missing key arrives as an invalid QVariant and is refused here too.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString word = value.toString().toLower();
    if (word == QLatin1String("playing"))
        return PlayerSnapshot::State::playing;
    if (word == QLatin1String("paused"))
        return PlayerSnapshot::State::paused;
    if (word == QLatin1String("stopped"))
        return PlayerSnapshot::State::stopped;
    return std::nullopt;
}

QString musicTrackID(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        // Padding to 16 digits gives equal ids equal text: 255 becomes "00000000000000FF". A
        // negative id keeps its 64-bit pattern, so -1 becomes sixteen "F"s.
        return QStringLiteral("%1").arg(quint64(value.toLongLong()), 16, 16, QLatin1Char('0')).toUpper();
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QStringLiteral("%1").arg(value.toULongLong(), 16, 16, QLatin1Char('0')).toUpper();
    case QMetaType::Double:
        // A whole number too large for its mantissa cannot be told apart from its neighbours; keep
        // its text so it still names one track consistently.
        if (const double d = value.toDouble(); std::isfinite(d) && std::abs(d) < 9.0e15 && d == std::trunc(d))
            return QStringLiteral("%1").arg(quint64(qint64(d)), 16, 16, QLatin1Char('0')).toUpper();
        return value.toString();
    default:
        // Text isn't padded, only upper-cased, so passing an id through this function twice gives
        // the same id.
        return value.toString().toUpper();
    }
}

std::optional<PlayerSnapshot> PlayerSnapshot::parse(const QString& text)
{
    if (text == QLatin1String("stopped"))
        return PlayerSnapshot{};
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Lines after the seventh are ignored, so a trailing line break does no harm.
    if (lines.size() < 7)
        return std::nullopt;
    const std::optional<State> state = parsePlayerState(lines[0]);
    if (!state)
        return std::nullopt;
    PlayerSnapshot snapshot;
    snapshot.state = *state;
    snapshot.trackID = lines[1];
    snapshot.title = lines[2];
    snapshot.artist = lines[3];
    snapshot.album = lines[4];
    // An unreadable number leaves just this field empty; the snapshot still counts.
    snapshot.duration = parseScriptNumber(lines[5]);
    snapshot.position = parseScriptNumber(lines[6]);
    return snapshot;
}

namespace {

// An empty string is kept as a value; none means that the key is absent or holds another type.
std::optional<QString> text(const QVariantMap& info, const char* key)
{
    const QVariant value = info.value(QLatin1String(key));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// Accepts numeric types only: QVariant would also convert a bool or a numeric string to a double,
// and those are refused here.
std::optional<double> number(const QVariantMap& info, const char* key)
{
    const QVariant value = info.value(QLatin1String(key));
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        if (const double d = value.toDouble(); std::isfinite(d))
            return d;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<PlayerSnapshot> parseMusicNotification(const QVariantMap& userInfo)
{
    const std::optional<PlayerSnapshot::State> state = parsePlayerState(userInfo.value(QStringLiteral("Player State")));
    if (!state)
        return std::nullopt;
    PlayerSnapshot snapshot;
    snapshot.state = *state;
    // Without this test a missing id would become an empty string, and different tracks would seem
    // to share one id.
    if (const QVariant id = userInfo.value(QStringLiteral("PersistentID")); id.isValid())
        snapshot.trackID = musicTrackID(id);
    snapshot.title = text(userInfo, "Name");
    snapshot.artist = text(userInfo, "Artist");
    snapshot.album = text(userInfo, "Album");
    // The notification counts in milliseconds: 215400 becomes 215.4 seconds. The position stays
    // unset.
    if (const auto ms = number(userInfo, "Total Time"))
        snapshot.duration = *ms / 1000.0;
    return snapshot;
}

std::optional<PlayerSnapshot> parseSpotifyNotification(const QVariantMap& userInfo)
{
    const std::optional<PlayerSnapshot::State> state = parsePlayerState(userInfo.value(QStringLiteral("Player State")));
    if (!state)
        return std::nullopt;
    PlayerSnapshot snapshot;
    snapshot.state = *state;
    snapshot.trackID = text(userInfo, "Track ID");
    snapshot.title = text(userInfo, "Name");
    snapshot.artist = text(userInfo, "Artist");
    snapshot.album = text(userInfo, "Album");
    if (const auto ms = number(userInfo, "Duration"))
        snapshot.duration = *ms / 1000.0;
    // Taken as seconds, unlike the duration above, which is divided by 1000.
    snapshot.position = number(userInfo, "Playback Position");
    return snapshot;
}

} // namespace vesk
