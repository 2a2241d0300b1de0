/*
 * Polls the accessibility tree of the notification centre and hands on new banners, changed ones
 * and the state of a call. look() checks the conditions and posts scan() to the scan queue; the
 * result returns to handleScan() on the main queue, which compares it with the last scan, and
 * finishLook() sets the next timer. Observer events merely bring the next look forward. New
 * banners wait in m_pending and go out in timed slices. A separate half-second watch can search
 * for a call alert between the slower looks.
 */
#include "vesk/notifications/NotificationBannerReader.h"

#include "vesk/core/Defaults.h"
#include "vesk/core/MainThread.h"
#include "vesk/core/SerialQueue.h"
#include "vesk/island/model/IslandVisibility.h"
#include "vesk/notifications/AccessibilityHelpers.h"
#include "vesk/notifications/NotificationText.h"
#include "vesk/notifications/NotificationTrace.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// Read anew at each use, so a change of the setting applies from the next scan. Unset means
// hidden.
bool hideMusicBanners()
{
    return Defaults::standard().boolValue(Pref::keyName(Pref::notificationsHideMusicBanners.name)).value_or(true);
}

bool findCloseButton(Accessibility& ax, const AXElement& element, int depth, AXElement& found)
{
    // The start is depth 0 and its children are what is examined, so buttons down to six levels
    // below it are found.
    if (depth > 5)
        return false;
    for (const AXElement& child : axChildren(ax, element)) {
        if (axText(ax, child, QStringLiteral("AXRole")) == QLatin1String("AXButton")) {
            QStringList words;
            for (const char* attribute : {"AXDescription", "AXTitle", "AXIdentifier"})
                if (const auto t = axText(ax, child, QString::fromLatin1(attribute)))
                    words << *t;
            // Any of the three texts will do, in any case: a description "Close All" matches. A
            // button that does not match is still searched for one inside it.
            if (words.join(u' ').toLower().contains(QLatin1String("close"))) {
                found = child;
                return true;
            }
        }
        if (findCloseButton(ax, child, depth + 1, found))
            return true;
    }
    return false;
}

} // namespace

NotificationBannerReader::NotificationBannerReader(Accessibility& ax, const Screens& screens, IslandVisibility& visibility,
                                                   std::shared_ptr<Scheduler> scheduler, Clock clock,
                                                   MonotonicClock monotonic, Queues queues)
    : m_ax(ax)
    , m_visibility(visibility)
    , m_scheduler(std::move(scheduler))
    , m_clock(std::move(clock))
    , m_monotonic(std::move(monotonic))
    , m_queues(std::move(queues))
    , m_parser(ax)
    , m_window(ax, screens, m_parser, m_flags, m_scheduler, m_clock, m_monotonic)
{
    // Only queues the caller did not supply are filled in.
    if (!m_queues.scan) {
        m_scanQueue = std::make_unique<SerialQueue>("vesk.banner-scan");
        // When scanHere answers true the job runs at once on the calling thread, so a scan can be
        // over before look() goes on.
        m_queues.scan = [queue = m_scanQueue.get(), here = m_queues.scanHere](std::function<void()> job) {
            if (here && here())
                job();
            else
                queue->async(std::move(job));
        };
    }
    if (!m_queues.main)
        m_queues.main = [this](std::function<void()> job) { postToMain(this, std::move(job)); };
    // Passed as a question, not a value, so the window side sees each start and stop.
    m_window.setReaderRunning([this] { return m_running; });
}

NotificationBannerReader::~NotificationBannerReader() = default;

NotificationBannerReader::Identity NotificationBannerReader::bannerIdentity(const Banner& banner, std::size_t key)
{
    // With an element the texts stay out of the identity, so new texts in the same element make a
    // changed banner. Without one the text key is the identity, and new texts make a new banner.
    if (banner.element && !banner.element->isNull())
        return {banner.element->id(), 0};
    return {0, key};
}

QString NotificationBannerReader::callKey(const CallBanner& banner)
{
    // The buttons count by presence alone: "Office|mobile|true|false" is a call that can be
    // answered but not ended. A button that appears or goes makes a new key and so a new report.
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    return banner.name + u'|' + banner.detail.value_or(QString()) + u'|' + flag(banner.answer.has_value()) + u'|'
        + flag(banner.end.has_value());
}

