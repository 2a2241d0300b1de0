/*
 * Checks how the Status pane's rows get their status and wording. A test fills an Inputs with
 * permission checks, switches, browsers and perhaps a capability registry, and
 * StatusRules::groups() turns it into groups of features. named() picks a row by its title, and
 * detail(), chipLabel() and the two summary functions turn statuses into text. Most cases start
 * from allGranted() and then take something away, so a changed row can be traced to that one
 * input. An Inputs is often altered and evaluated again, so later checks in a test build on
 * earlier settings.
 */
#include "vesk/core/CapabilityRegistry.h"
#include "vesk/core/KnownLimitationsProvider.h"
#include "vesk/settings/StatusRules.h"

#include <QLocale>

#include <algorithm>

#include <gtest/gtest.h>

namespace vesk {
namespace {

using S = Feature::Status;
using namespace StatusRules;

// Keeps the order of the groups and of the rows in them, so counts and searches cover the whole
// pane.
QList<Feature> flatten(const QList<FeatureGroup>& groups)
{
    QList<Feature> all;
    for (const FeatureGroup& g : groups)
        all += g.features;
    return all;
}

// A wrong title is recorded as a failure but doesn't stop the test: the caller gets an empty
// Feature, and its own comparisons may then fail as well. With equal titles the first row wins.
Feature named(const QList<FeatureGroup>& groups, const QString& name)
{
    for (const Feature& f : flatten(groups))
        if (f.name == name)
            return f;
    ADD_FAILURE() << "no feature " << name.toStdString();
    return {};
}

// A baseline in which no permission is missing, so a row that isn't ready owes it to something
// else in the Inputs.
Checks allGranted()
{
    Checks c;
    c.accessibility = c.screenRecording = c.spotifyInstalled = true;
    c.contacts = Permissions::ContactsAccess::authorized;
    c.messages = c.music = c.spotify = AutomationStatus::granted;
    c.intelligence = Checks::Intelligence::available;
    return c;
}

TEST(StatusRules, StatusMappingsFollowTheirTables)
{
    EXPECT_EQ(automationStatus(AutomationStatus::granted, "com.apple.Music", "Music"), S::ready());
    // Of these four answers only a denial asks the user to act. An undecided permission, or an app
    // that isn't running, merely puts the matter off until later.
    EXPECT_EQ(automationStatus(AutomationStatus::notDetermined, "com.apple.Music", "Music"),
              S::later("Asks to control Music the first time"));
    EXPECT_EQ(automationStatus(AutomationStatus::denied, "com.apple.MobileSMS", "Messages"),
              S::needs(Permission::automation("com.apple.MobileSMS"), "Automation"));
    EXPECT_EQ(automationStatus(AutomationStatus::notRunning, "com.apple.Music", "Music"), S::later("Checked when Music is open"));

    CapabilityState state;
    state.status = CapabilityStatus::requiresPermission;
    EXPECT_EQ(capabilityStatus(state), S::ready()); // nothing listed as missing
    // The state is reused from here on, and this missing permission stays in it for the checks
    // that follow.
    state.missingPermissions = {Permission::screenRecording()};
    EXPECT_EQ(capabilityStatus(state).kind, S::Case::needs);
    EXPECT_EQ(capabilityStatus(state).permission, Permission::screenRecording());
    // The missing permission is still listed, but being unavailable outranks it. With no reason
    // given, a general text stands in.
    state.status = CapabilityStatus::unavailable;
    EXPECT_EQ(capabilityStatus(state), S::unavailable("Not available on this computer"));
    state.reason = "Not built yet";
    EXPECT_EQ(capabilityStatus(state), S::unavailable("Not built yet"));
    // The state still carries a missing permission and a reason, so these three statuses must come
    // out ready in spite of both.
    for (CapabilityStatus ready : {CapabilityStatus::available, CapabilityStatus::experimental, CapabilityStatus::mock}) {
        state.status = ready;
        EXPECT_EQ(capabilityStatus(state), S::ready());
    }

    // No value at all is treated like a reader that is switched off; a failed reader is a
    // different case, with its own text.
    EXPECT_EQ(nowPlayingStatus(std::nullopt), S::off("Settings › General › Web media"));
    EXPECT_EQ(nowPlayingStatus(NowPlaying::off), S::off("Settings › General › Web media"));
    EXPECT_EQ(nowPlayingStatus(NowPlaying::running), S::ready());
    EXPECT_EQ(nowPlayingStatus(NowPlaying::failed), S::unavailable("vesk’s MPRIS reader (vesk-nowplaying) couldn’t start or kept stopping"));
}

TEST(StatusRules, NineteenFeaturesInFourGroupsWithTheirTexts)
{
    CapabilityRegistry registry;
    Inputs in;
    in.checks = allGranted();
    in.registry = &registry;
    in.volumeKeysEnabled = true;
    in.nowPlaying = NowPlaying::running;
    // The qualifier is needed: within its own initialiser the name groups already means the new
    // variable, not the function.
    const auto groups = StatusRules::groups(in);
    ASSERT_EQ(groups.size(), 4);
    EXPECT_EQ(groups[0].title, "Music");
    EXPECT_EQ(groups[3].title, "Everyday");
    const QList<Feature> all = flatten(groups);
    ASSERT_EQ(all.size(), 19);
    // The registry knows none of its capabilities here, so its three features are unavailable.
    EXPECT_EQ(named(groups, "Screenshots").status, S::unavailable("Not built yet"));
    // Browser media is off (no browser opted in).
    EXPECT_EQ(summaryCount(all), "15 of 19");
    // Rows that are off or unavailable don't count as needing permission, so nothing is added
    // after the word.
    EXPECT_EQ(summaryNeeds(all), "ready");
    EXPECT_EQ(named(groups, "Apple Music").appBundleID, QString("com.apple.Music"));
    EXPECT_EQ(named(groups, "Browser media").how, "YouTube and web players, from the browsers you choose");
}

TEST(StatusRules, CallsAdvertiseDecliningWithAMessageOnlyWhereItCanBeSent)
{
    // Left alone, an Inputs has Apple events and notifications on and the volume keys off; tests
    // set just what differs.
    Inputs in;
    in.checks = allGranted();
    EXPECT_EQ(detail(named(StatusRules::groups(in), "iPhone and FaceTime calls")),
              "Answer, decline, message, and the call’s time in the notch");
    // Where no phone or FaceTime can ring, the row is about what does: apps posting call
    // notifications to vesk's own server, so it follows the notifications switch.
    in.appleEvents = false;
    // The calls row changes its title along with its text, so it has to be looked up under the new
    // one.
    const Feature calls = named(StatusRules::groups(in), "Calls from apps");
    EXPECT_EQ(calls.status, S::ready());
    EXPECT_EQ(detail(calls), "Answer and decline calls that apps post as notifications");
    in.notificationsEnabled = false;
    EXPECT_EQ(named(StatusRules::groups(in), "Calls from apps").status, S::off("Settings › General › Notifications"));
}

// What fails here is not marked Ready: volume keys another program holds, and sending files on.
TEST(StatusRules, RefusedVolumeKeysAndNoFileSendingSayWhy)
{
    Inputs in;
    in.checks = allGranted();
    in.volumeKeysEnabled = true;
    in.volumeKeysRefusal = "Another program holds the volume keys.";
    in.noFileSending = "AirDrop is not available on Linux";
    const auto groups = StatusRules::groups(in);
    EXPECT_EQ(named(groups, "Volume").status, S::unavailable("Another program holds the volume keys."));
    EXPECT_EQ(chipLabel(named(groups, "Volume").status), "Not available");
    // Without file sending the tray still holds files, so it stays ready and just its description
    // changes. The reason passed in does not appear in that description.
    const Feature tray = named(groups, "File tray");
    EXPECT_EQ(tray.status, S::ready());
    EXPECT_EQ(tray.how, "Drop files on the island to hold them; sending them on isn’t available here");
    // The refusal is still set, so this checks which of the two comes first.
    in.volumeKeysEnabled = false;
    EXPECT_EQ(named(StatusRules::groups(in), "Volume").status, S::off("Settings › General › Volume")) << "off wins";
}

// Keys that reach vesk only while an X window has the focus (a Wayland session) don't make its
// HUD the desktop's: Volume says so instead of Ready. A refusal still says why first; off wins.
TEST(StatusRules, VolumeKeysThatReachVeskOnlySometimesAreNotReady)
{
    Inputs in;
    in.checks = allGranted();
    in.volumeKeysEnabled = true;
    EXPECT_EQ(named(StatusRules::groups(in), "Volume").status, S::ready());
    in.volumeKeysReach = "On a Wayland session the volume keys reach vesk only while an X window has the focus.";
    const Feature volume = named(StatusRules::groups(in), "Volume");
    EXPECT_EQ(volume.status, S::unavailable(in.volumeKeysReach));
    // For an unavailable row the detail is the bare reason, without the usual description.
    EXPECT_EQ(detail(volume), in.volumeKeysReach);
    // The reach text is still set, so from here two explanations compete, and the refusal is the
    // one shown.
    in.volumeKeysRefusal = "Another program holds the volume keys.";
    EXPECT_EQ(named(StatusRules::groups(in), "Volume").status, S::unavailable(in.volumeKeysRefusal));
    in.volumeKeysEnabled = false;
    EXPECT_EQ(named(StatusRules::groups(in), "Volume").status, S::off("Settings › General › Volume"));
}

TEST(StatusRules, MissingPermissionsAndSwitchesOff)
{
    Inputs in;
    in.checks = allGranted();
    in.checks.accessibility = false;
    in.checks.screenRecording = false;
    in.checks.spotifyInstalled = false;
    // A restricted access leads to the same "needs Contacts" status as a missing permission, as
    // checked below.
    in.checks.contacts = Permissions::ContactsAccess::restricted;
    in.checks.intelligence = Checks::Intelligence::unsupported;
    in.notificationsEnabled = false;
    // The flag says whether the browser is opted in: Firefox is not, so the line about browsers
    // below leaves it out.
    in.browsers = {{"Firefox", false}, {"Chromium", true}, {"Safari", true}};
    const auto groups = StatusRules::groups(in);

    EXPECT_EQ(named(groups, "Notifications in the island").status, S::off("Settings › General › Notifications"));
    // Notifications are switched off as well, but this row still names the missing permission
    // rather than the switch.
    EXPECT_EQ(named(groups, "Reply to WhatsApp and others").status, S::needs(Permission::accessibility(), "Accessibility"));
    // The volume switch was never turned on in this test, so the row reports that, although
    // Accessibility is missing too.
    EXPECT_EQ(named(groups, "Volume").status, S::off("Settings › General › Volume"));
    const Feature spotify = named(groups, "Spotify");
    // The automation permission for Spotify is still granted, but without the app that doesn't
    // help.
    EXPECT_EQ(spotify.status, S::unavailable("Spotify isn’t installed"));
    EXPECT_EQ(spotify.appBundleID, QString("com.spotify.client"));
    EXPECT_EQ(named(groups, "Caller photos").status, S::needs(Permission::contacts(), "Contacts"));
    // The same missing permission gives two results: this row needs it granted, while the recorder
    // on the next line asks for it at its first use.
    EXPECT_EQ(named(groups, "Photos in messages").status, S::needs(Permission::screenRecording(), "Screen Recording"));
    EXPECT_EQ(named(groups, "Screen recording").status, S::later("Asks the first time you record"));
    EXPECT_EQ(named(groups, "Reply suggestions").status,
              S::unavailable("No on-device language model here; quick replies still show"));
    const Feature browser = named(groups, "Browser media");
    EXPECT_EQ(browser.status, S::ready());
    // A default-constructed QLocale is the current default, kept here so it can be put back.
    const QLocale before;
    // The joining word "and" depends on the locale, so the test fixes it. The default is shared by
    // the whole process and must be restored; the check in between is an EXPECT, which lets the
    // restoring line run even when it fails.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(browserMediaLine(in.browsers), "From Chromium and Safari");
    QLocale::setDefault(before);

    // Three shapes of detail: a needed permission goes before the description, an off row says
    // where to turn it on, and an unavailable row gives its reason alone.
    EXPECT_EQ(detail(named(groups, "Caller photos")), "Needs Contacts · The caller’s photo from your contacts");
    EXPECT_EQ(detail(named(groups, "Volume")), "Off — turn on in Settings › General › Volume");
    EXPECT_EQ(detail(spotify), "Spotify isn’t installed");
}

// Where Apple's apps aren't (Linux), no row names them: replies and calls are the notifications'
// own, and Spotify and the browsers show through the system-wide source, so they follow it.
TEST(StatusRules, WithoutApplesAppsTheRowsNameWhatThisDesktopHas)
{
    Inputs in;
    in.checks = allGranted();
    in.checks.automationUnavailable = QStringLiteral("No script runner here");
    in.appleEvents = false;
    in.nowPlaying = NowPlaying::running;
    // Opted in, but with a reason why its tabs can't be read. Without Apple events that reason
    // plays no part, and Browser media is ready below.
    in.browsers = {{"Chrome", true, "No script runner here"}};
    const QList<Feature> all = flatten(StatusRules::groups(in));
    for (const char* gone : {"Reply to iMessage", "Apple Music", "iPhone and FaceTime calls"})
        EXPECT_TRUE(std::none_of(all.begin(), all.end(), [&](const Feature& f) { return f.name == gone; })) << gone;
    // Three of the 19 rows go and "Calls from apps" comes in: 19 - 3 + 1 = 17.
    EXPECT_EQ(summaryCount(all), "13 of 17") << "the count is of the rows shown";

    const S webMediaOff = S::off("Settings › General › Web media");
    struct Case {
        const char* name;
        std::optional<NowPlaying> nowPlaying;
        bool spotifyInstalled;
        S status;
        const char* how;
    };
    // Spotify is tried with its source off and with the app missing, but not with both at once, so
    // the table doesn't fix which of the two wins. The last two rows stay ready with the web media
    // reader off, so they don't depend on it.
    const QList<Case> cases{
        {"Spotify", NowPlaying::running, true, S::ready(), "What it plays, with its controls, through Anything playing"},
        {"Spotify", NowPlaying::off, true, webMediaOff, "What it plays, with its controls, through Anything playing"},
        {"Spotify", NowPlaying::running, false, S::unavailable("Spotify isn’t installed"),
         "What it plays, with its controls, through Anything playing"},
        {"Browser media", NowPlaying::running, true, S::ready(), "YouTube and web players, from browsers that report what they play"},
        {"Browser media", std::nullopt, true, webMediaOff, "YouTube and web players, from browsers that report what they play"},
        {"Calls from apps", NowPlaying::off, true, S::ready(), "Answer and decline calls that apps post as notifications"},
        {"Reply to WhatsApp and others", NowPlaying::off, true, S::ready(),
         "Through the notification’s own Reply — the app stays closed"},
    };
    for (const Case& c : cases) {
        // Both varying inputs are set anew for each case, so nothing carries over and the order of
        // the table doesn't matter.
        in.nowPlaying = c.nowPlaying;
        in.checks.spotifyInstalled = c.spotifyInstalled;
        const Feature f = named(StatusRules::groups(in), c.name);
        EXPECT_EQ(f.status, c.status) << c.name << " " << c.spotifyInstalled;
        EXPECT_EQ(f.how, c.how) << c.name;
    }
}

// Where Apple events work but a browser's tabs cannot be read, it does not count as opted in,
// whatever it stored.
TEST(StatusRules, ABrowserWhoseTabsCannotBeReadSaysWhy)
{
    Inputs in;
    in.checks = allGranted();
    // The third value is what makes the difference: the browser is opted in, but a reason given
    // there turns the row unavailable and becomes its text.
    in.browsers = {{"Firefox", true, "Tabs unreadable"}};
    EXPECT_EQ(named(StatusRules::groups(in), "Browser media").status, S::unavailable("Tabs unreadable"));
}

// A recorder this desktop cannot run (a Wayland session) is unavailable with the provider's reason,
// whatever the permission; with nobody speaking for it, the permission decides as before.
TEST(StatusRules, ScreenRecordingUnavailableHereSaysWhy)
{
    Inputs in;
    in.checks = allGranted();
    CapabilityRegistry registry;
    in.registry = &registry;
    // The registry is there but has no provider for screen recording, so the granted permission
    // alone makes the row ready.
    EXPECT_EQ(named(StatusRules::groups(in), "Screen recording").status, S::ready());

    // The Inputs keeps its pointer to the same registry, so the next call to groups() sees the new
    // provider.
    registry.registerProvider(std::make_shared<KnownLimitationsProvider>(
        KnownLimitationsProvider::Reasons{{Capability::screenRecording, QStringLiteral("Records black here")}}));
    // Without the provider, a missing permission would give "Asks the first time you record"; here
    // both values must lead to the same reason.
    for (const bool granted : {true, false}) {
        in.checks.screenRecording = granted;
        const Feature recording = named(StatusRules::groups(in), "Screen recording");
        EXPECT_EQ(recording.status, S::unavailable("Records black here")) << granted;
        EXPECT_EQ(detail(recording), "Records black here");
    }
}

TEST(StatusRules, SummaryAndChipTexts)
{
    // Only the status matters to the summaries, so the other fields hold fillers.
    auto feature = [](S status) { return Feature{"f", "how", "timer", Qt::red, status, std::nullopt}; };
    const QList<Feature> one{feature(S::ready()), feature(S::needs(Permission::contacts(), "Contacts")), feature(S::off("x"))};
    EXPECT_EQ(summaryCount(one), "1 of 3");
    // The row that is off lowers the ready count but isn't counted as needing permission.
    EXPECT_EQ(summaryNeeds(one), "ready · 1 needs permission");
    const QList<Feature> two{feature(S::needs(Permission::contacts(), "Contacts")), feature(S::needs(Permission::accessibility(), "A"))};
    // The verb follows the number, "1 needs" but "2 need". The text starts with "ready" even
    // though neither row is.
    EXPECT_EQ(summaryNeeds(two), "ready · 2 need permission");
    // The chip depends on the kind of status alone; the texts inside, such as "x", must not show
    // up in it.
    const QList<QPair<S, QString>> chips{{S::needs(Permission::contacts(), "C"), "Needs permission"},
                                         {S::off("x"), "Off"},
                                         {S::later("x"), "When used"},
                                         {S::unavailable("x"), "Not available"},
                                         {S::ready(), "Ready"}};
    for (const auto& [status, label] : chips)
        EXPECT_EQ(chipLabel(status), label);
}

} // namespace
} // namespace vesk
