#pragma once

#include "support/TestSupport.h"
#include "vesk/core/Scheduler.h"
#include "vesk/music/MusicProvider.h"
#include "vesk/music/SystemNowPlayingProvider.h"
#include "vesk/platform/sim/SimProcessTable.h"
#include "vesk/platform/sim/SimWorkspace.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

namespace vesk::test {

// A dedicated source whose state a test sets; commands are recorded.
class FakeSource final : public MusicProvider {
public:
    QString sourceName = QStringLiteral("Fake");
    std::optional<QString> bundleID;
    std::optional<QString> claimed;
    std::optional<MusicTrack> track;
    std::optional<QByteArray> art;
    PlaybackState state;
    bool known = false;
    QStringList commands;

    QString name() const override { return sourceName; }
    std::optional<QString> sourceBundleID() const override { return bundleID; }
    std::optional<MusicTrack> currentTrack() const override { return track; }
    std::optional<QByteArray> artwork() const override { return art; }
    PlaybackState playbackState() const override { return state; }
    bool positionKnown() const override { return known; }
    void play() override { commands << QStringLiteral("play"); }
    void pause() override { commands << QStringLiteral("pause"); }
    void next() override { commands << QStringLiteral("next"); }
    void previous() override { commands << QStringLiteral("previous"); }
    void seek(double seconds) override { commands << QStringLiteral("seek ") + QString::number(seconds); }
    void queue(std::function<void(MusicQueue)> done) override
    {
        done(MusicQueue{sourceName, {}, std::nullopt});
    }
    void playQueueItem(const QString& id) override { commands << QStringLiteral("playQueue ") + id; }
    std::optional<QString> claimedBundleID() const override { return claimed; }
    QString typeName() const override { return QStringLiteral("ScriptablePlayerProvider"); }

    // Stores nothing new; tells the watcher a report came.
    void report() { changed(); }
};

inline MusicTrack song(const QString& title, const QString& artist = QStringLiteral("Artist"))
{
    return MusicTrack{title + QStringLiteral("-id"), title, artist, std::nullopt, std::nullopt};
}

// One adapter output line.
inline QByteArray payloadLine(const QJsonObject& payload, bool diff = false)
{
    QJsonObject line{{QStringLiteral("payload"), payload}};
    if (diff)
        line.insert(QStringLiteral("diff"), true);
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

inline QString veskBinaryDir() { return qEnvironmentVariable("VESK_BINARY_DIR"); }

// A system now-playing source on the manual scheduler whose adapter is the fake adapter program,
// installed into a temporary folder.
struct SystemSourceRig {
    ScopedDefaults defaults;
    QTemporaryDir dir;
    ManualScheduler scheduler;
    QDateTime epoch = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    Clock clock = scheduler.clockFrom(epoch);
    SimWorkspace workspace;
    SimProcessTable processes;
    std::shared_ptr<SystemNowPlayingProvider> system;
    SystemNowPlayingProvider& source;
    int changes = 0;

    explicit SystemSourceRig(QString resource = fixtureProgram(QStringLiteral("fake_nowplaying_adapter")))
        : system(std::make_shared<SystemNowPlayingProvider>(
              SystemNowPlayingProvider::Adapter{std::move(resource), dir.filePath(QStringLiteral("data/vesk"))}, scheduler,
              clock, &workspace, &processes)),
          source(*system)
    {
        source.setOnChange([this] { ++changes; });
    }
    QString installed() const { return dir.filePath(QStringLiteral("data/vesk/vesk-nowplaying")); }
    QDateTime now() const { return clock(); }
    void feed(const QJsonObject& payload, bool diff = false) { source.consumeAdapterOutput(payloadLine(payload, diff)); }
};

} // namespace vesk::test