void NotificationBannerReader::start()
{
    // Set before look(), since readyPID() and scheduleLook() do nothing useful while it is false.
    m_running = true;
    // Registered once for the reader's life, so repeated starts do not pile up callbacks. A resume
    // after stop() sets no timer and starts no scan.
    if (!m_resumeRegistered) {
        m_resumeRegistered = true;
        m_visibility.onResume([reader = QPointer(this)] {
            if (reader)
                reader->look();
        });
    }
    look();
}

void NotificationBannerReader::stop()
{
    m_callWatch.cancel();
    m_running = false;
    m_timer.cancel();
    m_observer.reset();
    m_window.setObserver(nullptr);
    // Forgetting the process makes the next start create its observer again. m_seen is kept, so
    // banners still on screen are not handed on a second time.
    m_observedPID = 0;
    m_primed = false;
}

void NotificationBannerReader::watchCalls(bool on)
{
    if (!on) {
        m_callWatch.cancel();
        return;
    }
    // Turning on a watch that already runs leaves its timing alone.
    if (m_callWatch.isPending())
        return;
    if (onCallWatchStarted)
        onCallWatchStarted();
    m_parser.clearCallDescriptionTraced();
    startCallWatch();
}

std::optional<qint64> NotificationBannerReader::readyPID() const
{
    // Running, visible and trusted are all needed before the process is looked up. Without an
    // answer look() just tries again later.
    if (!m_running || !m_visibility.visible.value() || !m_ax.isTrusted())
        return std::nullopt;
    return notificationCenterPID(m_ax);
}

void NotificationBannerReader::look()
{
    // Taken before anything else and passed through to finishLook(), so the measured time includes
    // waiting in the queues and handling the result.
    const double start = m_monotonic();
    if (m_flags.notificationCenterInUse) {
        scheduleLook(0.6);
        return;
    }
    m_window.guardBannerWindow(QStringLiteral("look"));
    // No timer is needed here: the scan under way ends in finishLook(), which sets one.
    if (m_scanning)
        return;
    if (const auto pid = readyPID()) {
        observeNotificationCenter(*pid);
        if (m_flags.notificationCenterInUse) {
            scheduleLook(0.6);
            return;
        }
        // Set before the job is posted, because a queue may run it at once. Set afterwards, it
        // could overwrite the reset in handleScan() and block further scans.
        m_scanning = true;
        m_queues.scan([this, pid = *pid, start] { scan(pid, start); });
        return;
    }
    scheduleLook(m_busy ? 0.6 : 3.0);
}

void NotificationBannerReader::scheduleLook(double after)
{
    // At most one look is waiting: a new delay replaces the old one, be it shorter or longer.
    m_timer.cancel();
    if (!m_running)
        return;
    m_timer = m_scheduler->schedulePoll(after, [this] { look(); });
}

void NotificationBannerReader::finishLook(double start)
{
    // Whole milliseconds, truncated; the small allowance keeps 0.401 s from reading as 400 ms.
    const auto milliseconds = qint64(std::trunc((m_monotonic() - start) * 1000.0 + 1e-6));
    double backOff = 0;
    if (milliseconds < 401) {
        m_slowLooks = 0;
    } else {
        // Up to 400 ms passes silently, 401 to 600 ms is only traced, and from 601 ms the look
        // counts as slow.
        Trace::bannerLookTiming(milliseconds);
        if (milliseconds < 601) {
            m_slowLooks = 0;
        } else {
            ++m_slowLooks;
            // Slow looks in a row wait 6, 12, 24 and then 30 s; one look under 601 ms ends the
            // row.
            backOff = std::min(3.0 * std::pow(2.0, m_slowLooks), 30.0);
        }
    }
    // The longer wait wins, so a first slow look waits 6 s even while busy. An observer event can
    // still cut that short.
    scheduleLook(std::max(m_busy ? 0.6 : 3.0, backOff));
}

