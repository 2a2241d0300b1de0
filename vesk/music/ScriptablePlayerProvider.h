#pragma once

#include "vesk/core/AppleEvents.h"
#include "vesk/core/Clock.h"
#include "vesk/core/Scheduler.h"
#include "vesk/music/MusicProvider.h"
#include "vesk/music/PlayerApp.h"
#include "vesk/platform/AutomationPermissions.h"

#include <QObject>

#include <functional>
#include <optional>

namespace vesk {

class Defaults;
class DistributedNotifications;
class QueueArtwork;
class UrlLoader;
class Workspace;

// A player application driven by Apple-event scripts (Music, Spotify). Its state follows the
// player's own playback notifications, a status script run at start, on launch, after commands and
// after a notification without a position, and the player's launch and end; never a timer. Every
// script is wrapped in a running test, so nothing here launches the player except launchAndSend.
// Main thread only.
class ScriptablePlayerProvider final : public QObject, public MusicProvider {
    Q_OBJECT
public:
    struct Setup {
        PlayerApp app;
        AppleEvents* appleEvents = nullptr;
        Workspace* workspace = nullptr;
        DistributedNotifications* notifications = nullptr; // may be null: no playback notifications
        UrlLoader* loader = nullptr;                        // may be null: artwork addresses are not fetched
        QueueArtwork* queueArtwork = nullptr;               // may be null: queued songs get no pictures
        Defaults* defaults = nullptr;                       // null: the standard store
        Scheduler* scheduler = nullptr;
        Clock clock;
    };

    static constexpr double statusTimeout = 4;
    static constexpr double commandTimeout = 4;
    static constexpr double queueTimeout = 4;
    static constexpr double queueArtworkTimeout = 6;
    static constexpr double artworkTimeout = 8;
    static constexpr int artworkAttempts = 5;
    static constexpr int launchChecks = 40;
    static constexpr double launchCheckPause = 0.25;
    static constexpr double launchSettle = 0.8;
    static constexpr int queueArtworkItems = 5;

    explicit ScriptablePlayerProvider(Setup setup, QObject* parent = nullptr);
    ~ScriptablePlayerProvider() override;

    const PlayerApp& app() const { return m_app; }
    AutomationStatus automation() const { return m_automation; }
    // Called after `automation` changed; the capability installs it.
    void setOnStatusChange(std::function<void()> callback) { m_onStatusChange = std::move(callback); }

    void start();

    QString name() const override { return m_app.name; }
    std::optional<QString> sourceBundleID() const override { return m_app.bundleID; }
    std::optional<MusicTrack> currentTrack() const override { return m_currentTrack; }
    std::optional<QByteArray> artwork() const override { return m_artwork; }
    PlaybackState playbackState() const override { return m_playbackState; }
    bool positionKnown() const override { return m_positionKnown; }
    void play() override;
    void pause() override;
    void next() override;
    void previous() override;
    // Negative seconds go to 0; a target that is not finite is refused.
    void seek(double seconds) override;
    void queue(std::function<void(MusicQueue)> done) override;
    void playQueueItem(const QString& id) override;
    std::optional<QString> claimedBundleID() const override;
    QString typeName() const override { return QStringLiteral("ScriptablePlayerProvider"); }

    // `body` inside the running test: "notrunning" when the player does not run.
    QString wrapScript(const QString& body) const;
    void apply(const PlayerSnapshot& snapshot, bool fromNotification);
    void refresh();
    void updateAutomation(bool refreshIfGranted);
    // Sends at once when the player runs; otherwise opens it in the background, waits for it and sends.
    void launchAndSend(const QString& command);
    void send(const QString& command);

    // "set player position to <seconds, two decimals>"; none for a target that is not finite.
    static std::optional<QString> seekCommand(double seconds);
    // The up-next answer of Music's queue script.
    static MusicQueue parseQueue(const QString& answer);

private:
    void runCommand(const QString& command);
    void storeAutomation(AutomationStatus status, bool refreshIfGranted);
    void loadQueue(std::function<void(MusicQueue)> done);
    void fetchQueueArtwork(QStringList ids);
    void prefetchQueue();
    void fetchArtwork(const QString& trackID);
    void artworkAttempt(const QString& trackID, int attempt);
    void artworkMissing(const QString& trackID, int attempt, const QString& answer);
    void nextArtworkAttempt(const QString& trackID, int attempt);
    void storeArtwork(const QString& trackID, const QByteArray& bytes);
    void giveUpArtwork(const QString& trackID);
    void launchCheck(const QString& command, int checksLeft);
    bool isRunning() const;
    bool isCurrent(const QString& trackID) const { return m_currentTrack && m_currentTrack->id == trackID; }

    PlayerApp m_app;
    AppleEvents& m_appleEvents;
    Workspace& m_workspace;
    DistributedNotifications* m_notifications;
    UrlLoader* m_loader;
    QueueArtwork* m_queueArtwork;
    Defaults& m_defaults;
    Scheduler& m_scheduler;
    Clock m_clock;

    std::function<void()> m_onStatusChange;
    std::optional<MusicTrack> m_currentTrack;
    PlaybackState m_playbackState;
    std::optional<QByteArray> m_artwork;
    bool m_positionKnown = false;
    AutomationStatus m_automation = AutomationStatus::notRunning;
    std::optional<QString> m_artworkTrackID;
    struct CachedQueue {
        QString trackID;
        MusicQueue queue;
    };
    std::optional<CachedQueue> m_queueCache;
    QList<QMetaObject::Connection> m_observers;
    ScheduledWork m_artworkRetry;
    ScheduledWork m_launchWait;
};

} // namespace vesk
