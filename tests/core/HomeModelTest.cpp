// The home panel's state: which tab opens with hidden sections, the slide direction, the timer
// scrub and its ticks, the earlier sections.
#include "vesk/core/HomeModel.h"
#include "vesk/core/Preferences.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vesk::test::home_model_test {

namespace {

// Takes the hidden sections as one comma-separated string, the form in which the preference is
// stored; an empty string hides nothing.
void hide(ScopedDefaults& defaults, const char* sections)
{
    defaults->write(Pref::homeHiddenSections, QString::fromLatin1(sections));
}

} // namespace

TEST(HomeModel, OpeningChoosesAVisibleTab)
{
    struct Case {
        const char* hidden;
        HomeTab current;
        std::optional<HomeTab> asked;
        HomeTab shown;
    };
    // The tab asked for wins if visible, and without a request the current one stays if visible.
    // Otherwise the first visible tab in the order music, timer, activity, clipboard opens: in the
    // first row that is timer, although the current activity tab is visible too. With everything
    // hidden, music opens anyway.
    const std::vector<Case> cases{
        {"clipboard,music", HomeTab::activity, HomeTab::clipboard, HomeTab::timer},
        {"", HomeTab::activity, std::nullopt, HomeTab::activity},
        {"activity", HomeTab::activity, std::nullopt, HomeTab::music},
        {"music,timer,activity,clipboard", HomeTab::timer, HomeTab::clipboard, HomeTab::music},
        {"", HomeTab::music, HomeTab::clipboard, HomeTab::clipboard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hidden);
        ScopedDefaults defaults;
        hide(defaults, c.hidden);
        HomeModel model;
        model.tab().set(c.current);
        int opens = 0;
        auto watch = model.isOpen().observe([&](bool) { ++opens; });
        model.open(c.asked);
        // Opening an open panel keeps the tab and does not announce isOpen again, so the count
        // stays at 1.
        model.open(c.asked);
        EXPECT_EQ(model.tab().value(), c.shown);
        EXPECT_TRUE(model.isOpen().value());
        EXPECT_EQ(opens, 1);
    }
}

TEST(HomeModel, TheDirectionFollowsTabOrderAndEveryAssignmentAnnounces)
{
    HomeModel model;
    int announced = 0;
    auto watch = model.tab().observe([&](HomeTab) { ++announced; });
    model.tab().set(HomeTab::activity);
    EXPECT_TRUE(model.forward());
    model.tab().set(HomeTab::timer);
    EXPECT_FALSE(model.forward());
    // Choosing the current tab again counts as not forward, yet it is announced like the others.
    model.tab().set(HomeTab::timer);
    EXPECT_FALSE(model.forward());
    model.tab().set(HomeTab::clipboard);
    EXPECT_TRUE(model.forward());
    EXPECT_EQ(announced, 4);
}

TEST(HomeModel, ScrubbingTurnsDragsIntoMinutesAndTicksOnWholeMinutes)
{
    struct Case {
        int start;
        double width;
        int minutes;
    };
    // 11 units of width make one minute, and dragging left adds. -110 gives 15 + 10 = 25; 200
    // would give about -3 and stops at 1; 175 + 10 stops at 180. Halves round up: -5.5 gives 15.5
    // and so 16, while 5.5 gives 14.5 and so 15.
    for (const Case& c : std::vector<Case>{{15, -110, 25}, {15, 200, 1}, {175, -110, 180}, {15, -5.5, 16}, {15, 5.5, 15}}) {
        SCOPED_TRACE(c.width);
        HomeModel model;
        model.timerMinutes().set(c.start);
        model.scrubTimer(QSizeF(c.width, 40));
        EXPECT_EQ(model.timerMinutes().value(), c.minutes);
    }

    HomeModel model;
    int ticks = 0;
    model.onScrubTick = [&] { ++ticks; };
    model.timerMinutes().set(14);
    model.scrubTimer(QSizeF(-0.4 * 11, 0)); // 14.4: stays 14
    EXPECT_EQ(ticks, 0);
    // The width is the whole distance since the drag began, not a step since the last call: 14 +
    // 0.6 = 14.6. Adding it to the previous 14.4 would give 15.0.
    model.scrubTimer(QSizeF(-0.6 * 11, 0)); // 14.6: 15
    EXPECT_EQ(ticks, 1);
    model.scrubTimer(QSizeF(-1.4 * 11, 0)); // 15.4: still 15
    EXPECT_EQ(ticks, 1);
    EXPECT_NEAR(*model.dragValue().value(), 15.4, 1e-9);

    // Closing ends the scrub and the earlier sections; the next scrub starts from the minutes.
    model.toggleEarlier(HomeTab::activity);
    model.toggleEarlier(HomeTab::clipboard);
    model.toggleEarlier(HomeTab::activity);
    EXPECT_EQ(model.showingEarlier().value(), std::set<HomeTab>{HomeTab::clipboard});
    int dragAnnouncements = 0;
    auto watch = model.dragValue().observe([&](const std::optional<double>&) { ++dragAnnouncements; });
    model.close();
    model.close();
    EXPECT_EQ(dragAnnouncements, 2); // cleared on every close, even a closed panel's
    EXPECT_TRUE(model.showingEarlier().value().empty());
    // A new drag starts from the 15 minutes now set, so one minute less is 14. A start kept from
    // the old drag would give 13.
    model.scrubTimer(QSizeF(11, 0));
    EXPECT_EQ(model.timerMinutes().value(), 14);
}

} // namespace vesk::test::home_model_test
