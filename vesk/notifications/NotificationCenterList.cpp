/*
 * Finds a notification in Notification Center's accessibility tree by its title and body, and
 * presses it or runs one of its actions. A direct search comes first; when that finds nothing, a
 * route opens the list through the menu-bar clock, polls until it appears, searches again, acts,
 * and presses the clock once more to close it. The steps are chained through delayed callbacks, so
 * each one reads the tree afresh after the interface has had time to change. From the press that
 * opens the list until shortly after it closes, the route holds one count of
 * notificationCenterInUse, and every path that took the count must end in
 * releaseNotificationCenter.
 */
#include "vesk/notifications/NotificationCenterList.h"

#include "vesk/notifications/AccessibilityHelpers.h"
#include "vesk/notifications/AppActions.h"
#include "vesk/notifications/BannerWindow.h"
#include "vesk/notifications/NotificationText.h"
#include "vesk/notifications/NotificationTrace.h"
#include "vesk/platform/Screens.h"

namespace vesk {

namespace {

const QString kListRole = QStringLiteral("AXRole");
const QString kListSubrole = QStringLiteral("AXSubrole");
const QString kListIdentifier = QStringLiteral("AXIdentifier");
const QString kListPress = QStringLiteral("AXPress");
constexpr auto kMenuBarAgent = "com.apple.MenuBarAgent";
constexpr auto kClockIdentifier = "com.apple.menuextra.clock";

} // namespace

NotificationCenterList::NotificationCenterList(Accessibility& ax, const Screens& screens, BannerWindow& window,
                                               NotificationCenterFlags& flags, std::shared_ptr<Scheduler> scheduler)
    : m_ax(ax)
    , m_screens(screens)
    , m_window(window)
    , m_flags(flags)
    , m_steps(std::move(scheduler))
{
}

NotificationCenterList::Element NotificationCenterList::notificationCenterList() const
{
    const auto pid = notificationCenterPID(m_ax);
    if (!pid)
        return std::nullopt;
    for (const AXElement& window : axElementArray(m_ax, m_ax.applicationElement(*pid), QStringLiteral("AXWindows"))) {
        // Both tests are needed: collectNotificationElements searches windows of this same subrole
        // without asking whether they show the list, so the subrole alone does not tell an open
        // list.
        if (axText(m_ax, window, kListSubrole) != QLatin1String("AXSystemDialog") || !showsNotificationCenter(m_ax, window))
            continue;
        const auto found = axFindFirst(m_ax, window, 6, [&](const AXElement& e) {
            return axText(m_ax, e, kListIdentifier) == QLatin1String("AXNotificationListItems");
        });
        if (found)
            return found;
    }
    return std::nullopt;
}

// Asks the menu bar's owner for the clock first, then falls back to probing the screen. Empty when
// neither way meets an element with the clock's identifier.
NotificationCenterList::Element NotificationCenterList::findClock() const
{
    if (const QList<qint64> pids = m_ax.applicationPIDs(QString::fromLatin1(kMenuBarAgent)); !pids.isEmpty()) {
        const AXElement app = m_ax.applicationElement(pids.first());
        for (const QString& attribute : {QStringLiteral("AXExtrasMenuBar"), QStringLiteral("AXMenuBar")}) {
            const auto bar = m_ax.copyAttribute(app, attribute);
            const AXElement* barElement = bar.ok() ? std::get_if<AXElement>(&*bar.value) : nullptr;
            if (!barElement)
                continue;
            for (const AXElement& child : axChildren(m_ax, *barElement))
                if (axText(m_ax, child, kListIdentifier) == QLatin1String(kClockIdentifier))
                    return child;
        }
    }
    const auto screens = m_screens.screens();
    const double width = screens.empty() ? 1512 : screens.front().frame.width();
    // Probes leftwards from the right end of the first screen, 10 points below the top. With a
    // width of 1512 that is x = 1508, 1502 and so on down to 1358, 26 probes at most.
    for (double x = width - 4; x > width - 160; x -= 6) {
        const auto hit = m_ax.elementAtPosition(AXElement(), QPointF(x, 10));
        if (hit.ok() && axText(m_ax, *hit.value, kListIdentifier) == QLatin1String(kClockIdentifier))
            return *hit.value;
    }
    return std::nullopt;
}

QList<AXElement> NotificationCenterList::collectNotificationElements(const AXElement& application) const
{
    QList<AXElement> found;
    for (const AXElement& window : axElementArray(m_ax, application, QStringLiteral("AXWindows")))
        if (axText(m_ax, window, kListSubrole) == QLatin1String("AXSystemDialog"))
            axVisit(m_ax, window, 8, [&](const AXElement& e) {
                // The prefix takes in single notifications and stacks alike; findNotification
                // needs the stacks to expand them. An unreadable subrole becomes an empty string
                // and is left out.
                if (axText(m_ax, e, kListSubrole).value_or(QString()).startsWith(QLatin1String("AXNotificationCenter")))
                    found << e;
            });
    return found;
}

// Reads title and body from the element's direct children and passes them through matchKey, as
// findNotification does with the wanted texts, so both sides compare in the same form. A missing
// child counts as empty text.
std::pair<QString, QString> NotificationCenterList::notificationKeys(const AXElement& element) const
{
    QString title;
    QString body;
    for (const AXElement& child : axChildren(m_ax, element)) {
        const auto identifier = axText(m_ax, child, kListIdentifier);
        if (identifier == QLatin1String("title"))
            title = axText(m_ax, child, QStringLiteral("AXValue")).value_or(QString());
        else if (identifier == QLatin1String("body"))
            body = axText(m_ax, child, QStringLiteral("AXValue")).value_or(QString());
    }
    return {matchKey(title), matchKey(body)};
}

NotificationCenterList::Element NotificationCenterList::matchNotification(const QList<AXElement>& elements, const QString& titleKey,
                                                                          const QString& bodyKey) const
{
    for (const AXElement& e : elements) {
        // A stack is something to expand, not a result, even if its title matches.
        if (axText(m_ax, e, kListSubrole).value_or(QString()).contains(QLatin1String("Stack")))
            continue;
        const auto [title, body] = notificationKeys(e);
        if (title != titleKey)
            continue;
        // Without a wanted body the first equal title wins. Otherwise either body may contain the
        // other, so a shortened text still matches: "see you at" fits "see you at noon". The
        // emptiness test matters because every string contains the empty one, which would make an
        // element without a body match anything.
        if (bodyKey.isEmpty() || (!body.isEmpty() && (body.contains(bodyKey) || bodyKey.contains(body))))
            return e;
    }
    return std::nullopt;
}

// Answers before returning when the notification is already visible or there is no stack to
// expand; otherwise the answer comes after one or more waits of 0.4 s. Callers must cope with
// both.
void NotificationCenterList::findNotification(const QString& title, const QString& body, Done<Element> done)
{
    const auto pid = notificationCenterPID(m_ax);
    if (!pid)
        return done(std::nullopt);
    const AXElement app = m_ax.applicationElement(*pid);
    const QString titleKey = matchKey(title);
    const QString bodyKey = matchKey(body);
    const QList<AXElement> first = collectNotificationElements(app);
    if (const auto match = matchNotification(first, titleKey, bodyKey))
        return done(match);
    // Expand the stacks of the first collection, one at a time, until the notification shows.
    auto next = std::make_shared<std::function<void(qsizetype)>>();
    *next = [this, app, titleKey, bodyKey, first, done, weakNext = std::weak_ptr(next)](qsizetype index) {
        for (; index < first.size(); ++index) {
            const AXElement& stack = first[index];
            if (!axText(m_ax, stack, kListSubrole).value_or(QString()).contains(QLatin1String("Stack")))
                continue;
            for (const QString& name : axActionNames(m_ax, stack)) {
                if (actionLabel(name) != QLatin1String("show details"))
                    continue;
                m_ax.performAction(stack, name);
                // The function holds only a weak pointer to itself, since a strong one would be a
                // cycle that is never freed. The waiting step takes the strong pointer, which
                // keeps the function alive after findNotification has returned.
                const auto again = weakNext.lock();
                // The wait lets the expanded stack appear before the tree is collected again. If
                // there is still no match, the walk goes on with the next element of the first
                // collection, so stacks that appear later are not expanded themselves.
                m_steps.after(0.4, [this, app, titleKey, bodyKey, done, again, index] {
                    if (const auto match = matchNotification(collectNotificationElements(app), titleKey, bodyKey))
                        return done(match);
                    (*again)(index + 1);
                });
                return;
            }
        }
        done(std::nullopt);
    };
    (*next)(0);
}

bool NotificationCenterList::press(const AXElement& element)
{
    if (!axActionNames(m_ax, element).contains(kListPress))
        return false;
    const std::int32_t code = m_ax.performAction(element, kListPress);
    // cannotComplete can mean that the reply did not come in time although the press took effect,
    // so it counts as done; reporting a refusal could lead to a second press.
    return code == AXError::success || code == AXError::cannotComplete;
}

// Permits the route only while notifications are shown in vesk alone and the banner window, if
// there is one, lies off screen.
bool NotificationCenterList::routeAllowed() const
{
    if (!notificationsOnlyInVesk())
        return false;
    const auto window = findBannerWindow(m_ax);
    if (!window)
        return true;
    const double x = axPosition(m_ax, *window).x();
    // With a right edge at 1512, an x of 1511 or more passes and 1400 does not; far to the left,
    // -4000 or less passes.
    return x <= -4000 || x >= screensRightEdge(m_screens) - 1;
}

void NotificationCenterList::openList(const QString& title, const QString& body, std::function<void(Opening, Element)> next)
{
    // Both are worked out before either is tested, so the trace can tell which one stopped the
    // route.
    const bool allowed = routeAllowed();
    const Element clock = findClock();
    if (!allowed || !clock) {
        Trace::listCantOpen(m_window.bannerWindowXText(), clock.has_value());
        return next(Opening::notAllowed, std::nullopt);
    }
    // Taken before the press, so looks and the window guard already hold still when the list
    // starts to move. The early return above has taken nothing and so releases nothing.
    ++m_flags.notificationCenterInUse;
    m_ax.performAction(*clock, kListPress);
    // The callback's flag is ignored: whether or not the window was hidden, polling for the list
    // decides what happens next.
    m_window.hideBannerWindowWhenShown(1.0, [this, title, body, next = std::move(next)](bool) { waitForList(1, title, body, next); });
}

void NotificationCenterList::waitForList(int check, const QString& title, const QString& body, std::function<void(Opening, Element)> next)
{
    m_steps.after(0.1, [this, check, title, body, next = std::move(next)] {
        const Element list = notificationCenterList();
        if (!list) {
            // Checks 1 to 15 come 0.1 s apart, so the list has about 1.5 s to show up before the
            // route gives up.
            if (check < 15)
                return waitForList(check + 1, title, body, next);
            Trace::listOpened(false);
            // The caller does not run closeList after didNotOpen, so the hold has to be given back
            // here.
            releaseNotificationCenter(0);
            return next(Opening::didNotOpen, std::nullopt);
        }
        Trace::listOpened(true);
        findNotification(title, body, [this, title, body, next](Element element) {
            if (element)
                return next(Opening::opened, element);
            const Element shown = notificationCenterList();
            if (!shown)
                return next(Opening::opened, std::nullopt);
            for (const AXElement& child : axChildren(m_ax, *shown)) {
                if (axText(m_ax, child, kListIdentifier) != QLatin1String("AXShowHistoryButton"))
                    continue;
                // The notification may sit in the history, which is shown only after this button
                // is pressed. The search is then repeated once, and its answer is final even when
                // empty.
                m_ax.performAction(child, kListPress);
                m_steps.after(0.4, [this, title, body, next] {
                    findNotification(title, body, [next](Element again) { next(Opening::opened, again); });
                });
                return;
            }
            // Not finding the notification still counts as opened, because the list is up and the
            // caller must go on to closeList.
            next(Opening::opened, std::nullopt);
        });
    });
}

void NotificationCenterList::closeList(std::function<void()> answer)
{
    m_steps.after(0.3, [this, answer = std::move(answer)] {
        // The clock press toggles the list, so it is made only while the list is still there; if
        // acting on the notification already closed it, a press would open it again.
        if (notificationCenterList())
            if (const Element clock = findClock())
                m_ax.performAction(*clock, kListPress);
        // This only starts the release. The answer below runs while the count is still held, so a
        // route begun from it overlaps with this one.
        releaseNotificationCenter(0);
        answer();
    });
}

// Waits for the list to vanish, through up to 30 passes or about 3 s, then gives the count back
// even if the list is still up, so a stuck list cannot hold the looks for good.
void NotificationCenterList::releaseNotificationCenter(int pass)
{
    // Passes while the list is still there wait 0.1 s; the others go by at once.
    for (; pass < 30; ++pass) {
        if (notificationCenterList()) {
            m_steps.after(0.1, [this, pass] { releaseNotificationCenter(pass + 1); });
            return;
        }
    }
    // The extra 0.4 s covers the time the list takes to settle after it is gone. The count is
    // lowered by one, not cleared, as another route may hold its own.
    m_steps.after(0.4, [this] {
        if (m_flags.notificationCenterInUse > 0)
            --m_flags.notificationCenterInUse;
    });
}

void NotificationCenterList::openThroughList(const QString& title, const QString& body, Done<BannerActionResult> done)
{
    runListRoute<BannerActionResult>(
        title, body,
        [this](Element element, Done<BannerActionResult> answer) {
            if (!element)
                return answer(BannerActionResult::notFound);
            answer(press(*element) ? BannerActionResult::list : BannerActionResult::refused);
        },
        BannerActionResult::noList, BannerActionResult::notFound, std::move(done));
}

// Differs from openThroughList only in what is done with the element found: the action titled
// actionTitle runs instead of a press.
void NotificationCenterList::performActionThroughList(const QString& title, const QString& body, const QString& actionTitle,
                                                      Done<BannerActionResult> done)
{
    runListRoute<BannerActionResult>(
        title, body,
        [this, actionTitle](Element element, Done<BannerActionResult> answer) {
            if (!element)
                return answer(BannerActionResult::notFound);
            answer(performCustomAction(m_ax, *element, actionTitle) ? BannerActionResult::list : BannerActionResult::refused);
        },
        BannerActionResult::noList, BannerActionResult::notFound, std::move(done));
}

void NotificationCenterList::openNotification(const QString& title, const QString& body, Element live, Done<BannerActionResult> done)
{
    // Reading the role tests whether the element still exists. Once it does, a failed press is
    // final and answers refused; the search and the list are tried only when the element is gone
    // or was never given.
    if (live && m_ax.copyAttribute(*live, kListRole).ok())
        return done(press(*live) ? BannerActionResult::banner : BannerActionResult::refused);
    findNotification(title, body, [this, title, body, done](Element found) {
        if (found)
            return done(press(*found) ? BannerActionResult::banner : BannerActionResult::refused);
        openThroughList(title, body, done);
    });
}

} // namespace vesk
