/*
 * Follows the activity list and keeps the track and picture of its first music activity, in memory
 * and on disk. The constructor loads what was stored before it subscribes, so the first report is
 * compared with the remembered track. Each report then goes through remember, which writes the
 * track to the settings and passes pictures to storeArtwork. Since a picture can lag behind its
 * track, m_previousArtwork holds the outgoing one until a different picture arrives.
 */
#include "vesk/music/LastPlayedStore.h"

#include "vesk/core/CappedText.h"
#include "vesk/core/Defaults.h"
#include "vesk/core/FileLocations.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/core/PrivateFiles.h"
#include "vesk/core/StoredFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace vesk {

namespace {

std::optional<QString> capped(const std::optional<QString>& text)
{
    return text ? std::optional(cappedText(*text)) : std::nullopt;
}

// The stored track goes into the settings file: a player's runaway text must not fill it.
LastPlayedStore::Track cappedTrack(const LastPlayedStore::Track& t)
{
    return {cappedText(t.trackID), cappedText(t.title), cappedText(t.artist), capped(t.album), t.duration, capped(t.sourceID),
            // A cut address names another file or none.
            t.url && cappedText(*t.url) == *t.url ? t.url : std::nullopt};
}

// A missing or empty album matches nothing, not even another missing one: two untitled albums say
// nothing about a shared cover. The source must agree too, and two missing sources count as equal.
bool sameAlbum(const LastPlayedStore::Track& a, const LastPlayedStore::Track& b)
{
    return a.album && !a.album->isEmpty() && a.album == b.album && a.sourceID == b.sourceID;
}

} // namespace

