/*
 * Checks when pill and head-up display values count as equal, how a pill gets its default hold,
 * and how tiers convert and sort. The hold tests write the duration preference to scoped defaults
 * before building a pill, because the hold is worked out at that moment and then stays with the
 * pill.
 */
#include "vesk/core/Pill.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace vesk::test::pill_test {

using namespace vesk;

TEST(Pill, IdentityIsPerBuildAndCopiesAreEqual)
{
    const auto build = [] {
        return PillPresentation{.sourceKey = QStringLiteral("airdrop"), .symbol = QStringLiteral("checkmark.circle.fill"),
                                .title = QStringLiteral("Sent"), .hold = 3};
    };
    const PillPresentation a = build();
    // Both builds have the same field values yet differ, so equal content is not enough for
    // equality; only a copy keeps the identity.
    EXPECT_NE(a, build());
    const PillPresentation copy = a;
    EXPECT_EQ(copy, a);

    PillPresentation nan = a;
    nan.level = std::numeric_limits<double>::quiet_NaN();
    // NaN is unequal to itself, so a pill with such a level does not even equal itself, despite
    // its shared identity.
    EXPECT_NE(nan, nan);
}

TEST(Pill, DefaultHoldFollowsTheDurationPreferenceAtBuildTime)
{
    test::ScopedDefaults d;
    struct Case {
        const char* setting;
        double hold;
    };
    // The base hold is 3: short gives 3 * 0.7 = 2.1, long gives 3 * 1.7 = 5.1, and an unknown word
    // leaves it at 3.
    for (const Case c : {Case{"short", 3 * 0.7}, Case{"long", 3 * 1.7}, Case{"normal", 3.0}, Case{"other", 3.0}}) {
        d->write(Pref::pillsDuration, QString::fromLatin1(c.setting));
        const PillPresentation pill{.sourceKey = QStringLiteral("x")};
        EXPECT_DOUBLE_EQ(pill.hold, c.hold) << c.setting;
    }
    d->write(Pref::pillsDuration, QStringLiteral("short"));
    const PillPresentation before{.sourceKey = QStringLiteral("x")};
    d->write(Pref::pillsDuration, QStringLiteral("long"));
    EXPECT_DOUBLE_EQ(before.hold, 3 * 0.7); // built earlier: unaffected
}

TEST(Pill, TierRawValuesAndOrder)
{
    // Raw values run from 1 to 5; the neighbours 0 and 6 give no tier.
    EXPECT_EQ(tierFromRawValue(0), std::nullopt);
    EXPECT_EQ(tierFromRawValue(6), std::nullopt);
    EXPECT_EQ(tierFromRawValue(1), Tier::critical);
    EXPECT_EQ(tierFromRawValue(5), Tier::ambient);
    // Critical compares lowest, so an ascending sort puts it first.
    EXPECT_LT(Tier::critical, Tier::live);
    EXPECT_LT(Tier::live, Tier::media);
    EXPECT_LT(Tier::media, Tier::transient);
    EXPECT_LT(Tier::transient, Tier::ambient);
}

TEST(Pill, HeadUpDisplaysCompareAllFields)
{
    const HUDPresentation a{HUDPresentation::Kind::volume, 0.5f, false, QStringLiteral("Speakers")};
    HUDPresentation b = a;
    EXPECT_EQ(a, b);
    b.deviceName = QStringLiteral("Headphones");
    EXPECT_NE(a, b);
}

} // namespace vesk::test::pill_test
