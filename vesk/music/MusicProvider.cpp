#include "vesk/music/MusicProvider.h"

namespace vesk {

std::optional<NowPlayingInfo> MusicProvider::nowPlayingInfo(const QDateTime& now) const
{
    const std::optional<MusicTrack> track = currentTrack();
    if (!track)
        return std::nullopt;
    const PlaybackState state = playbackState();
    NowPlayingInfo info;
    switch (state.kind) {
    case PlaybackState::Kind::paused:
        info.elapsed = state.position;
        info.elapsedAt = now;
        break;
    case PlaybackState::Kind::playing:
        info.elapsed = state.position;
        info.elapsedAt = state.at;
        info.isPlaying = true;
        break;
    case PlaybackState::Kind::stopped:
        info.elapsedAt = now;
        break;
    }
    info.artwork = artwork();
    info.positionKnown = positionKnown();
    info.sourceID = sourceBundleID();
    info.trackID = track->id;
    info.title = track->title;
    info.artist = track->artist;
    info.album = track->album;
    info.duration = track->duration;
    info.url = track->url;
    return info;
}

} // namespace vesk
