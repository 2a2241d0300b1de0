/*
 * Checks the value records that events and commands carry: what they compute from a given time,
 * how they compare, and how they are described as text. The time-based methods take "now" as an
 * argument, so the tests pass offsets from one fixed instant and never wait. Progress, countdown
 * and playback position are checked at their limits, where a value is clamped or no answer is
 * given. Commands and events are built through their factory functions, then read back through
 * their kind, accessors and description. Descriptions must name the case without repeating titles,
 * labels or paths supplied by the user.
 */
#include "vesk/core/SystemEvent.h"
#include "vesk/core/SystemEventCommand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vesk::test::system_event_test {

using namespace vesk;

namespace {

// A fixed start for the records below; times in the cases are offsets from it, independent of the
// clock.
const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

// Varies only the two byte counts; the download starts at t0.
DownloadInfo download(qint64 received, std::optional<qint64> expected)
{
    return DownloadInfo{QStringLiteral("d"), QStringLiteral("f.zip"), received, expected, t0};
}

} // namespace

TEST(SystemEvent, DownloadFractionAndEstimate)
{
    struct Case {
        const char* name;
        qint64 received;
        std::optional<qint64> expected;
        double after; // seconds after the start
        std::optional<double> fraction;
        std::optional<double> estimate;
    };
    // Half after 10 s: 50 bytes in 10 s is 5 per second, and the 50 still missing need 10 s more.
    // The estimate needs strictly more than half a second of progress, so 0.5 gives none while
    // 0.501 gives 0.501. A zero total has no fraction, yet nothing is left to wait for, hence 0.0.
    // Surplus bytes are clamped to a fraction of 1.0.
    const Case cases[] = {
        {"no total", 50, std::nullopt, 10, std::nullopt, std::nullopt},
        {"zero total", 50, 0, 10, std::nullopt, 0.0},
        {"more than expected", 150, 100, 10, 1.0, 0.0},
        {"half after 10 s", 50, 100, 10, 0.5, 10.0},
        {"exactly half a second", 50, 100, 0.5, 0.5, std::nullopt},
        {"just after half a second", 50, 100, 0.501, 0.5, 0.501},
        {"nothing received", 0, 100, 1000, 0.0, std::nullopt},
        {"start in the future", 50, 100, -5, 0.5, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto d = download(c.received, c.expected);
        EXPECT_EQ(d.fraction(), c.fraction) << c.name;
        // The cast drops anything below a millisecond, so the case times use at most three
        // decimals.
        const auto estimate = d.secondsRemaining(t0.addMSecs(qint64(c.after * 1000)));
        // Both must be present or both absent before either is dereferenced.
        ASSERT_EQ(estimate.has_value(), c.estimate.has_value()) << c.name;
        if (estimate) {
            EXPECT_NEAR(*estimate, *c.estimate, 1e-9) << c.name;
        }
    }
}

TEST(SystemEvent, TimerRemaining)
{
    // The end date is the start plus the 60 s duration. While running, what remains is the
    // distance to that date and stops at 0: both 60 s and 90 s later give 0.
    TimerInfo running{QUuid::createUuid(), 60, t0.addSecs(60), std::nullopt, std::nullopt};
    EXPECT_FALSE(running.isPaused());
    EXPECT_DOUBLE_EQ(running.remaining(t0), 60);
    EXPECT_DOUBLE_EQ(running.remaining(t0.addSecs(60)), 0);
    EXPECT_DOUBLE_EQ(running.remaining(t0.addSecs(90)), 0);

    // A stored pausedRemaining makes the timer paused and replaces the end date as the source, so
    // 12.5 still holds 1000 s later, long after that date.
    TimerInfo paused = running;
    paused.pausedRemaining = 12.5;
    EXPECT_TRUE(paused.isPaused());
    EXPECT_DOUBLE_EQ(paused.remaining(t0), 12.5);
    EXPECT_DOUBLE_EQ(paused.remaining(t0.addSecs(1000)), 12.5);
}

TEST(SystemEvent, NowPlayingPosition)
{
    // Position is the elapsed time plus the time since it was measured, while playing: 30 + 10 =
    // 40, and 30 + 500 is cut to 200.
    NowPlayingInfo info{.trackID = QStringLiteral("1"), .duration = 200, .elapsed = 30, .elapsedAt = t0, .isPlaying = true};
    EXPECT_DOUBLE_EQ(info.position(t0.addSecs(10)), 40);
    EXPECT_DOUBLE_EQ(info.position(t0.addSecs(500)), 200); // capped at the duration
    EXPECT_DOUBLE_EQ(info.position(t0.addSecs(-10)), 30);  // measured in the future: no advance

    // Paused, the clock adds nothing, but the cap still applies: an elapsed 300 reads as 200 until
    // the duration is removed, and then as 300.
    info.isPlaying = false;
    EXPECT_DOUBLE_EQ(info.position(t0.addSecs(100)), 30);
    info.elapsed = 300;
    EXPECT_DOUBLE_EQ(info.position(t0), 200);
    info.duration.reset();
    EXPECT_DOUBLE_EQ(info.position(t0), 300);
}

TEST(SystemEvent, RecordEqualityIsMemberwise)
{
    // The artwork and the source count as well as the track, so new artwork for the same track
    // makes a different record.
    NowPlayingInfo a{.trackID = QStringLiteral("1"), .artwork = QByteArray("png1"), .sourceID = QStringLiteral("music")};
    NowPlayingInfo b = a;
    EXPECT_EQ(a, b);
    b.artwork = QByteArray("png2");
    EXPECT_NE(a, b);
    b = a;
    b.sourceID = QStringLiteral("spotify");
    EXPECT_NE(a, b);

    // NaN is unequal to itself, and memberwise equality passes that on: such a record differs even
    // from itself.
    VolumeInfo nan{std::numeric_limits<float>::quiet_NaN(), false, AudioDevice{1, QStringLiteral("Speakers")}};
    EXPECT_NE(nan, nan);
    VolumeInfo v{0.5f, false, AudioDevice{1, QStringLiteral("Speakers")}};
    VolumeInfo w = v;
    w.device.name = QStringLiteral("Headphones");
    EXPECT_NE(v, w);
}

TEST(SystemEvent, CommandsMapToCapabilitiesAndCompareByPayload)
{
    const QUuid id = QUuid::createUuid();
    struct Case {
        SystemCommand command;
        Capability capability;
        const char* description;
    };
    // A null description means that the text is not checked. The label "Tea" must not show up in
    // the text of startTimer.
    const Case cases[] = {
        {SystemCommand::setVolume(0.5f), Capability::volume, "setVolume(0.5)"},
        {SystemCommand::toggleMute(), Capability::volume, "toggleMute"},
        {SystemCommand::startTimer(300, QStringLiteral("Tea")), Capability::timer, "startTimer(duration: 300)"},
        {SystemCommand::pauseTimer(id), Capability::timer, nullptr},
        {SystemCommand::resumeTimer(id), Capability::timer, nullptr},
        {SystemCommand::resetTimer(id), Capability::timer, nullptr},
        {SystemCommand::addTimerTime(id, 60), Capability::timer, nullptr},
        {SystemCommand::cancelTimer(id), Capability::timer, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(capabilityFor(c.command), c.capability) << toString(c.command.kind()).toStdString();
        if (c.description) {
            EXPECT_EQ(description(c.command), QString::fromLatin1(c.description));
        }
    }

    // Equality needs the same kind and the same payload: 60 differs from 30 for one timer, pausing
    // differs from resuming with one id, and a missing label differs from "x".
    EXPECT_EQ(SystemCommand::addTimerTime(id, 60), SystemCommand::addTimerTime(id, 60));
    EXPECT_NE(SystemCommand::addTimerTime(id, 60), SystemCommand::addTimerTime(id, 30));
    EXPECT_NE(SystemCommand::pauseTimer(id), SystemCommand::resumeTimer(id));
    EXPECT_NE(SystemCommand::startTimer(60), SystemCommand::startTimer(60, QStringLiteral("x")));
    EXPECT_EQ(SystemCommand::pauseTimer(id).timerID(), id);
    EXPECT_EQ(SystemCommand::toggleMute().timerID(), std::nullopt);

    // The same reason text under another kind of result is still a different result.
    EXPECT_EQ(CommandResult::failed(QStringLiteral("a")), CommandResult::failed(QStringLiteral("a")));
    EXPECT_NE(CommandResult::failed(QStringLiteral("a")), CommandResult::unsupported(QStringLiteral("a")));
    EXPECT_EQ(description(CommandResult::unsupported(QStringLiteral("No output device"))),
              QStringLiteral("unsupported(No output device)"));
    EXPECT_EQ(description(CommandResult::ok()), QStringLiteral("ok"));
}

TEST(SystemEvent, DescriptionStartsWithCaseNameAndLeavesOutFreeText)
{
    // Keeps what precedes the first parenthesis, or the whole text when there is none.
    const auto caseName = [](const SystemEvent& e) { return description(e).section(QLatin1Char('('), 0, 0); };
    const TimerInfo timer{QUuid::createUuid(), 60, t0, std::nullopt, QStringLiteral("secret label")};
    const DownloadInfo dl = download(1, 2);
    struct Case {
        SystemEvent event;
        const char* name;
    };
    // The path, device name and label hold the words searched for below. Two of them also contain
    // parentheses, which would confuse a reader of the text if they were copied into it.
    const Case cases[] = {
        {SystemEvent::screenshotCaptured({QUrl::fromLocalFile(QStringLiteral("/home/u/Shot (1).png")), t0}), "screenshotCaptured"},
        {SystemEvent::volumeChanged({0.25f, true, {7, QStringLiteral("Bob's (AirPods)")}}), "volumeChanged"},
        {SystemEvent::batteryChanged({20, false, PowerSource::battery}, BatteryInfo{21}), "batteryChanged"},
        {SystemEvent::timerStarted(timer), "timerStarted"},
        {SystemEvent::timerUpdated(timer), "timerUpdated"},
        {SystemEvent::timerCompleted(timer), "timerCompleted"},
        {SystemEvent::timerCancelled(timer), "timerCancelled"},
        {SystemEvent::downloadProgress(dl), "downloadProgress"},
        {SystemEvent::downloadFinished(dl), "downloadFinished"},
        {SystemEvent::downloadCancelled(dl), "downloadCancelled"},
        {SystemEvent::capabilityChanged(CapabilityState::unavailable(Capability::volume, std::nullopt, QStringLiteral("r"))),
         "capabilityChanged"},
    };
    // The searches run on every event, whichever word it carries, and the name must match both the
    // description and the text of the kind.
    for (const Case& c : cases) {
        EXPECT_EQ(caseName(c.event), QString::fromLatin1(c.name));
        EXPECT_EQ(toString(c.event.kind()), QString::fromLatin1(c.name));
        EXPECT_FALSE(description(c.event).contains(QStringLiteral("secret")));
        EXPECT_FALSE(description(c.event).contains(QStringLiteral("AirPods")));
        EXPECT_FALSE(description(c.event).contains(QStringLiteral("Shot")));
    }

    // An accessor gives null for a part that was not supplied, like the previous battery, and for
    // the payload of another kind, like the volume here.
    const auto battery = SystemEvent::batteryChanged({20, false, PowerSource::battery}, std::nullopt);
    ASSERT_NE(battery.battery(), nullptr);
    EXPECT_EQ(battery.previousBattery(), nullptr);
    EXPECT_EQ(battery.volume(), nullptr);
    EXPECT_EQ(description(battery), QStringLiteral("batteryChanged(percentage: 20, charging: false, source: battery)"));
}

} // namespace vesk::test::system_event_test
