#pragma once

#include "vesk/core/SystemEventRecords.h"
#include "vesk/music/MusicQueue.h"
#include "vesk/music/MusicTrack.h"
#include "vesk/music/PlaybackState.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace vesk {

// A music source: what it plays, and the transport that reaches it. Reads are plain field reads;
// commands only start their work and the effect shows later through the change callback. Sources
// are compared by object identity. Main thread only.
class MusicProvider {
public:
    virtual ~MusicProvider() = default;

    virtual QString name() const = 0;
    virtual std::optional<QString> sourceBundleID() const = 0;
    virtual std::optional<MusicTrack> currentTrack() const = 0;
    virtual std::optional<QByteArray> artwork() const = 0;
    virtual PlaybackState playbackState() const = 0;
    virtual bool positionKnown() const = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void next() = 0;
    virtual void previous() = 0;
    virtual void seek(double seconds) = 0;
    // Answers through `done`, on the main thread.
    virtual void queue(std::function<void(MusicQueue)> done) = 0;
    virtual void playQueueItem(const QString& id) = 0;

    // An application this dedicated source reports itself, so it wins over the system's report of it.
    virtual std::optional<QString> claimedBundleID() const = 0;
    // The class name the trace prints for this source.
    virtual QString typeName() const = 0;

    // Called after the reported state changed, once the new state is stored. Set once by whoever
    // watches the source.
    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

    // The activity payload of what the source reports now; none without a track.
    std::optional<NowPlayingInfo> nowPlayingInfo(const QDateTime& now) const;

protected:
    void changed()
    {
        if (m_onChange)
            m_onChange();
    }

private:
    std::function<void()> m_onChange;
};

} // namespace vesk
