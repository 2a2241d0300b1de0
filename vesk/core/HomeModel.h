#pragma once

#include "vesk/core/HomeTab.h"
#include "vesk/core/Published.h"

namespace vesk {

// The home panel's state: whether it is open and on which tab. The island presenter observes both
// published values; the home panel and the island shell write them.
class HomeModel {
public:
    HomeModel() = default;
    HomeModel(const HomeModel&) = delete;
    HomeModel& operator=(const HomeModel&) = delete;

    // Whether the home panel is open.
    Published<bool>& isOpen() { return m_isOpen; }
    const Published<bool>& isOpen() const { return m_isOpen; }
    // The panel's current tab.
    Published<HomeTab>& tab() { return m_tab; }
    const Published<HomeTab>& tab() const { return m_tab; }

    // Closes the home panel.
    void close();

private:
    Published<bool> m_isOpen{false};
    Published<HomeTab> m_tab{HomeTab::music};
};

} // namespace vesk
