#pragma once

#include "vesk/core/Clock.h"
#include "vesk/music/MusicProvider.h"

#include <QDateTime>

#include <memory>
#include <unordered_map>
#include <vector>

namespace vesk {

// The one music source the rest of the application talks to. It picks one active source among
// its sources each time any of them reports a change, and answers every read and command through
// it. Dedicated sources that claim an application beat the system's now-playing report of that
// application; the system report beats dedicated sources that claim nothing. Main thread only.
class MusicSourceRouter final : public MusicProvider {
public:
    // `sources` in their tie-break order; the router owns them for its whole life.
    MusicSourceRouter(std::vector<std::shared_ptr<MusicProvider>> sources, Clock now);
    ~MusicSourceRouter() override;
    MusicSourceRouter(const MusicSourceRouter&) = delete;
    MusicSourceRouter& operator=(const MusicSourceRouter&) = delete;

    const std::shared_ptr<MusicProvider>& active() const { return m_active; }
    const std::vector<std::shared_ptr<MusicProvider>>& sources() const { return m_sources; }

    QString name() const override;
    std::optional<QString> sourceBundleID() const override;
    std::optional<MusicTrack> currentTrack() const override;
    std::optional<QByteArray> artwork() const override;
    PlaybackState playbackState() const override;
    bool positionKnown() const override;
    void play() override;
    void pause() override;
    void next() override;
    void previous() override;
    void seek(double seconds) override;
    void queue(std::function<void(MusicQueue)> done) override;
    void playQueueItem(const QString& id) override;
    std::optional<QString> claimedBundleID() const override { return std::nullopt; }
    QString typeName() const override { return QStringLiteral("MusicSourceRouter"); }

    // The router's answer to queue() while nothing is active.
    static MusicQueue nothingPlaying();

private:
    void sourceChanged(const MusicProvider* source);
    void reselect();

    std::vector<std::shared_ptr<MusicProvider>> m_sources;
    std::unordered_map<const MusicProvider*, QDateTime> m_changedAt;
    Clock m_now;
    std::shared_ptr<MusicProvider> m_active;
};

} // namespace vesk