// Absent members are left out rather than written as null, and fromJson reads them back as absent.
// JSON has no form for infinity or NaN, so such a duration fails the whole record.
std::optional<QByteArray> LastPlayedStore::Track::toJson() const
{
    QJsonObject o{{QStringLiteral("trackID"), trackID}, {QStringLiteral("title"), title}, {QStringLiteral("artist"), artist}};
    if (album)
        o.insert(QStringLiteral("album"), *album);
    if (duration) {
        if (!std::isfinite(*duration))
            return std::nullopt;
        o.insert(QStringLiteral("duration"), *duration);
    }
    if (sourceID)
        o.insert(QStringLiteral("sourceID"), *sourceID);
    if (url)
        o.insert(QStringLiteral("url"), *url);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<LastPlayedStore::Track> LastPlayedStore::Track::fromJson(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    const QJsonValue id = o.value(QLatin1String("trackID"));
    const QJsonValue title = o.value(QLatin1String("title"));
    const QJsonValue artist = o.value(QLatin1String("artist"));
    if (!id.isString() || !title.isString() || !artist.isString())
        return std::nullopt;
    Track track{id.toString(), title.toString(), artist.toString(), std::nullopt, std::nullopt, std::nullopt};
    // An optional member of the wrong type makes the record unreadable, as a strict decoder would.
    const QJsonValue album = o.value(QLatin1String("album"));
    const QJsonValue duration = o.value(QLatin1String("duration"));
    const QJsonValue source = o.value(QLatin1String("sourceID"));
    const QJsonValue url = o.value(QLatin1String("url"));
    if (url.isString())
        track.url = url.toString(); // added later: a record without it stays readable
    // An explicit null counts as absent. The url is not checked here: one of the wrong type is
    // merely dropped and the rest of the record stays usable.
    if ((!album.isUndefined() && !album.isNull() && !album.isString())
        || (!duration.isUndefined() && !duration.isNull() && !duration.isDouble())
        || (!source.isUndefined() && !source.isNull() && !source.isString()))
        return std::nullopt;
    if (album.isString())
        track.album = album.toString();
    if (duration.isDouble())
        track.duration = duration.toDouble();
    if (source.isString())
        track.sourceID = source.toString();
    return track;
}

QString LastPlayedStore::defaultFolder()
{
    return FileLocations::appSupportDir();
}

LastPlayedStore::LastPlayedStore(const Published<QList<Activity>>& activities, Defaults& defaults, QString folder)
    : m_defaults(defaults),
      m_artworkPath(folder.isEmpty() ? QString() : QDir(folder).filePath(QLatin1String(artworkFileName)))
{
    // An unreadable record leaves the track empty, and the next report then writes a new one.
    if (const auto data = m_defaults.dataValue(Pref::keyName(Pref::homeLastPlayed.name)))
        if (const auto track = Track::fromJson(*data))
            m_track.set(cappedTrack(*track)); // possibly stored before texts were capped
    if (!m_artworkPath.isEmpty()) {
        // Never larger than the store writes: anything else under the name is set aside, so the
        // next picture can be written.
        StoredFile::Read read = StoredFile::read(m_artworkPath, maxArtworkFileBytes);
        if (auto* bytes = std::get_if<QByteArray>(&read))
            m_artwork.set(std::move(*bytes));
        else if (const auto* refused = std::get_if<StoredFile::Refused>(&read))
            StoredFile::setAsideTraced(QStringLiteral("music"), m_artworkPath, refused->reason);
    }
    m_subscription = activities.subscribe([this](const QList<Activity>& list) {
        for (const Activity& a : list) {
            if (a.kind != ActivityKind::music)
                continue;
            // A first music activity without a now-playing payload changes nothing; the remembered
            // track stays.
            if (const auto* info = a.payload ? std::get_if<NowPlayingInfo>(&*a.payload) : nullptr)
                remember(*info);
            return; // only the first music activity counts
        }
    });
}

// Handles the track first and the picture second, because a changed track decides whether the
// picture handed over with it can be believed.
void LastPlayedStore::remember(const NowPlayingInfo& info)
{
    // Capped before comparing, as the stored track is. An uncapped long title would differ from
    // its stored form on every report and rewrite the setting each time.
    const Track track = cappedTrack({info.trackID, info.title, info.artist, info.album, info.duration, info.sourceID, info.url});
    if (track != m_track.value()) {
        // Only another trackID puts the picture in question. A duration that arrives late for the
        // same track rewrites the setting and keeps the picture.
        if (!m_track.value() || m_track.value()->trackID != track.trackID) {
            if (m_track.value() && sameAlbum(*m_track.value(), track)) {
                // Tracks of one album share their cover: the same bytes handed over for the new
                // track, now or later, are its own picture and not a leftover of the last one.
                m_previousArtwork.reset();
                if (!info.artwork || *info.artwork != m_artwork.value())
                    storeArtwork(std::nullopt);
            } else {
                // Say A had picture P and B is first reported with P: the stored picture is
                // cleared and P is turned away below. When Q arrives for B, it is stored and P is
                // forgotten.
                m_previousArtwork = m_artwork.value();
                storeArtwork(std::nullopt);
            }
        }
        m_track.set(track);
        const QString key = Pref::keyName(Pref::homeLastPlayed.name);
        // A track that can't be written removes the setting, so the next launch doesn't bring back
        // the track before it.
        if (const auto json = track.toJson())
            m_defaults.set(key, *json);
        else
            m_defaults.remove(key);
    }
    if (!info.artwork || info.artwork == m_artwork.value())
        return;
    if (m_previousArtwork && *info.artwork == *m_previousArtwork)
        return;
    m_previousArtwork.reset();
    storeArtwork(info.artwork);
}

// Memory takes the picture at any size. Without a picture, or with one above the file limit, the
// old file is deleted; otherwise the next launch would show an earlier track's cover beside this
// track.
void LastPlayedStore::storeArtwork(const std::optional<QByteArray>& bytes)
{
    m_artwork.set(bytes);
    if (m_artworkPath.isEmpty())
        return;
    if (bytes && bytes->size() <= maxArtworkFileBytes) {
        if (ensurePrivateDirectory(QFileInfo(m_artworkPath).absolutePath()))
            writeFileAtomically(m_artworkPath, *bytes);
        return;
    }
    QFile::remove(m_artworkPath);
}

} // namespace vesk
