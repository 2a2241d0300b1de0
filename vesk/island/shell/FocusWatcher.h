#pragma once

#include "vesk/core/Clock.h"
#include "vesk/core/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <vector>

namespace vesk {

class ActivityPresenter;
class EventEngine;
class WindowList;

// Quiet mode during the user's quiet hours (only taken away again when it put it there), and the
// presenter's full-screen flag while the frontmost application covers the island's screen. Checks
// every 20 s, 0.8 s after an application or desktop switch, and at once when a setting changes.
// Main thread only.
class FocusWatcher final : public QObject {
    Q_OBJECT
public:
    static constexpr double checkInterval = 20;
    static constexpr double switchDelay = 0.8;

    // `engine` and `windows` may be null (no pill; never full screen). Checks once at once.
    FocusWatcher(ActivityPresenter& presenter, EventEngine* engine, WindowList* windows, Scheduler& scheduler,
                 Clock clock, std::function<QRectF()> screenFrame, QObject* parent = nullptr);
    ~FocusWatcher() override;

    void tick();
    bool isFrontmostAppFullScreen(const QRectF& screenFrame) const;

    // Quiet mode is on because the quiet hours turned it on.
    bool autoQuiet() const { return m_autoQuiet; }
    void setAutoQuiet(bool on) { m_autoQuiet = on; }
    // The user brought the island back during these quiet hours: no automatic quiet before they end.
    bool dismissedUntilEnd() const { return m_dismissedUntilEnd; }
    void setDismissedUntilEnd(bool dismissed) { m_dismissedUntilEnd = dismissed; }
    // The user left quiet mode by hand.
    void userEndedQuiet();

private:
    void scheduleCheck();
    void checkSoon();

    ActivityPresenter& m_presenter;
    EventEngine* m_engine;
    WindowList* m_windows;
    Scheduler& m_scheduler;
    Clock m_clock;
    std::function<QRectF()> m_screenFrame;
    ScheduledWork m_timer;
    ScheduledWork m_delayed;
    std::vector<QMetaObject::Connection> m_observers;
    bool m_autoQuiet = false;
    bool m_dismissedUntilEnd = false;
};

} // namespace vesk
