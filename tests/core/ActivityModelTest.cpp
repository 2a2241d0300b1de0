#include "vesk/core/Activity.h"

#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vesk::test::activity_model_test {

using namespace vesk;

TEST(ActivityModel, CategoriesCompareByRankSoTransientAndNotificationArePeers)
{
    using C = ActivityCategory;
    struct Case {
        C a, b;
        bool equal, less, lessOrEqual, greater, greaterOrEqual;
    };
    const Case cases[] = {
        {C::transient, C::notification, false, false, true, false, true},
        {C::notification, C::transient, false, false, true, false, true},
        {C::critical, C::live, false, true, true, false, false},
        {C::ambient, C::notification, false, false, false, true, true},
        {C::media, C::media, true, false, true, false, true},
    };
    for (const Case& c : cases) {
        const auto label = (toString(c.a) + " vs " + toString(c.b)).toStdString();
        EXPECT_EQ(c.a == c.b, c.equal) << label;
        EXPECT_EQ(c.a < c.b, c.less) << label;
        EXPECT_EQ(c.a <= c.b, c.lessOrEqual) << label;
        EXPECT_EQ(c.a > c.b, c.greater) << label;
        EXPECT_EQ(c.a >= c.b, c.greaterOrEqual) << label;
    }

    // A stable sort keeps the input order of the two peers, whichever comes first.
    std::vector<C> list{C::ambient, C::notification, C::critical, C::transient, C::notification};
    std::stable_sort(list.begin(), list.end());
    EXPECT_EQ(list, (std::vector<C>{C::critical, C::notification, C::transient, C::notification, C::ambient}));
}

TEST(ActivityModel, RawTextMatchesCaseNamesExactly)
{
    EXPECT_EQ(activityKindFromString(QStringLiteral("fileTray")), ActivityKind::fileTray);
    EXPECT_EQ(activityKindFromString(QStringLiteral("Screenshot")), std::nullopt);
    EXPECT_EQ(activityKindFromString(QString()), std::nullopt);
    EXPECT_EQ(activityCategoryFromString(QStringLiteral("notification")), ActivityCategory::notification);
    EXPECT_EQ(activityCategoryFromString(QStringLiteral("Live")), std::nullopt);
    // Every case round-trips through its raw text, in declaration order.
    for (std::size_t i = 0; i < allActivityKinds.size(); ++i) {
        EXPECT_EQ(std::size_t(allActivityKinds[i]), i);
        EXPECT_EQ(activityKindFromString(toString(allActivityKinds[i])), allActivityKinds[i]);
    }
    for (ActivityCategory c : allActivityCategories)
        EXPECT_EQ(activityCategoryFromString(toString(c)), c);
    // Hashable: every case is its own set element.
    EXPECT_EQ(QSet<ActivityKind>(allActivityKinds.begin(), allActivityKinds.end()).size(), 11);
    EXPECT_EQ(QSet<ActivityCategory>(allActivityCategories.begin(), allActivityCategories.end()).size(), 6);
}

TEST(ActivityModel, EqualityTakesAssociatedValuesIntoAccount)
{
    EXPECT_NE(ActivityState::emerging(EmergeBeat::signal), ActivityState::emerging(EmergeBeat::neck));
    EXPECT_EQ(ActivityState::emerging(EmergeBeat::neck), ActivityState::emerging(EmergeBeat::neck));
    EXPECT_NE(ActivityState::emerging(EmergeBeat::signal), ActivityState::idle);
    EXPECT_EQ(ActivityExpiration::afterActive(5), ActivityExpiration::afterActive(5.0));
    EXPECT_NE(ActivityExpiration::afterActive(5), ActivityExpiration::untilDismissed);
    EXPECT_NE(ActivityInteraction::detail(0), ActivityInteraction::detail(1));
    EXPECT_NE(ActivityInteraction::detail(0), ActivityInteraction::none);
    EXPECT_NE(CallInfo::Phase::ended(3), CallInfo::Phase::ended(4));

    Activity a;
    a.id = QStringLiteral("n1");
    Activity b = a;
    b.seen = true;
    EXPECT_NE(a, b);
    b = a;
    b.payload = NotificationInfo{};
    EXPECT_NE(a, b);
    a.payload = CallInfo{};
    EXPECT_NE(a, b); // same identifier, different payload case
}

TEST(ActivityModel, StateTextsAreTheCaseNamesWithTheQualifiedBeat)
{
    EXPECT_EQ(toString(ActivityState::emerging(EmergeBeat::signal)), QStringLiteral("emerging(vesk.EmergeBeat.signal)"));
    EXPECT_EQ(toString(ActivityState::emerging(EmergeBeat::neck)), QStringLiteral("emerging(vesk.EmergeBeat.neck)"));
    EXPECT_EQ(toString(ActivityState::missed), QStringLiteral("missed"));
    EXPECT_EQ(toString(ActivityState::Case::emerging), QStringLiteral("emerging"));
    EXPECT_EQ(toString(ActivityInteraction::detail(1)), QStringLiteral("detail(level: 1)"));
    EXPECT_EQ(toString(ActivityInteraction::hovering), QStringLiteral("hovering"));
}

} // namespace vesk::test::activity_model_test
