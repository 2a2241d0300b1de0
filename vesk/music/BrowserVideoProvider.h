#pragma once

#include "vesk/core/AppleEvents.h"
#include "vesk/core/Clock.h"
#include "vesk/core/Published.h"
#include "vesk/core/Scheduler.h"
#include "vesk/music/MusicProvider.h"
#include "vesk/music/VideoBrowser.h"

#include <QObject>

#include <functional>
#include <optional>

namespace vesk {

class AppIconCache;
class Defaults;
class IslandVisibility;
class SystemNowPlayingProvider;
class UrlLoader;
class Workspace;

// The media element that plays in one browser's tabs, found by a page script that an Apple-event
// script runs in the tabs every 1.5 s while the user opted in. Commands run short page scripts in
// the followed tab. While this system has no script runner, nothing polls. Main thread only.
class BrowserVideoProvider final : public QObject, public MusicProvider {
    Q_OBJECT
public:
    enum class Status { off, needsPermission, needsJavaScript, active, notRunning };

    // One media element read from a tab.
    struct Media {
        bool playing = false;
        QString title;
        QString artist;
        double duration = 0; // 0 when the page gives no finite duration
        double position = 0;
        QString id; // "youtube:<video id>", else host and path
        QString artwork;
        QString host;
        QString url; // the tab's address
        bool operator==(const Media&) const = default;
    };

    enum class PollMode { allTabs, singleTab };

    struct Setup {
        VideoBrowser browser;
        AppleEvents* appleEvents = nullptr;
        Workspace* workspace = nullptr;
        UrlLoader* loader = nullptr;      // may be null: no artwork and no site icons
        AppIconCache* icons = nullptr;    // may be null: no site icons
        Defaults* defaults = nullptr;     // null: the standard store
        Scheduler* scheduler = nullptr;
        Clock clock;
        const SystemNowPlayingProvider* system = nullptr; // may be null: no system-source gate
        const IslandVisibility* visibility = nullptr;     // may be null: always visible
    };

    static constexpr double pollInterval = 1.5;
    static constexpr double pollTimeout = 6;
    static constexpr double commandTimeout = 4;
    static constexpr double commandPollDelay = 0.25;
    static constexpr double jumpTolerance = 2.5;
    static constexpr int fullScanEvery = 3;

    explicit BrowserVideoProvider(Setup setup, QObject* parent = nullptr);
    ~BrowserVideoProvider() override;

    const VideoBrowser& browser() const { return m_browser; }
    const Published<Status>& status() const { return m_status; }
    const Published<bool>& isOptedIn() const { return m_optedIn; }
    // Why this system cannot read the browser's tabs at all; empty when it can.
    QString unavailableReason() const;
    const std::optional<Media>& current() const { return m_current; }
    int pollCount() const { return m_pollCount; }
    bool isPolling() const { return m_polling; }
    void setOnStatusChange(std::function<void()> callback) { m_onStatusChange = std::move(callback); }

    // The poll timer: every 1.5 s from now, for the whole run; not while scripts cannot run here.
    void startPolling();
    bool pollTimerRunning() const { return m_timer.isPending(); }

    void optIn();
    void optOut();
    // One poll; `done` runs when it ended, at whichever gate.
    void pollVideoTabs(std::function<void()> done = {});
    void parseOutput(const AppleEvents::Result& result, PollMode mode);
    void apply(const Media& media);
    void clear();
    void changeStatus(Status status);

    // The AppleScript that runs `javaScript` in every web tab, or only in the tab at `tab`.
    QString tabsScript(const QString& javaScript, const std::optional<QString>& tab = std::nullopt) const;
    static const QString& mediaScript();
    static const QString& commandPrologue();
    static const QString& queueScript();
    static QString pictureInPictureScript();
    QString focusTabScript(const QString& tab) const;
    static std::optional<Media> parseMediaLine(const QString& line);
    static MusicQueue parseQueue(const AppleEvents::Result& result);
    static std::optional<MusicQueueItem> parseQueueItem(const QString& line);
    // The page command that plays the queued video `id`.
    static QString queueItemCommand(const QString& id);
    // "if(v)v.currentTime=<seconds, two decimals>;"; none for a target that is not finite.
    static std::optional<QString> seekCommand(double seconds);
    static QUrl thumbnailURL(const QString& videoID);

    void runCommand(const QString& body);
    void pictureInPicture();
    void focusTab();

    QString name() const override;
    std::optional<QString> sourceBundleID() const override;
    std::optional<MusicTrack> currentTrack() const override { return m_currentTrack; }
    std::optional<QByteArray> artwork() const override { return m_artwork; }
    PlaybackState playbackState() const override { return m_playbackState; }
    bool positionKnown() const override { return true; }
    void play() override;
    void pause() override;
    void next() override;
    void previous() override;
    void seek(double seconds) override;
    void queue(std::function<void(MusicQueue)> done) override;
    void playQueueItem(const QString& id) override;
    std::optional<QString> claimedBundleID() const override { return m_browser.bundleID; }
    QString typeName() const override { return QStringLiteral("BrowserVideoProvider"); }

private:
    bool scriptsUnavailable() const;
    void scheduleTick();
    void pollPermitted(std::function<void()> done);
    void loadArtwork(const Media& media);
    void fetchFavicon(const QString& host);
    // `javaScript` evaluated in the tab `t`: the browser's form, with the source as an AppleScript literal.
    QString runInTab(const QString& javaScript) const;

    VideoBrowser m_browser;
    AppleEvents& m_appleEvents;
    Workspace& m_workspace;
    UrlLoader* m_loader;
    AppIconCache* m_icons;
    Defaults& m_defaults;
    Scheduler& m_scheduler;
    Clock m_clock;
    const SystemNowPlayingProvider* m_system;
    const IslandVisibility* m_visibility;

    std::function<void()> m_onStatusChange;
    std::optional<MusicTrack> m_currentTrack;
    PlaybackState m_playbackState;
    std::optional<QByteArray> m_artwork;
    QString m_lastShape;
    Published<Status> m_status{Status::off};
    Published<bool> m_optedIn{false};
    std::optional<Media> m_current;
    std::optional<QString> m_artworkKey;
    bool m_polling = false;
    int m_pollCount = 0;
    ScheduledWork m_timer;
    ScheduledWork m_commandPoll;
};

QString toString(BrowserVideoProvider::Status status);

} // namespace vesk
