// The output volume provider and the volume-key tap against the in-memory sound server and keys.
#include "SystemTestSupport.h"

#include "support/TestSupport.h"
#include "vesk/core/Defaults.h"
#include "vesk/platform/sim/SimOutputAudio.h"
#include "vesk/platform/sim/SimVolumeKeys.h"
#include "vesk/system/CoreAudioVolumeProvider.h"
#include "vesk/system/MediaKeyTap.h"

#include <gtest/gtest.h>

namespace vesk::test::volume_test {

using namespace vesk;
using namespace vesk::test;

namespace {

// Checks how output volume is followed and changed, using an in-memory sound server in place of a
// real one. Changes made to a sink reach the provider, which filters them and passes volume events
// to the rig's list; commands go the other way and alter the sink or are refused. The key tap
// reads the same audio state but sends its commands to a recording route, so a key press doesn't
// move the sink. Its part of the tests covers the level arithmetic, the saved setting, and what
// happens when the keys can't be taken.
struct VolumeRig {
    SimOutputAudio audio;
    std::vector<VolumeInfo> events;

    VolumeRig()
    {
        // Sink 3 is the default below, at 0.5 and not muted; sink 7 is there to be ignored first
        // and switched to later.
        audio.addSink({3, QStringLiteral("Speakers"), 0.5f, false, true, true});
        audio.addSink({7, QStringLiteral("Headphones"), 0.2f, false, true, true});
        audio.defaultIndex = 3;
    }
    EventSink sink()
    {
        return [this](const SystemEvent& e) {
            // A fatal check leaves the callback here, before the dereference below would read a
            // volume the event doesn't have.
            ASSERT_EQ(e.kind(), SystemEvent::Case::volumeChanged);
            events.push_back(*e.volume());
        };
    }
};

CommandResult run(CapabilityProvider& p, const SystemCommand& c)
{
    std::optional<CommandResult> answer;
    p.perform(c, [&](CommandResult r) { answer = r; });
    // Records an unanswered command as a failure. The fallback on the next line avoids reading an
    // empty optional, but it is an ok result and could pass for success without this check.
    EXPECT_TRUE(answer.has_value());
    return answer.value_or(CommandResult::ok());
}

} // namespace

TEST(CoreAudioVolumeProvider, ReportsRealChangesOfTheDefaultSinkOnly)
{
    VolumeRig rig;
    CoreAudioVolumeProvider provider(rig.audio);
    EXPECT_EQ(provider.device(), 3u) << "the device id is the sink index";
    provider.start(rig.sink());
    EXPECT_TRUE(rig.events.empty()) << "the first reading is silent";

    // The step from 0.5 is 0.0005, under the threshold.
    rig.audio.changeSink(3, 0.5005f, false);
    EXPECT_TRUE(rig.events.empty()) << "a change under 0.001 is no change";
    // The level is the same as before and just the mute flag differs, which is enough for an
    // event. The event carries the 0.5005 that was too small a change to report by itself.
    rig.audio.changeSink(3, 0.5005f, true);
    ASSERT_EQ(rig.events.size(), 1u);
    EXPECT_EQ(rig.events[0], (VolumeInfo{0.5005f, true, AudioDevice{3, QStringLiteral("Speakers")}}));

    rig.audio.changeSink(7, 0.9f, false);
    EXPECT_EQ(rig.events.size(), 1u) << "other sinks are not followed";

    int stateChanges = 0;
    provider.setStateDidChange([&] { ++stateChanges; });
    // The new device's level becomes the base for later comparisons without an event. The switch
    // is announced through the state callback, since what the provider can do depends on the
    // device.
    rig.audio.switchDefault(7);
    EXPECT_EQ(stateChanges, 1);
    EXPECT_EQ(rig.events.size(), 1u) << "switching devices shows nothing";
    rig.audio.changeSink(7, 0.3f, false);
    ASSERT_EQ(rig.events.size(), 2u);
    EXPECT_EQ(rig.events[1].device, (AudioDevice{7, QStringLiteral("Headphones")}));

    provider.stop();
    rig.audio.changeSink(7, 0.8f, false);
    EXPECT_EQ(rig.events.size(), 2u) << "stopped, it reports nothing";
}

// Refusals depend on the device's state at the time of the command, so the test takes abilities
// away from one sink step by step and then removes the default altogether.
TEST(CoreAudioVolumeProvider, CommandsAndTheirRefusals)
{
    VolumeRig rig;
    CoreAudioVolumeProvider provider(rig.audio);
    provider.start(rig.sink());
    // The method names the sound server as it names itself.
    EXPECT_EQ(provider.state(Capability::volume).method, QStringLiteral("pulseaudio"));
    rig.audio.server.clear();
    EXPECT_EQ(provider.state(Capability::volume).method, QStringLiteral("Sound server"));

    // Levels outside 0 to 1 are clamped and accepted, not refused: 1.3 is written as 1.0 and -0.2
    // as 0.0.
    struct Case {
        float asked;
        float written;
    } cases[] = {{1.3f, 1.0f}, {-0.2f, 0.0f}, {0.42f, 0.42f}};
    for (const Case& c : cases) {
        EXPECT_EQ(run(provider, SystemCommand::setVolume(c.asked)), CommandResult::ok());
        EXPECT_FLOAT_EQ(rig.audio.sinks[3].volume, c.written) << c.asked;
    }
    EXPECT_EQ(run(provider, SystemCommand::toggleMute()), CommandResult::ok());
    EXPECT_TRUE(rig.audio.sinks[3].muted);
    EXPECT_EQ(run(provider, SystemCommand::startTimer(60)), CommandResult::unsupported("Not a volume command"));

    rig.audio.writeError = -3;
    EXPECT_EQ(run(provider, SystemCommand::setVolume(0.5f)), CommandResult::failed("Sound server error -3"));
    // Cleared so that the refusals below come from the device's abilities and not from a failing
    // write.
    rig.audio.writeError = 0;

    rig.audio.sinks[3].hasMute = false;
    EXPECT_EQ(run(provider, SystemCommand::toggleMute()), CommandResult::unsupported("Device can't be muted"));
    // The sink still can't be muted, yet the answer changes: missing software volume is tested
    // before missing mute.
    rig.audio.sinks[3].hasVolume = false;
    EXPECT_EQ(run(provider, SystemCommand::toggleMute()),
              CommandResult::unsupported("The current output device has no software volume"));
    EXPECT_EQ(provider.state(Capability::volume).reason, QStringLiteral("“Speakers” has no software volume control"));

    rig.audio.switchDefault(std::nullopt);
    EXPECT_EQ(provider.state(Capability::volume).reason, QStringLiteral("No output device"));
    // A command gets the same words with no device as with one lacking volume; the state's reason
    // is where the two cases differ.
    EXPECT_EQ(run(provider, SystemCommand::setVolume(0.5f)),
              CommandResult::unsupported("The current output device has no software volume"));
}

TEST(MediaKeyTap, TheVolumeGrid)
{
    struct Case {
        float level;
        bool up;
        bool fine;
        float target;
    } cases[] = {
        {0.5f, true, false, 0.5625f},   {0.5f, true, true, 0.515625f}, {0.03f, false, false, 0.0f},
        {0.53f, false, false, 0.4375f}, {0.98f, true, false, 1.0f},    {0.0f, false, true, 0.0f},
        {1.0f, true, false, 1.0f},      {0.3f, true, false, 0.375f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(MediaKeyTap::targetLevel(c.level, c.up, c.fine), c.target)
            << c.level << (c.up ? " up" : " down") << (c.fine ? " fine" : "");
}

TEST(MediaKeyTap, PressesBecomeCommandsWhileOn)
{
    ScopedDefaults defaults;
    const TraceMark mark;
    VolumeRig rig;
    SimVolumeKeys keys;
    RecordingRoute route;
    auto scheduler = std::make_shared<ManualScheduler>();
    MediaKeyTap tap(keys, rig.audio, route.route(), scheduler);
    EXPECT_FALSE(tap.enabled().value()) << "off when the setting is absent";
    keys.press(VolumeKeys::Key::raiseVolume);
    EXPECT_TRUE(route.sent.isEmpty()) << "the keys stay the desktop's while off";

    tap.setEnabled(true);
    EXPECT_EQ(defaults->read(Pref::volumeKeysReplaceOverlay), true);
    EXPECT_EQ(mark.lines("media key tap"), QStringList{"media key tap: on"});
    keys.press(VolumeKeys::Key::raiseVolume);
    keys.press(VolumeKeys::Key::raiseVolume, true);
    keys.press(VolumeKeys::Key::mute);
    // Both raises start from 0.5 because the recording route leaves the sink alone: 0.5 + 1/16 =
    // 0.5625 and, with the fine step, 0.5 + 1/64 = 0.515625.
    EXPECT_EQ(route.sent, (QList<SystemCommand>{SystemCommand::setVolume(0.5625f), SystemCommand::setVolume(0.515625f),
                                                SystemCommand::toggleMute()}));

    // Muted: unmute first, then move, once the unmute was answered.
    route.sent.clear();
    // With answers held back the test can see the gap between the two commands; an immediate
    // answer would hide whether the second one waits.
    route.hold = true;
    rig.audio.sinks[3] = {3, QStringLiteral("Speakers"), 0.5f, true, true, true};
    keys.press(VolumeKeys::Key::lowerVolume);
    EXPECT_EQ(route.sent, QList<SystemCommand>{SystemCommand::toggleMute()});
    // Answering the unmute makes the tap send the volume, 0.5 - 1/16 = 0.4375. That command's own
    // answer is queued during the loop and delivered by it too.
    route.release();
    EXPECT_EQ(route.sent, (QList<SystemCommand>{SystemCommand::toggleMute(), SystemCommand::setVolume(0.4375f)}));

    tap.setEnabled(false);
    EXPECT_FALSE(keys.isGrabbed());
    EXPECT_EQ(defaults->read(Pref::volumeKeysReplaceOverlay), false);
}

TEST(MediaKeyTap, KeysHeldElsewhereOrNotYetAllowed)
{
    ScopedDefaults defaults;
    // Written before either tap is built, because a tap takes its starting state from the setting.
    defaults->write(Pref::volumeKeysReplaceOverlay, true);
    VolumeRig rig;
    RecordingRoute route;
    auto scheduler = std::make_shared<ManualScheduler>();
    {
        const TraceMark mark;
        SimVolumeKeys keys;
        keys.heldElsewhere = true;
        MediaKeyTap tap(keys, rig.audio, route.route(), scheduler);
        EXPECT_TRUE(tap.enabled().value()) << "a tap left on starts when it is made";
        EXPECT_EQ(mark.lines("media key tap"), QStringList{"media key tap: could not create (Accessibility?)"});
        EXPECT_FALSE(keys.isGrabbed());
        scheduler->advance(10);
        // `grabs` counts attempts, including the one that failed.
        EXPECT_EQ(keys.grabs, 1) << "no retry";
        EXPECT_EQ(tap.refusal().value(), "Another program holds the volume keys.") << "what the settings show";
        keys.heldElsewhere = false;
        tap.checkKeys(); // "Try Again"
        EXPECT_TRUE(keys.isGrabbed());
        EXPECT_EQ(tap.refusal().value(), "");
        tap.setEnabled(false);
        keys.heldElsewhere = true;
        tap.checkKeys(); // off: looked at, not kept
        EXPECT_FALSE(keys.isGrabbed());
        EXPECT_EQ(tap.refusal().value(), "Another program holds the volume keys.");
        defaults->write(Pref::volumeKeysReplaceOverlay, true); // for the tap below
    }
    {
        const TraceMark mark;
        SimVolumeKeys keys;
        keys.permitted = false;
        MediaKeyTap tap(keys, rig.audio, route.route(), scheduler);
        EXPECT_FALSE(tap.trusted().value());
        EXPECT_EQ(keys.prompts, 1);
        // Permission is still refused after 4 s, so no grab is attempted; being asked for
        // permission and taking the keys are separate steps.
        scheduler->advance(4);
        EXPECT_EQ(keys.grabs, 0);
        keys.permitted = true;
        scheduler->advance(2);
        EXPECT_TRUE(keys.isGrabbed()) << "trust found by the 2 s re-check";
        EXPECT_TRUE(tap.trusted().value());
        EXPECT_EQ(keys.prompts, 1) << "asked with a prompt once";
        EXPECT_EQ(mark.lines("media key tap"), QStringList{"media key tap: on"});
        // The repeating re-check ends once it has succeeded.
        EXPECT_EQ(scheduler->pendingCount(), 0u);
    }
}

} // namespace vesk::test::volume_test
