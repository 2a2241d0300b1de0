// Celebrations: occasions found in messages, and the scenes as values (timing, fade and periods).
#include "NotificationTestSupport.h"

#include "vesk/core/PreferenceKeys.h"
#include "vesk/notifications/Celebration.h"

#include <gtest/gtest.h>

namespace vesk::test::celebration_test {

using namespace vesk;
using Celebration::Kind;

TEST(Celebration, DetectsTheFirstOccasionThatApplies)
{
    ScopedDefaults defaults;
    const std::vector<std::pair<QString, std::optional<Kind>>> cases{
        {"Happy Diwali and happy birthday!", Kind::birthday},
        {"Eid Mubarak", Kind::eid},
        {"Blessed Ramadan to you", Kind::eid},
        {"Happy Lunar New Year", Kind::lunarNewYear},
        {"happy new year", Kind::newYear},
        {"Holiday plans?", std::nullopt},
        {"Happy Holi!", Kind::holi},
        {"Congratulations on the job", Kind::confetti},
        {"Miss you \u2764\uFE0F", Kind::love},
        {"Merry Xmas", Kind::christmas},
        {"Happy Onam", Kind::petals},
        {"Happy Thanksgiving", Kind::autumn},
        {"Chag sameach, happy Hanukkah", Kind::hanukkah},
        {"See you at 5", std::nullopt},
    };
    for (const auto& [text, kind] : cases)
        EXPECT_EQ(Celebration::detect(text), kind) << text.toStdString();
    defaults->write(Pref::messagesCelebrations, false);
    EXPECT_EQ(Celebration::detect("Happy birthday"), std::nullopt);
    EXPECT_EQ(Celebration::tint(Kind::birthday), QColor(0xFF6B8B));
    EXPECT_EQ(Celebration::tint(Kind::confetti), QColor(0x9B8CFF));
}

TEST(Celebration, OneShotFramesRampUpFadeOutAndEnd)
{
    EXPECT_NEAR(Celebration::intensity(0.15, 1.0, false), 0.39, 1e-9) << "half at 0.15 s";
    EXPECT_NEAR(Celebration::intensity(4.19, 1.0, false), 0.0078, 1e-9) << "1 % at 4.19 s";
    EXPECT_NEAR(Celebration::intensity(20, 0.5, true), 0.39, 1e-9) << "looping: half strength, no fade";
    const auto last = Celebration::frame(Kind::confetti, 4.19, 368, 238, 1.0, false);
    ASSERT_TRUE(last);
    EXPECT_FALSE(last->capsule);
    ASSERT_FALSE(last->items.empty());
    for (const auto& item : last->items)
        EXPECT_NEAR(item.opacity, 0.0078, 1e-9);
    EXPECT_FALSE(Celebration::frame(Kind::confetti, 4.2, 368, 238, 1.0, false));
    EXPECT_TRUE(Celebration::frame(Kind::confetti, 4.2, 368, 44, 0.5, true)->capsule);
    // Every kind draws something mid-way on the card.
    for (int k = 0; k <= int(Kind::confetti); ++k)
        EXPECT_FALSE(Celebration::scene(Kind(k), 1.5, 368, 238, 0.78, false).empty()) << k;
}

TEST(Celebration, ParticlesArePureAndLoopingPeriodsStayAboveAFloor)
{
    const auto a = Celebration::scene(Kind::birthday, 1.234, 368, 238, 0.78, true);
    const auto b = Celebration::scene(Kind::birthday, 1.234, 368, 238, 0.78, true);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i].center, b[i].center);
    // On a canvas so small that a rising glyph's cycle would be 0.025 s it is held at 0.3 s: the
    // first love glyph shows at 0 and again at 0.3 s, but not at 0.01 s.
    EXPECT_EQ(Celebration::scene(Kind::love, 0.0, 368, -33, 0.78, true).size(), 1u);
    EXPECT_EQ(Celebration::scene(Kind::love, 0.01, 368, -33, 0.78, true).size(), 0u);
    EXPECT_EQ(Celebration::scene(Kind::love, 0.3, 368, -33, 0.78, true).size(), 1u);
    // A one-shot rising glyph k starts at 0.4 k + 0.2 s from below the canvas.
    const auto early = Celebration::scene(Kind::love, 0.1, 368, 238, 0.78, false);
    EXPECT_TRUE(early.empty());
    const auto first = Celebration::scene(Kind::love, 0.3, 368, 238, 0.78, false);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NEAR(first[0].center.y(), 238 + 14 - 40 * 0.1, 1e-9);
    EXPECT_EQ(first[0].pointSize, 12);
    for (double x : {0.0, 1.0, 12.5, -3.0})
        EXPECT_TRUE(Celebration::hash(x) >= 0 && Celebration::hash(x) < 1);
}

} // namespace vesk::test::celebration_test
