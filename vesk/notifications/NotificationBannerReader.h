#pragma once

#include "vesk/core/Clock.h"
#include "vesk/core/Scheduler.h"
#include "vesk/notifications/Banner.h"
#include "vesk/notifications/BannerParser.h"
#include "vesk/notifications/BannerWindow.h"
#include "vesk/notifications/CallBanner.h"
#include "vesk/notifications/MonotonicClock.h"
#include "vesk/notifications/NotificationCenterFlags.h"
#include "vesk/platform/Accessibility.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace vesk {

class IslandVisibility;
class Screens;
class SerialQueue;

// Looks at Notification Center's windows again and again, reads every banner and call alert in
// them on the scan queue, and hands the results to the main thread, where new banners and changes
// of the call alert become callbacks. A look repeats every 3 s when nothing happens and every 0.6 s
// while busy (a call alert is up or the banners changed less than 8 s ago); an observer on
// Notification Center brings the next look forward to 0.12 s; slow looks back off up to 30 s. While
// the call side reports ringing, a call watch checks twice a second for a call alert.
//
// All state belongs to the main thread; only the reads of a scan run on the scan queue.
class NotificationBannerReader final : public QObject {
    Q_OBJECT
public:
    using Banner = vesk::Banner;
    using CallBanner = vesk::CallBanner;
    using Post = std::function<void(std::function<void()>)>;
    // Time spent handing banners on per turn of the main queue, at least one banner: as long as
    // the loop's other work took since the last hand-on (half the thread while banners wait), within
    // these bounds.
    static constexpr double deliverySliceSeconds = 0.02;
    static constexpr double deliverySliceMostSeconds = 0.1;

    // Where the steps run: `scan` on the serial queue "vesk.banner-scan" (made by the reader when
    // empty), `main` at the next turn of the main queue (postToMain when empty). With the reader's
    // own queue, `scanHere` may answer true for a scan that runs at once on the main thread: a
    // tree held in this process with a few elements reads in microseconds, where handing it to the
    // queue and back would wake two threads every look.
    struct Queues {
        Post scan;
        Post main;
        std::function<bool()> scanHere;
    };

    NotificationBannerReader(Accessibility& ax, const Screens& screens, IslandVisibility& visibility,
                             std::shared_ptr<Scheduler> scheduler, Clock clock = systemClock(),
                             MonotonicClock monotonic = steadyClock(), Queues queues = {});
    ~NotificationBannerReader() override;

    std::function<void(const Banner&)> onBanner;
    // A banner already delivered whose texts changed in place (its sender replaced it).
    std::function<void(const Banner&)> onBannerChanged;
    std::function<void(const std::optional<CallBanner>&)> onCall;
    std::function<void()> onCallSpotted;
    // Runs when the call watch starts, so cached readings of an earlier call's picture are dropped.
    std::function<void()> onCallWatchStarted;
    // Which applications place calls: their alerts' other banners are left out of a look, and
    // their missed-call notices go to the call side.
    CallAppTest isCallApp = BannerWords::isCallApp;
    // Which applications' banners announce songs the island already shows ("Hide song banners").
    std::function<bool(const std::optional<QString>& appName)> isMusicApp = BannerWords::isMusicApp;

    void start();
    // Ends the look cycle. What was taken stays known, so nothing is delivered twice after a start.
    void stop();
    void watchCalls(bool on);
    // Hands on at once every banner taken but not yet delivered: the app is quitting, and the
    // server's copy goes with it.
    void deliverAllPending();

    bool running() const { return m_running; }
    bool busy() const { return m_busy; }
    bool primed() const { return m_primed; }
    bool scanning() const { return m_scanning; }
    bool callWatchRunning() const { return m_callWatch.isPending(); }
    int observerHits() const { return m_observerHits; }
    int slowLooks() const { return m_slowLooks; }
    qint64 observedPID() const { return m_observedPID; }
    const std::optional<QString>& lastCallKey() const { return m_lastCallKey; }

    BannerParser& parser() { return m_parser; }
    BannerWindow& bannerWindow() { return m_window; }
    NotificationCenterFlags& flags() { return m_flags; }

    // Closes a banner by its close or dismiss action, else its close button; answers the outcome:
    // "action", "action failed", "button", "button failed" or "no close control".
    static QString closeBanner(Accessibility& ax, const AXElement& element);
    // "music app banner closed: " and the outcome, or "no element".
    QString closeSongBanner(const Banner& banner);

    static std::size_t bannerKey(const Banner& banner) { return vesk::bannerKey(banner); }
    // Which notification a banner is: its element while it has one, else its key.
    using Identity = std::pair<quint64, std::size_t>;
    static Identity bannerIdentity(const Banner& banner, std::size_t key);
    static QString callKey(const CallBanner& banner);

private:
    void look();
    void scheduleLook(double after);
    void finishLook(double start);
    void observeNotificationCenter(qint64 pid);
    void observerFired(const QString& notification);
    void scan(qint64 pid, double start);
    void handleScan(const BannerScan& scan, double start);
    void startCallWatch();
    void callWatchTick();
    void callAlertSpotted();
    // Hands on the banners taken but not yet delivered, a slice of time per turn of the main
    // queue, so a burst of thousands never holds the main thread for long.
    void deliverPending();
    bool containsCallAlert(const AXElement& element, int depth) const;
    std::optional<qint64> readyPID() const;

    Accessibility& m_ax;
    IslandVisibility& m_visibility;
    std::shared_ptr<Scheduler> m_scheduler;
    Clock m_clock;
    MonotonicClock m_monotonic;
    Queues m_queues;
    NotificationCenterFlags m_flags;
    BannerParser m_parser;
    BannerWindow m_window;

    std::optional<QString> m_lastCallKey;
    ScheduledWork m_timer;
    // Banner identity → its key when last delivered; an entry lives while its banner is on screen.
    QHash<Identity, std::size_t> m_seen;
    QList<Banner> m_lastBanners; // of the last scan handled: the same list again changed nothing
    bool m_primed = false;
    int m_slowLooks = 0;
    bool m_busy = false;
    bool m_running = false;
    std::shared_ptr<AXObserver> m_observer;
    qint64 m_observedPID = 0;
    ScheduledWork m_callWatch;
    int m_observerHits = 0;
    bool m_scanning = false;
    QSet<std::size_t> m_lastKeys;
    QDateTime m_changedAt;
    bool m_resumeRegistered = false;
    QList<Banner> m_pending;
    bool m_drainPosted = false;
    std::optional<double> m_handedOnUntil; // monotonic end of the last hand-on while banners waited
    // Last, so it is stopped (and its queued reads finished) before anything it reads goes away.
    std::unique_ptr<SerialQueue> m_scanQueue;
};

} // namespace vesk
