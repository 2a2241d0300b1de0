/*
 * Checks the functions that turn a pill into what the detached pill draws: its beat, neck,
 * animation, blur, opacities and keys. A pill comes either from an activity, whose state decides
 * the beat, or from a PillPresentation, where a boolean decides it. The beat then feeds the blur
 * and opacity functions. The tests call these functions directly with no scene, clock or shared
 * state, so they do not depend on each other's order.
 */
#include "vesk/island/surfaces/DetachedPillLayer.h"

#include <gtest/gtest.h>

namespace vesk::test::detached_pill_layer_test {

using namespace vesk;

namespace {

// The fixed id "d" matters to the last test, which expects it back in the identity "pill-d".
Activity make(ActivityState state, ActivityKind kind = ActivityKind::download)
{
    Activity a;
    a.id = QStringLiteral("d");
    a.kind = kind;
    a.state = state;
    return a;
}

} // namespace

TEST(DetachedPill, BeatsAndNecksByState)
{
    using DetachedPill::beat;
    using DetachedPill::neckPose;
    EXPECT_EQ(beat(ActivityState::emerging(EmergeBeat::neck)), PillBeat::emerging);
    EXPECT_EQ(beat(ActivityState::visible), PillBeat::detached);
    EXPECT_EQ(beat(ActivityState::completed), PillBeat::detached);
    EXPECT_EQ(beat(ActivityState::returning), PillBeat::returning);
    // Emerging has a beat only in its neck step: the signal step comes out empty, just like the
    // states where no pill is detached.
    for (const auto& s : {ActivityState::emerging(EmergeBeat::signal), ActivityState::idle, ActivityState::interactive,
                          ActivityState::active, ActivityState::dismissed, ActivityState::expired, ActivityState::missed})
        EXPECT_FALSE(beat(s));

    // The width shrinks steadily, 54 to 40 to 28, but the height goes 22, 0, 6, so one pose cannot
    // be worked out by scaling another.
    EXPECT_EQ(neckPose(ActivityState::emerging(EmergeBeat::neck)), (NeckPose{QSizeF(54, 22), 1}));
    EXPECT_EQ(neckPose(ActivityState::visible), (NeckPose{QSizeF(40, 0), 1}));
    EXPECT_EQ(neckPose(ActivityState::returning), (NeckPose{QSizeF(28, 6), 0}));
    EXPECT_FALSE(neckPose(ActivityState::active));

    // A legacy pill carries no activity state, so its flag alone chooses between detached and
    // returning.
    PillPresentation engine;
    EXPECT_EQ(beat(IslandPill::legacy(engine, false)), PillBeat::detached);
    EXPECT_EQ(beat(IslandPill::legacy(engine, true)), PillBeat::returning);
}

TEST(DetachedPill, NecksOnlyWithMotionOnANotchedIsland)
{
    // The same emerging pill goes through three calls that differ in one flag each, so a failure
    // points at the flag that caused it.
    const auto pill = std::optional(IslandPill::ofActivity(make(ActivityState::emerging(EmergeBeat::neck))));
    EXPECT_TRUE(DetachedPill::drawsNeck(pill, false, false));
    EXPECT_FALSE(DetachedPill::drawsNeck(pill, true, false)); // reduced motion
    EXPECT_FALSE(DetachedPill::drawsNeck(pill, false, true)); // floating island
    PillPresentation engine;
    // A legacy pill has the detached beat, yet gets no neck: having a beat is not enough. The idle
    // activity after it has no beat at all.
    EXPECT_FALSE(DetachedPill::drawsNeck(IslandPill::legacy(engine, false), false, false));
    EXPECT_FALSE(DetachedPill::drawsNeck(IslandPill::ofActivity(make(ActivityState::idle)), false, false));
}

TEST(DetachedPill, AnimationsContentAndKeys)
{
    using DetachedPill::pillAnimation;
    // No pill and a pill without a beat, such as an active one further down, share the same
    // fallback animation.
    EXPECT_EQ(pillAnimation(std::nullopt), VeskMotion::pillSwap);
    EXPECT_EQ(pillAnimation(IslandPill::ofActivity(make(ActivityState::visible))), VeskMotion::emerge);
    EXPECT_EQ(pillAnimation(IslandPill::ofActivity(make(ActivityState::returning))), VeskMotion::settle);
    EXPECT_EQ(pillAnimation(IslandPill::ofActivity(make(ActivityState::active))), VeskMotion::pillSwap);
    PillPresentation engine;
    engine.sourceKey = QStringLiteral("airdrop");
    EXPECT_EQ(pillAnimation(IslandPill::legacy(engine, true)), VeskMotion::settle);
    EXPECT_EQ(pillAnimation(IslandPill::legacy(engine, false)), VeskMotion::emerge);

    // The flag turns the effect off: the emerging blur drops from 6 to 0, and returning content
    // stays at opacity 1. The layer's own opacity takes no flag, so a returning pill still fades
    // as a whole.
    EXPECT_EQ(DetachedPill::contentBlur(PillBeat::emerging, false), 6);
    EXPECT_EQ(DetachedPill::contentBlur(PillBeat::emerging, true), 0);
    EXPECT_EQ(DetachedPill::contentOpacity(PillBeat::returning, false), 0);
    EXPECT_EQ(DetachedPill::contentOpacity(PillBeat::returning, true), 1);
    EXPECT_EQ(DetachedPill::layerOpacity(PillBeat::returning), 0);
    EXPECT_EQ(DetachedPill::layerOpacity(PillBeat::detached), 1);

    // The key changes with the beat and with the returning flag, not with other details.
    const IslandSurface resting = IslandSurface::resting();
    const QString visible = DetachedPill::pillKey(resting, IslandPill::ofActivity(make(ActivityState::visible)));
    EXPECT_NE(visible, DetachedPill::pillKey(resting, IslandPill::ofActivity(make(ActivityState::returning))));
    Activity retitled = make(ActivityState::visible);
    retitled.title = QStringLiteral("other");
    EXPECT_EQ(visible, DetachedPill::pillKey(resting, IslandPill::ofActivity(retitled)));
    EXPECT_NE(DetachedPill::pillKey(resting, IslandPill::legacy(engine, false)),
              DetachedPill::pillKey(resting, IslandPill::legacy(engine, true)));
    // QString compares a null and an empty string as equal, so this accepts either form of "no
    // key".
    EXPECT_EQ(DetachedPill::pillKey(IslandSurface::home(HomeTab::music), std::nullopt), QString());

    // The two prefixes keep a source key and an activity id of the same text from being taken for
    // one pill.
    EXPECT_EQ(DetachedPill::identity(IslandPill::legacy(engine, false)), QStringLiteral("legacy-airdrop"));
    EXPECT_EQ(DetachedPill::identity(IslandPill::ofActivity(make(ActivityState::visible))), QStringLiteral("pill-d"));
}

} // namespace vesk::test::detached_pill_layer_test
