#pragma once

#include "vesk/core/ActivityController.h"
#include "vesk/core/ActivityManager.h"
#include "vesk/core/Scheduler.h"
#include "vesk/music/MusicProvider.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace vesk {

class AppleEvents;
class BrowserVideoProvider;
class WindowList;
class Workspace;

// Turns what the music source reports into the island's one "music" activity and carries out the
// music actions the views send. It watches one provider (the source router), presents the activity
// when a song starts, rewrites it in place as the song changes, announces a new song again once the
// activity has settled, and ends it a short grace after the source reports nothing. Main thread only.
class MusicActivityController final : public QObject, public ActivityController {
public:
    struct Setup {
        ActivityManager* manager = nullptr;
        MusicProvider* provider = nullptr;
        Scheduler* scheduler = nullptr;
        AppleEvents* appleEvents = nullptr; // may be null: no script runner
        Workspace* workspace = nullptr;     // may be null: applications are not opened
        WindowList* windows = nullptr;      // may be null: a running application is launched again
    };

    explicit MusicActivityController(const Setup& setup);
    ~MusicActivityController() override;

    // Whether the island is open on the home panel; new songs are not announced while it is.
    void setIsExpanded(std::function<bool()> isExpanded) { m_isExpanded = std::move(isExpanded); }
    void setStopGrace(double seconds) { m_stopGrace = seconds; }

    void update();
    void perform(const QString& actionID, const Activity& activity) override;

    static Activity activity(const NowPlayingInfo& info, const QDateTime& now);
    static QString trackKey(const NowPlayingInfo& info);
    static QString newSongMessage(const NowPlayingInfo& old, const NowPlayingInfo& now);
    static ActivityLifecycle announcement();
    // The seconds of a "seek:" action's rest: a whole decimal number, finite, or none.
    static std::optional<double> parseSeconds(const QString& text);

private:
    std::optional<NowPlayingInfo> nowPlaying() const;
    void endAfterGrace();
    void updateInPlace(const NowPlayingInfo& info);
    void showInPlayerApp(const NowPlayingInfo& info, bool song);
    void openApplication(const QString& id);
    // The browser source the router follows now, when the provider is the router; else null.
    BrowserVideoProvider* activeBrowser() const;

    ActivityManager& m_manager;
    MusicProvider& m_provider;
    Scheduler& m_scheduler;
    QPointer<AppleEvents> m_appleEvents;
    Workspace* m_workspace;
    WindowList* m_windows;
    std::optional<QString> m_lastTrackID;
    std::optional<QString> m_hiddenTrackID;
    ScheduledWork m_dismissWork;
    double m_stopGrace = 2.5;
    std::function<bool()> m_isExpanded = [] { return false; };
    Subscription m_registration;
};

} // namespace vesk