void NotificationBannerReader::observeNotificationCenter(qint64 pid)
{
    if (pid == m_observedPID)
        return;
    // Noted before the observer is made, so a failure is not repeated at each look for the same
    // process; the polling carries on without events.
    m_observedPID = pid;
    auto created = m_ax.createObserver(pid, [reader = QPointer(this)](const AXElement&, const QString& notification) {
        if (reader)
            reader->observerFired(notification);
    });
    if (!created.ok())
        return;
    const AXElement application = m_ax.applicationElement(pid);
    for (const char* name : {"AXWindowCreated", "AXCreated", "AXWindowMoved"}) {
        const QString notification = QString::fromLatin1(name);
        // Each result is only traced: one refused notification does not stop the others from being
        // added.
        Trace::bannerObserverChanged(notification, (*created.value)->addNotification(application, notification));
    }
    m_observer = *created.value;
    m_window.setObserver(m_observer);
}

void NotificationBannerReader::observerFired(const QString& notification)
{
    m_window.guardBannerWindow(notification);
    ++m_observerHits;
    Trace::bannerObserverFired(m_observerHits);
    // Each event restarts the short delay, so a burst gives one look: events at 0, 0.05 and 0.1 s
    // lead to a look at 0.22 s.
    scheduleLook(0.12);
}

// Runs on the scan queue. It gathers into a local result and leaves the comparison with earlier
// scans to handleScan().
void NotificationBannerReader::scan(qint64 pid, double start)
{
    BannerScan result;
    const AXElement application = m_ax.applicationElement(pid);
    for (const AXElement& window : axElementArray(m_ax, application, QStringLiteral("AXWindows")))
        if (axText(m_ax, window, QStringLiteral("AXSubrole")) == QLatin1String("AXSystemDialog"))
            m_parser.collectBanners(window, 0, result);
    m_parser.finishScan();
    m_queues.main([this, result, start] { handleScan(result, start); });
}

