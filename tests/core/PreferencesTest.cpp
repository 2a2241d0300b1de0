/*
 * Checks how stored preferences become usable values, including when they are missing, unknown, of
 * the wrong type or contradictory. Each test works on its own scoped defaults, writes a value
 * there and then calls a free function that reads the store afresh, so a write takes effect at the
 * next call.
 */
#include "vesk/core/Preferences.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vesk::test::preferences_test {

using namespace vesk;

TEST(Preferences, PillDurationFactor)
{
    test::ScopedDefaults d;
    EXPECT_EQ(pillDurationFactor(), 1.0);
    struct Case {
        const char* stored;
        double factor;
    };
    // Matching is case-sensitive: "Short" and "LONG" count as unknown and give the neutral factor.
    for (const Case c : {Case{"short", 0.7}, Case{"long", 1.7}, Case{"normal", 1.0}, Case{"Short", 1.0}, Case{"LONG", 1.0}}) {
        d->write(Pref::pillsDuration, QString::fromLatin1(c.stored));
        EXPECT_EQ(pillDurationFactor(), c.factor) << c.stored;
    }
}

TEST(Preferences, FloatingIslandAndBoolPreferenceFallBackOnWrongTypes)
{
    test::ScopedDefaults d;
    EXPECT_TRUE(floatingIslandEnabled());
    // The text "false" is not a boolean, so the default of true holds until a real false is
    // stored.
    d->set(QStringLiteral("trial.dynamicIsland"), QStringLiteral("false"));
    EXPECT_TRUE(floatingIslandEnabled());
    d->set(QStringLiteral("trial.dynamicIsland"), false);
    EXPECT_FALSE(floatingIslandEnabled());
    EXPECT_TRUE(boolPreference(QStringLiteral("pills.battery"), true));
    // An integer zero is not taken as false either; the caller's fallback wins.
    d->set(QStringLiteral("pills.battery"), qint64(0));
    EXPECT_TRUE(boolPreference(QStringLiteral("pills.battery"), true));
}

TEST(Preferences, QuietHoursWindows)
{
    test::ScopedDefaults d;
    const auto at = [](int h, int m) { return QDateTime(QDate(2026, 3, 4), QTime(h, m)); };
    EXPECT_FALSE(isWithinQuietHours(at(23, 30))); // switched off
    d->write(Pref::focusQuietHours, true);
    struct Case {
        qint64 from, to;
        int h, m;
        bool inside;
    };
    // Bounds are minutes after midnight, start included and end excluded. 1320 to 420 is 22:00 to
    // 7:00 and wraps past midnight: 23:30 is 1410, at or after 1320, and 6:59 is 419, before 420,
    // so both are inside, while 7:00 is outside. Equal bounds, as in 600 to 600, make an empty
    // window, not a whole day.
    const Case cases[] = {
        {1320, 420, 23, 30, true}, {1320, 420, 6, 59, true},  {1320, 420, 7, 0, false}, {1320, 420, 21, 59, false},
        {540, 1020, 9, 0, true},   {540, 1020, 17, 0, false}, {600, 600, 10, 0, false},
    };
    for (const auto& c : cases) {
        d->write(Pref::focusQuietFrom, c.from);
        d->write(Pref::focusQuietTo, c.to);
        EXPECT_EQ(isWithinQuietHours(at(c.h, c.m)), c.inside) << c.from << "-" << c.to << " at " << c.h << ":" << c.m;
    }
}

TEST(Preferences, HiddenHomeSectionsParsingAndWriting)
{
    test::ScopedDefaults d;
    // The empty item, the capitalised "Music" and " activity" with its leading space match no
    // section and are dropped; the rest still count.
    d->write(Pref::homeHiddenSections, QStringLiteral("timer,,clipboard,Music, activity"));
    EXPECT_EQ(hiddenHomeSections(), (std::set<HomeTab>{HomeTab::timer, HomeTab::clipboard}));

    d->write(Pref::homeHiddenSections, QStringLiteral("activity,timer,music"));
    // The flag means visible, so false asks to hide. Three sections are hidden already, and the
    // refusal still rewrites the stored list in canonical order.
    setHiddenHomeSections(HomeTab::clipboard, false); // a fourth is refused
    EXPECT_EQ(d->read(Pref::homeHiddenSections), QStringLiteral("music,timer,activity"));
    setHiddenHomeSections(HomeTab::clipboard, true); // not hidden: rewritten in canonical order
    EXPECT_EQ(d->read(Pref::homeHiddenSections), QStringLiteral("music,timer,activity"));
    EXPECT_EQ(firstVisibleHomeTab(), HomeTab::clipboard);
    setHiddenHomeSections(HomeTab::music, true);
    EXPECT_EQ(firstVisibleHomeTab(), HomeTab::music);

    // Writing the store directly gets round the limit of three, so with nothing left visible the
    // lookup falls back to music.
    d->write(Pref::homeHiddenSections, QStringLiteral("music,timer,activity,clipboard"));
    EXPECT_EQ(firstVisibleHomeTab(), HomeTab::music);
}

} // namespace vesk::test::preferences_test
