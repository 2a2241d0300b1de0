#pragma once

#include "vesk/core/HomeTab.h"
#include "vesk/core/Published.h"

#include <QSizeF>

#include <functional>
#include <optional>
#include <set>

namespace vesk {

// The home panel's state: whether it is open, on which tab (and which way the last tab change
// went), the timer tab's minutes and scrub, and which tabs show their earlier section. Every
// assignment announces, also when the value does not change. The island presenter observes
// `isOpen` and `tab`; the home panel and the island shell write through the accessors and the
// operations. Hidden tabs come from the preferences, read at each use. Main thread only.
class HomeModel {
public:
    static constexpr int minMinutes = 1;
    static constexpr int maxMinutes = 180;
    static constexpr double pointsPerMinute = 11;

    HomeModel();
    HomeModel(const HomeModel&) = delete;
    HomeModel& operator=(const HomeModel&) = delete;

    // Whether the home panel is open.
    Published<bool>& isOpen() { return m_isOpen; }
    const Published<bool>& isOpen() const { return m_isOpen; }
    // The panel's current tab; every assignment also updates `forward`.
    Published<HomeTab>& tab() { return m_tab; }
    const Published<HomeTab>& tab() const { return m_tab; }
    Published<int>& timerMinutes() { return m_timerMinutes; }
    const Published<int>& timerMinutes() const { return m_timerMinutes; }
    // The unrounded minutes of the scrub in progress; none when no scrub is in progress.
    Published<std::optional<double>>& dragValue() { return m_dragValue; }
    const Published<std::optional<double>>& dragValue() const { return m_dragValue; }
    Published<std::set<HomeTab>>& showingEarlier() { return m_showingEarlier; }
    const Published<std::set<HomeTab>>& showingEarlier() const { return m_showingEarlier; }
    // The last tab change went to a later tab.
    bool forward() const { return m_forward; }
    // Called whenever a scrub step changes the whole-minute value.
    std::function<void()> onScrubTick;

    // Opens on `tab` (its first visible replacement when hidden), or on the current tab when that
    // is visible.
    void open(std::optional<HomeTab> tab = std::nullopt);
    // Closes the panel and ends any scrub and earlier section; the tab and minutes stay.
    void close();
    void toggleEarlier(HomeTab tab);
    // A drag of `translation` (only the width counts): 11 points left add a minute.
    void scrubTimer(const QSizeF& translation);

private:
    void updateDirection(HomeTab previous, HomeTab next);

    Published<bool> m_isOpen{false};
    Published<HomeTab> m_tab{HomeTab::music};
    bool m_forward = true;
    Published<int> m_timerMinutes{15};
    Published<std::optional<double>> m_dragValue{std::nullopt};
    Published<std::set<HomeTab>> m_showingEarlier{std::set<HomeTab>{}};
    int m_dragStart = 0;
    Subscription m_direction;
};

} // namespace vesk