void NotificationBannerReader::handleScan(const BannerScan& scan, double start)
{
    const QList<Banner>& banners = scan.banners;
    const std::optional<AXElement>& callAlert = scan.callAlert;
    // Cleared before any return, as look() starts no scan while it is set.
    m_scanning = false;
    // Stopped or overtaken while the scan ran: the result is dropped with m_seen untouched, so its
    // banners still count as new next time.
    if (!m_running || m_flags.notificationCenterInUse) {
        finishLook(start);
        return;
    }
    m_flags.callAlertElement = callAlert;
    std::optional<CallBanner> callBanner;
    if (callAlert) {
        m_window.guardBannerWindow(QStringLiteral("call"));
        callBanner = m_parser.readCallBanner(*callAlert);
    }

    const QDateTime now = m_clock();
    // The very list of the last scan (the tree said nothing under the windows changed): the same
    // banners, so the same keys, and nothing new or changed.
    const bool sameBanners = banners.constData() == m_lastBanners.constData() && banners.size() == m_lastBanners.size();
    // Comparing addresses is enough because m_lastBanners holds on to the old list, so its memory
    // cannot have gone to another one.
    if (!sameBanners) {
        const QSet<std::size_t> keys(scan.keys.cbegin(), scan.keys.cend());
        if (keys != m_lastKeys) {
            m_lastKeys = keys;
            m_changedAt = now;
        }
    }
    // A call keeps the reader busy, and so do banners for 8 s after their set of keys last
    // changed: at 7.9 s looks still come every 0.6 s, from 8 s on every 3 s.
    if (callBanner)
        m_busy = true;
    else if (banners.isEmpty())
        m_busy = false;
    else
        m_busy = m_changedAt.isValid() && m_changedAt.msecsTo(now) < 8000;
    if (m_busy && notificationsOnlyInVesk())
        m_window.startWindowGuard();

    const std::optional<QString> callKeyNow = callBanner ? std::optional(callKey(*callBanner)) : std::nullopt;
    // Reports a new or altered call, and its end once with no value; an unchanged call is not
    // repeated.
    if ((callBanner && callKeyNow != m_lastCallKey) || (!callBanner && m_lastCallKey)) {
        m_lastCallKey = callKeyNow;
        if (!callBanner)
            m_parser.clearCallDescriptionTraced();
        Trace::callBannerState(callBanner);
        if (onCall)
            onCall(callBanner);
    }

    // vesk is the desktop's only keeper of notifications: every banner is taken once, by identity,
    // whatever the count of a scan or the first scan after a start; one changed in place is an update.
    QList<Banner> fresh;
    QList<Banner> changed;
    QList<AXElement> taken;
    if (!sameBanners) {
        QHash<Identity, std::size_t> onScreen;
        onScreen.reserve(banners.size());
        for (qsizetype i = 0; i < banners.size(); ++i) {
            const Banner& b = banners[i];
            const std::size_t key = i < scan.keys.size() ? scan.keys[i] : bannerKey(b);
            const Identity identity = bannerIdentity(b, key);
            // Two entries with one identity in a scan count once, and the first is kept.
            if (onScreen.contains(identity))
                continue;
            onScreen.insert(identity, key);
            const auto known = m_seen.constFind(identity);
            if (known == m_seen.cend()) {
                fresh << b;
                if (b.element && !b.element->isNull())
                    taken << *b.element;
            } else if (*known != key) {
                changed << b;
            }
        }
        // Replaced, not merged: a banner that left the screen is forgotten and counts as new if it
        // returns.
        m_seen = std::move(onScreen);
        m_lastBanners = banners;
    }
    m_primed = true;

    if (callBanner) {
        const QString caller = matchKey(callBanner->name);
        // During a call this drops the call application's banners, except missed calls, and
        // nameless ones titled like the caller, since onCall already reports that call.
        fresh.removeIf([&](const Banner& b) {
            if (isCallApp(b.appName) && !missedCallName(b, isCallApp))
                return true;
            return !b.appName && matchKey(b.title) == caller;
        });
    }
    if (hideMusicBanners())
        fresh.removeIf([&](const Banner& b) {
            if (!isMusicApp || !isMusicApp(b.appName))
                return false;
            Trace::musicAppBannerClosed([&] { return closeSongBanner(b); });
            return true;
        });
    // A banner still waiting for its turn takes its new texts there.
    // (Its texts are hashed only when it has no element to tell it by.)
    const auto identityOf = [](const Banner& b) {
        return bannerIdentity(b, b.element && !b.element->isNull() ? 0 : bannerKey(b));
    };
    // This way onBannerChanged is not called for a banner onBanner has yet to deliver. The waiting
    // one keeps its place in the queue.
    changed.removeIf([&](const Banner& b) {
        const Identity identity = identityOf(b);
        for (Banner& waiting : m_pending)
            if (identityOf(waiting) == identity) {
                waiting = b;
                return true;
            }
        return false;
    });
    if (!changed.isEmpty()) {
        Trace::changedNotificationBanners(changed.size());
        for (const Banner& b : changed)
            if (onBannerChanged)
                onBannerChanged(b);
    }
    // Those left out (call repeats) are handled: the server may let them go. The others are marked
    // as they are delivered.
    QSet<quint64> delivering;
    for (const Banner& b : fresh)
        if (b.element)
            delivering.insert(b.element->id());
    for (const AXElement& element : taken)
        if (!delivering.contains(element.id()))
            m_ax.setAttribute(element, QString::fromLatin1(bannerTakenAttribute), true);
    if (!fresh.isEmpty()) {
        Trace::newNotificationBanners(fresh.size());
        // Added behind those still waiting, so banners go out in the order they were found.
        m_pending += fresh;
        deliverPending();
    }
    finishLook(start);
}

