#pragma once

#include "vesk/notifications/BannerActionResult.h"
#include "vesk/notifications/NotificationCenterFlags.h"
#include "vesk/notifications/PendingSteps.h"
#include "vesk/platform/Accessibility.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace vesk {

class BannerWindow;
class Screens;

// Reaches a notification whose banner is gone in Notification Center: finds it among the
// Notification Center windows (expanding stacks), or opens the list by pressing the menu-bar clock,
// lets a route act on it and closes the list again. Nothing is cached: every lookup reads the live
// tree. Asynchronous steps answer through their completion, on the main thread. Main thread only.
class NotificationCenterList final {
public:
    template <class T>
    using Done = std::function<void(T)>;
    using Element = std::optional<AXElement>;

    NotificationCenterList(Accessibility& ax, const Screens& screens, BannerWindow& window, NotificationCenterFlags& flags,
                           std::shared_ptr<Scheduler> scheduler);

    // Presses the live element when it still exists, else the notification found in the windows,
    // else the notification in the opened list.
    void openNotification(const QString& title, const QString& body, Element live, Done<BannerActionResult> done);
    void openThroughList(const QString& title, const QString& body, Done<BannerActionResult> done);
    // Runs one of the notification's own actions through the opened list (list, refused, notFound, noList).
    void performActionThroughList(const QString& title, const QString& body, const QString& actionTitle,
                                  Done<BannerActionResult> done);
    // Looks in Notification Center's windows as they are, expanding stacks where needed.
    void findNotification(const QString& title, const QString& body, Done<Element> done);

    // Opens the list, finds the notification, runs `act` on it (or on nothing), closes the list and
    // answers what `act` answered; `notAllowed` when the route may not run or there is no clock,
    // `didNotOpen` when the list never shows up.
    template <class R>
    void runListRoute(const QString& title, const QString& body, std::function<void(Element, Done<R>)> act, R notAllowed,
                      R didNotOpen, Done<R> done)
    {
        openList(title, body, [this, act = std::move(act), notAllowed, didNotOpen, done = std::move(done)](Opening opening, Element element) {
            if (opening == Opening::notAllowed)
                return done(notAllowed);
            if (opening == Opening::didNotOpen)
                return done(didNotOpen);
            act(element, [this, done](R result) { closeList([done, result] { done(result); }); });
        });
    }

    Element notificationCenterList() const;
    Element findClock() const;
    QList<AXElement> collectNotificationElements(const AXElement& application) const;
    std::pair<QString, QString> notificationKeys(const AXElement& element) const;
    Element matchNotification(const QList<AXElement>& elements, const QString& titleKey, const QString& bodyKey) const;
    // "AXPress" when offered: done on success or cannotComplete.
    bool press(const AXElement& element);

private:
    enum class Opening { notAllowed, didNotOpen, opened };
    void openList(const QString& title, const QString& body, std::function<void(Opening, Element)> next);
    void waitForList(int check, const QString& title, const QString& body, std::function<void(Opening, Element)> next);
    void closeList(std::function<void()> answer);
    void releaseNotificationCenter(int pass);
    bool routeAllowed() const;

    Accessibility& m_ax;
    const Screens& m_screens;
    BannerWindow& m_window;
    NotificationCenterFlags& m_flags;
    PendingSteps m_steps;
};

} // namespace vesk