void NotificationBannerReader::deliverPending()
{
    // A slice of this turn, at least one banner: many go per turn while each is cheap, and the
    // turn still ends soon when they are not. While what they set off (the live list's
    // announcements) takes longer than they do, the slice grows with it.
    const double start = m_monotonic();
    // The gap since the last slice ended shows how long other work held the turn. The next slice
    // gets that much time, within the two bounds; a first slice gets the lower bound.
    const double slice = m_handedOnUntil ? std::clamp(start - *m_handedOnUntil, deliverySliceSeconds, deliverySliceMostSeconds)
                                         : deliverySliceSeconds;
    while (!m_pending.isEmpty()) {
        // Taken off the list before the callback, so a nested delivery cannot hand it on twice.
        const Banner b = m_pending.takeFirst();
        if (onBanner)
            onBanner(b);
        // Told after the step that took it, so a server keeps the banner until then.
        if (b.element && !b.element->isNull())
            m_ax.setAttribute(*b.element, QString::fromLatin1(bannerTakenAttribute), true);
        if (m_monotonic() - start >= slice)
            break;
    }
    if (m_pending.isEmpty()) {
        // The next burst starts again with the shortest slice.
        m_handedOnUntil.reset();
        return;
    }
    m_handedOnUntil = m_monotonic();
    // One continuation at a time: a new scan may also call this while one is still queued.
    if (m_drainPosted)
        return;
    m_drainPosted = true;
    m_queues.main([this] {
        // Cleared first, so the call below can post the next continuation.
        m_drainPosted = false;
        deliverPending();
    });
}

void NotificationBannerReader::deliverAllPending()
{
    // Each call takes at least one banner. A continuation posted along the way later finds the
    // list empty and ends at once.
    while (!m_pending.isEmpty())
        deliverPending();
}

QString NotificationBannerReader::closeBanner(Accessibility& ax, const AXElement& element)
{
    // Named actions come before a search for a button. The first match decides: if it fails, the
    // failure is returned and no button is tried. An action "AXPress" described as "Close" matches
    // through its description.
    for (const QString& name : axActionNames(ax, element)) {
        const auto description = ax.actionDescription(element, name);
        const QString text = (name + u' ' + (description.ok() ? *description.value : QString())).toLower();
        if (text.contains(QLatin1String("close")) || text.contains(QLatin1String("dismiss")) || name == QLatin1String("AXCancel"))
            return ax.performAction(element, name) == AXError::success ? QStringLiteral("action") : QStringLiteral("action failed");
    }
    AXElement button;
    if (findCloseButton(ax, element, 0, button))
        return ax.performAction(button, QStringLiteral("AXPress")) == AXError::success ? QStringLiteral("button")
                                                                                       : QStringLiteral("button failed");
    return QStringLiteral("no close control");
}

QString NotificationBannerReader::closeSongBanner(const Banner& banner)
{
    const QString outcome = banner.element ? closeBanner(m_ax, *banner.element) : QStringLiteral("no element");
    return QStringLiteral("music app banner closed: ") + outcome;
}

void NotificationBannerReader::startCallWatch()
{
    m_callWatch = m_scheduler->schedule(0.5, [this] {
        // Set up again before the tick, so a callback that turns the watch off cancels the next
        // round too. The other way round, the watch would start again after it.
        startCallWatch();
        callWatchTick();
    });
}

void NotificationBannerReader::callWatchTick()
{
    // A scan under way, or the frequent looks of a busy reader, will find the alert themselves.
    if (m_busy || m_scanning)
        return;
    const auto pid = readyPID();
    if (!pid)
        return;
    // Does not set m_scanning, so a look may start meanwhile. It searches for the alert's
    // identifier alone and collects no banners.
    m_queues.scan([this, pid = *pid] {
        const AXElement application = m_ax.applicationElement(pid);
        for (const AXElement& window : axElementArray(m_ax, application, QStringLiteral("AXWindows")))
            if (containsCallAlert(window, 0)) {
                m_queues.main([this] { callAlertSpotted(); });
                return;
            }
    });
}

bool NotificationBannerReader::containsCallAlert(const AXElement& element, int depth) const
{
    // The window is depth 0, so elements down to five levels below it are checked.
    if (depth > 5)
        return false;
    if (axText(m_ax, element, QStringLiteral("AXIdentifier")) == QLatin1String("FACETIME_NOTIFICATION"))
        return true;
    for (const AXElement& child : axChildren(m_ax, element))
        if (containsCallAlert(child, depth + 1))
            return true;
    return false;
}

void NotificationBannerReader::callAlertSpotted()
{
    Trace::callAlertSpottedByWatch();
    look();
    // Usually the scan look() posted is not back yet and this gives early word of the call. If it
    // was handled at once, onCall has already reported the call and the key is set.
    if (!m_lastCallKey && onCallSpotted)
        onCallSpotted();
}

} // namespace vesk
