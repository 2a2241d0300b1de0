/*
 * Drives the settings panes through their own controls and checks both what they show and what
 * they store. Each test builds a SettingsRig, sets its services, permissions or stored values,
 * constructs a pane from it, finds controls by object name and clicks them. Reasons why a control
 * cannot work are put into the services before the pane is built, while stored preferences may
 * also change under a live pane, which follows them. settle() stands between a change and a check
 * where rows are added, removed or replaced.
 */
#include "SettingsTestSupport.h"

#include "vesk/core/AppleEvents.h"
#include "vesk/core/CapabilityProvider.h"
#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/music/BrowserVideoProvider.h"
#include "vesk/music/VideoBrowser.h"
#include "vesk/platform/sim/SimAutomationPermissions.h"
#include "vesk/platform/sim/SimUrlLoader.h"
#include "vesk/platform/sim/SimWorkspace.h"
#include "vesk/settings/CapabilitiesPane.h"
#include "vesk/settings/FeatureSwitch.h"
#include "vesk/settings/GeneralPane.h"
#include "vesk/settings/LabsPane.h"
#include "vesk/settings/PermissionsPane.h"
#include "vesk/settings/SettingSwitch.h"
#include "vesk/settings/WebMediaRow.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

namespace vesk {
namespace {

using namespace vesk::test;

SettingSwitch* switchNamed(QWidget& root, const QString& name)
{
    // A missing switch is reported by name and null is returned; ASSERT cannot be used here
    // because it needs a function returning void.
    auto* sw = root.findChild<SettingSwitch*>(name);
    EXPECT_TRUE(sw) << name.toStdString();
    return sw;
}

TEST(GeneralPane, ShowsTheDefaultsAndWritesNothingUntilAControlChanges)
{
    SettingsRig rig;
    GeneralPane pane(rig.services);
    settle();
    // Showing a default must not store it. This has to run before the first click, which does
    // write a key.
    EXPECT_TRUE(rig.defaults->keys().isEmpty());
    EXPECT_TRUE(switchNamed(pane, "notch.haptics")->isChecked());
    EXPECT_FALSE(switchNamed(pane, "notch.openOnHover")->isChecked());
    // currentData is the value that gets stored, not the label the user reads.
    EXPECT_EQ(pane.findChild<QComboBox*>("pills.duration")->currentData().toString(), "normal");
    EXPECT_EQ(pane.findChild<QComboBox*>("display.screen.v2")->currentData().toString(), "builtInNotch");
    // No list is stored at this point, so both sides are the default ignore list.
    EXPECT_EQ(pane.ignored(), rig.defaults->read(Pref::clipboardIgnoredApps));
    EXPECT_TRUE(pane.ignored().contains(QStringLiteral("org.keepassxc.KeePassXC")));
    EXPECT_TRUE(texts(pane).contains("No supported browser is installed."));
    EXPECT_TRUE(texts(pane).contains("vesk 1.0 (7)"));

    switchNamed(pane, "notch.openOnHover")->click();
    EXPECT_TRUE(rig.defaults->read(Pref::notchOpenOnHover));
    // Another writer's change shows at once.
    rig.defaults->write(Pref::notchHaptics, false);
    // There is no settle() before this check: the switch has to follow the stored value as soon as
    // it is written.
    EXPECT_FALSE(switchNamed(pane, "notch.haptics")->isChecked());
    // An unknown stored value selects nothing.
    rig.defaults->write(Pref::notchShortcut, QStringLiteral("hyperN"));
    // Index -1 is how a QComboBox says nothing is selected; falling back to the first entry would
    // show a shortcut that is not the stored one.
    EXPECT_EQ(pane.findChild<QComboBox*>("notch.shortcut")->currentIndex(), -1);
}

// The screen picker names the display each choice means: without a built-in display, the main
// one, whatever is stored; with one, each (the floating island adds the external one).
TEST(GeneralPane, TheScreenPickerNamesTheDisplayItMeans)
{
    for (const bool builtIn : {false, true}) {
        SCOPED_TRACE(builtIn ? "built-in display" : "no built-in display");
        SettingsRig rig;
        rig.services.builtInDisplay = [builtIn] { return builtIn; };
        // The empty string stands for "nothing stored" and must come first, because the three
        // passes share one rig and a written value stays for the next pass.
        for (const char* stored : {"", "builtInNotch", "mainDisplay"}) {
            if (*stored)
                rig.defaults->write(Pref::displayScreen, QString::fromLatin1(stored));
            GeneralPane pane(rig.services);
            settle();
            auto* picker = pane.findChild<QComboBox*>("display.screen.v2");
            ASSERT_TRUE(picker);
            QStringList labels;
            for (int i = 0; i < picker->count(); ++i)
                labels << picker->itemText(i);
            // Without a built-in display the three choices shrink to one, so the picker does not
            // offer a display that is not there.
            const QStringList expected = builtIn ? QStringList{"Built-in display", "Main display", "External display"}
                                                 : QStringList{"Main display"};
            EXPECT_EQ(labels, expected);
            // With a built-in display, nothing stored and "builtInNotch" both give "Built-in
            // display", and "mainDisplay" gives "Main display". Without one, all three give "Main
            // display".
            EXPECT_EQ(picker->currentText(), builtIn && QByteArray(stored) != "mainDisplay" ? "Built-in display" : "Main display")
                << stored;
        }
    }
}

// One row per installed browser in Web media. Where no script runner can read a browser's tabs the
// switch is disabled and says why; where one can, the switch shows the stored opt-in.
TEST(GeneralPane, WebMediaShowsOneRowPerBrowserAndSaysWhyItCannotBeTurnedOn)
{
    for (const bool runner : {false, true}) {
        SCOPED_TRACE(runner ? "with a script runner" : "without a script runner");
        SettingsRig rig;
        const VideoBrowser browser = VideoBrowser::all()[1];
        // The opt-in is stored as true in both passes, so an unchecked switch in the pass without
        // a runner comes from availability, not from the stored choice.
        rig.defaults->write(Pref::webMediaOptIn, browser.bundleID, true);
        auto automation = std::make_shared<SimAutomationPermissions>();
        if (!runner)
            automation->setUnavailableReason(QStringLiteral("no runner"));
        const Clock clock = rig.scheduler->clockFrom(QDateTime::currentDateTimeUtc());
        AppleEvents events(automation, *rig.scheduler, clock);
        if (runner)
            events.setRunner({QStringLiteral("/bin/false"), {}}); // never asked: nothing polls here
        SimWorkspace workspace;
        SimUrlLoader loader;
        BrowserVideoProvider::Setup setup;
        setup.browser = browser;
        setup.appleEvents = &events;
        setup.workspace = &workspace;
        setup.loader = &loader;
        setup.defaults = &*rig.defaults;
        setup.scheduler = rig.scheduler.get();
        setup.clock = clock;
        rig.services.videoSources = {std::make_shared<BrowserVideoProvider>(setup)};
        GeneralPane pane(rig.services);
        settle();
        EXPECT_FALSE(texts(pane).contains("No supported browser is installed."));
        QList<WebMediaRow*> rows;
        // Rows are found by object name and then cast without a runtime check, so no other kind of
        // widget may carry the name webMediaRow.
        for (QWidget* w : pane.findChildren<QWidget*>(QStringLiteral("webMediaRow")))
            rows << static_cast<WebMediaRow*>(w);
        // ASSERT stops the test before rows[0] is read from an empty list.
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0]->toggle()->isEnabled(), runner);
        EXPECT_EQ(rows[0]->toggle()->isChecked(), runner);
        if (!runner)
            EXPECT_EQ(rows[0]->caption(), WebMediaRow::unavailableCaption(browser.name));
    }
    using St = BrowserVideoProvider::Status;
    // A browser that is switched off has no caption at all, which nullopt keeps apart from an
    // empty one. The last argument is the menu path; it shows up in the needsJavaScript caption,
    // and the "x" passed to the other states must not.
    EXPECT_EQ(WebMediaRow::statusCaption(St::off, "Firefox", "x"), std::nullopt);
    EXPECT_EQ(WebMediaRow::statusCaption(St::active, "Firefox", "x"), "Working.");
    EXPECT_EQ(WebMediaRow::statusCaption(St::notRunning, "Firefox", "x"), "Works while Firefox is open.");
    EXPECT_EQ(WebMediaRow::statusCaption(St::needsJavaScript, "Firefox", "View › Allow"), "Turn on: View › Allow");
}

TEST(GeneralPane, NotificationAndVolumeRowsFollowTheirSwitches)
{
    SettingsRig rig;
    GeneralPane pane(rig.services);
    settle();
    // This row exists from the start because notifications are on by default; the check gives the
    // later absence its meaning.
    EXPECT_TRUE(pane.findChild<SettingSwitch*>("notifications.onlyInVesk"));
    switchNamed(pane, "notifications.enabled")->click();
    settle();
    EXPECT_FALSE(rig.defaults->read(Pref::notificationsEnabled));
    // findChild also finds hidden widgets, so this proves the row was removed and not merely
    // hidden.
    EXPECT_FALSE(pane.findChild<SettingSwitch*>("notifications.onlyInVesk"));

    // The permission is already missing here, but the line about it waits until the switch that
    // needs it is turned on.
    EXPECT_FALSE(texts(pane).contains("Needs Accessibility"));
    switchNamed(pane, "volumeKeys.replaceOverlay")->click();
    settle();
    EXPECT_TRUE(rig.defaults->read(Pref::volumeKeysReplaceOverlay));
    EXPECT_TRUE(texts(pane).contains("Needs Accessibility"));
    rig.permissions.accessibility = true;
    // Asking again after the grant is what moves the line from "Needs Accessibility" to
    // "Accessibility allowed".
    rig.services.volumeKeys->askTrust();
    settle();
    EXPECT_TRUE(texts(pane).contains("Accessibility allowed"));

    // A desktop that never asks for Accessibility: no line says it was allowed, under either switch.
    rig.permissions.ungated = {Permissions::Kind::accessibility};
    // The click above turned notifications off. Without turning them on again the new pane would
    // have no such row, and the checks for missing lines would pass for nothing.
    rig.defaults->write(Pref::notificationsEnabled, true);
    GeneralPane ungated(rig.services);
    settle();
    ASSERT_TRUE(ungated.findChild<SettingSwitch*>("notifications.onlyInVesk"));
    EXPECT_TRUE(texts(ungated).contains("Hide song banners from music players"));
    // The volume-key switch is still on from its click above, so this covers both places where a
    // permission line could stand.
    EXPECT_FALSE(ungated.findChild<QWidget*>("permissionLine"));
    EXPECT_FALSE(texts(ungated).contains("Accessibility allowed"));
}

// A switch whose keys someone else may hold, as the volume-key tap is.
struct HeldKeysSwitch final : FeatureSwitch {
    Published<bool> on{true};
    // Trusted from the start, so a pane that looked at trust alone would say "Accessibility
    // allowed" although the keys are held elsewhere.
    Published<bool> trust{true};
    // A non-empty text is a refusal; askTrust empties it, which plays a retry that succeeds.
    Published<QString> held{QStringLiteral("Another program holds the volume keys.")};
    // Lets the test see that one press of the button leads to exactly one retry.
    int tries = 0;
    const Published<bool>& enabled() const override { return on; }
    const Published<bool>& trusted() const override { return trust; }
    const Published<QString>* refusal() const override { return &held; }
    void setEnabled(bool value) override { on.set(value); }
    void askTrust() override
    {
        ++tries;
        held.set(QString());
    }
};

// Controls that cannot do their work here say so: haptics has nothing to tap, the volume keys are
// another program's, the chosen shortcut is taken.
TEST(GeneralPane, ControlsThatCannotWorkHereSayWhy)
{
    SettingsRig rig;
    rig.services.noHaptics = "This desktop gives apps no way to tap the touchpad.";
    auto keys = std::make_shared<HeldKeysSwitch>();
    rig.services.volumeKeys = keys;
    // The answer is worked out from the stored shortcut on every call, so writing the preference
    // is enough to bring the refusal up or take it away.
    rig.services.shortcutRefusal = [&rig] {
        return rig.defaults->read(Pref::notchShortcut) == "ctrlOptSpace"
                   ? QStringLiteral("Another program already uses Ctrl+Alt+Space — choose another.")
                   : QString();
    };
    GeneralPane pane(rig.services);
    settle();
    SettingSwitch* haptics = switchNamed(pane, "notch.haptics");
    // Haptics are on by default and nothing was stored, so the off state shown here comes from
    // noHaptics.
    EXPECT_FALSE(haptics->isChecked());
    EXPECT_FALSE(haptics->isEnabled());
    EXPECT_TRUE(texts(pane).contains("This desktop gives apps no way to tap the touchpad."));

    EXPECT_TRUE(texts(pane).contains("Another program holds the volume keys."));
    EXPECT_FALSE(texts(pane).contains("Accessibility allowed")) << "the keys were refused, not allowed";
    auto* line = pane.findChild<QWidget*>("refusalLine");
    ASSERT_TRUE(line);
    // The button has no name to search for, so the lookup starts at the refusal line and not at
    // the pane, which holds other buttons.
    line->findChild<QPushButton*>()->click(); // "Try Again"
    settle();
    EXPECT_EQ(keys->tries, 1);
    EXPECT_TRUE(texts(pane).contains("Accessibility allowed")) << "taken on the second try";

    auto* shortcut = pane.findChild<QComboBox*>("notch.shortcut");
    // Entries are looked up by stored value and compared by label: the stored names say "Opt" and
    // "cmd", while the labels use this platform's key names, so "optcmdN" reads "Alt+Super+N".
    EXPECT_EQ(shortcut->itemText(shortcut->findData("ctrlOptSpace")), "Ctrl+Alt+Space");
    EXPECT_EQ(shortcut->itemText(shortcut->findData("optcmdN")), "Alt+Super+N");
    // The default shortcut is not refused, so the line must be absent before the taken one is
    // chosen.
    EXPECT_FALSE(pane.findChild<QWidget*>("shortcutRefusal"));
    rig.defaults->write(Pref::notchShortcut, QStringLiteral("ctrlOptSpace"));
    settle();
    EXPECT_TRUE(texts(pane).contains("Another program already uses Ctrl+Alt+Space — choose another."));
    // Choosing a value that is not refused has to remove the line again, not leave the old reason
    // standing.
    rig.defaults->write(Pref::notchShortcut, QStringLiteral("off"));
    settle();
    EXPECT_FALSE(texts(pane).contains("Another program already uses Ctrl+Alt+Space — choose another."));
}

// Where vesk is the desktop's notification server nothing else draws banners: the switch shows on,
// cannot be changed, says why, and leaves the stored key alone.
TEST(GeneralPane, WithoutOtherBannersOnlyInVeskIsOnDisabledWithTheReason)
{
    SettingsRig rig;
    rig.services.noOtherBanners = "No other banners to hide: vesk is this desktop’s notification server.";
    GeneralPane pane(rig.services);
    // The pane is shown, and tall enough for its rows, because the mouse click below goes to the
    // widget as a real event and needs a laid-out target.
    pane.resize(640, 2400);
    pane.show();
    settle();
    auto* sw = switchNamed(pane, "notifications.onlyInVesk");
    ASSERT_TRUE(sw);
    EXPECT_FALSE(sw->isEnabled());
    EXPECT_TRUE(sw->isChecked()) << "notifications show only in vesk here";
    EXPECT_TRUE(texts(pane).contains(rig.services.noOtherBanners));
    // The usual caption about banners must give way to the reason, since there are no banners for
    // it to describe.
    EXPECT_FALSE(texts(pane).join('\n').contains("banners — they still reach"));
    QTest::mouseClick(sw, Qt::LeftButton);
    // Asks whether the key exists and not for its value: reading a missing key returns the default
    // and would hide whether anything was written.
    EXPECT_FALSE(rig.defaults->contains(Pref::keyName(Pref::notificationsOnlyInVesk.name))) << "nothing written";
}

TEST(GeneralPane, ScreenshotSwitchWritesFalseOrRemovesTheKey)
{
    SettingsRig rig;
    // Taken before the pane is built, so a trace line written during construction would be counted
    // too and break the exact list below.
    const quint64 start = traceMark();
    GeneralPane pane(rig.services);
    auto* sw = switchNamed(pane, "show-thumbnail");
    // The switch is the reverse of the key: it means "hide the preview", so a missing key, where
    // the preview shows, reads as off.
    EXPECT_FALSE(sw->isChecked());
    sw->click();
    EXPECT_EQ(rig.defaults.screenCapture().boolValue("show-thumbnail"), false);
    sw->click();
    // Switching off removes the key instead of storing true, which hands the choice back to the
    // default.
    EXPECT_FALSE(rig.defaults.screenCapture().contains("show-thumbnail"));
    // Two clicks give two lines in click order; building the pane adds none.
    EXPECT_EQ(traceLinesSince(start, "screenshot preview"),
              QStringList({"screenshot preview: hidden", "screenshot preview: shown"}));
    // Made again, it starts from the stored value.
    rig.defaults.screenCapture().set("show-thumbnail", false);
    GeneralPane again(rig.services);
    // A stored false means hidden, so the new pane starts with its switch on.
    EXPECT_TRUE(switchNamed(again, "show-thumbnail")->isChecked());
}

TEST(GeneralPane, WithoutASystemScreenshotPreviewItsSwitchIsDisabledWithTheReason)
{
    SettingsRig rig;
    rig.services.noScreenshotPreview = "This desktop shows no such preview.";
    // With this value the switch would normally be on, so its off state below shows that the
    // reason outweighs the stored key.
    rig.defaults.screenCapture().set("show-thumbnail", false);
    GeneralPane pane(rig.services);
    pane.resize(640, 2400);
    pane.show();
    settle();
    auto* sw = switchNamed(pane, "show-thumbnail");
    EXPECT_FALSE(sw->isEnabled());
    EXPECT_FALSE(sw->isChecked()) << "nothing here is hidden";
    EXPECT_TRUE(texts(pane).contains(rig.services.noScreenshotPreview));
    // A click on a disabled switch must change nothing; a toggle would have removed or rewritten
    // the stored false.
    QTest::mouseClick(sw, Qt::LeftButton);
    EXPECT_EQ(rig.defaults.screenCapture().boolValue("show-thumbnail"), false) << "the key is left as it was";
}

TEST(GeneralPane, RecordingsThatAlwaysShowVeskSayWhyInPlaceOfTheSwitch)
{
    SettingsRig rig;
    {
        GeneralPane pane(rig.services);
        // The ordinary case, in a block of its own so that this pane is gone before the service
        // changes below.
        EXPECT_TRUE(switchNamed(pane, "recording.includesVesk")->isEnabled());
    }
    rig.services.recordingAlwaysShowsVesk = "x11grab records the screen as drawn, so the island is always in it.";
    // Stored as the opposite of what the switch must show, so the checked state can come from
    // nowhere but the reason.
    rig.defaults->write(Pref::recordingIncludesVesk, false);
    GeneralPane pane(rig.services);
    auto* sw = switchNamed(pane, "recording.includesVesk");
    EXPECT_FALSE(sw->isEnabled());
    EXPECT_TRUE(sw->isChecked()) << "what every recording does here";
    EXPECT_TRUE(texts(pane).contains(rig.services.recordingAlwaysShowsVesk));
    // click() does nothing on a disabled button, so the stored false has to survive it.
    sw->click();
    EXPECT_FALSE(rig.defaults->read(Pref::recordingIncludesVesk)) << "the key is left as it was";
}

// Nothing can be recorded here: the switch keeps its stored choice, disabled, under the reason.
TEST(GeneralPane, RecordingsImpossibleHereDisableTheSwitchWithTheReason)
{
    SettingsRig rig;
    // Both reasons are set on purpose: the one saying nothing can be recorded has to win over the
    // one saying vesk is always in the picture.
    rig.services.recordingAlwaysShowsVesk = "x11grab records the screen as drawn, so the island is always in it.";
    rig.services.recordingUnavailable = "On a Wayland session the screen records as black through XWayland";
    rig.defaults->write(Pref::recordingIncludesVesk, false);
    GeneralPane pane(rig.services);
    auto* sw = switchNamed(pane, "recording.includesVesk");
    EXPECT_FALSE(sw->isEnabled());
    EXPECT_FALSE(sw->isChecked()) << "the stored choice, kept for a session that can record";
    EXPECT_TRUE(texts(pane).contains(rig.services.recordingUnavailable));
    // With no recording possible, a sentence about what recordings contain would be untrue, so it
    // must not appear beside the other reason.
    EXPECT_FALSE(texts(pane).contains(rig.services.recordingAlwaysShowsVesk));
}

// Where the shortcut and the volume keys reach vesk only while an X window has the focus, and
// some copies come from programs nobody names, the captions and the ignore list's footer say so.
TEST(GeneralPane, SaysWhatReachesVeskOnlyPartOfTheTime)
{
    const QString shortcut = "On a Wayland session it works only while an X window has the focus.";
    const QString volume = "On a Wayland session the volume keys reach vesk only while an X window has the focus.";
    const QString clipboard = "On a Wayland session a copy made in a Wayland program reaches vesk through the compositor.";
    const QString footer = "Copies made in these apps are never kept. Password managers are here to begin with.";
    for (const bool limited : {false, true}) {
        SCOPED_TRACE(limited ? "limited" : "everywhere");
        SettingsRig rig;
        if (limited) {
            rig.services.shortcutReach = shortcut;
            rig.services.volumeKeysReach = volume;
            rig.services.clipboardUnknownOwners = clipboard;
        }
        GeneralPane pane(rig.services);
        settle();
        const QStringList shown = texts(pane);
        EXPECT_EQ(shown.contains("Opens and closes the island from anywhere."), !limited);
        // The limited caption drops "from anywhere" before the reason is added, because the two
        // would contradict each other.
        EXPECT_EQ(shown.contains("Opens and closes the island. " + shortcut), limited);
        // contains() compares whole strings, so the longer caption that starts with the same
        // sentence does not count as a match here.
        EXPECT_EQ(shown.contains("Volume shows in the island instead."), !limited);
        EXPECT_EQ(shown.contains("Volume shows in the island instead. " + volume), limited);
        const auto* section = pane.findChild<QWidget*>("Clipboard");
        ASSERT_TRUE(section);
        // Searching from the Clipboard section keeps footers of other sections out, which is what
        // lets the count of one hold.
        const QList<QLabel*> footers = section->findChildren<QLabel*>("footer");
        ASSERT_EQ(footers.size(), 1);
        EXPECT_EQ(footers.first()->text(), limited ? footer + " " + clipboard : footer);
    }
}

TEST(GeneralPane, ARefusedLoginItemShowsTheReasonAndTheRealState)
{
    SettingsRig rig;
    // Makes the fake login item refuse the next change and gives the text that the pane has to
    // pass on.
    rig.loginItem.failure = "The autostart folder is read-only.";
    GeneralPane pane(rig.services);
    switchNamed(pane, "launchAtLogin")->click();
    settle();
    // The click itself would have checked the switch; it is off again because the pane shows what
    // the login item really is, not what was asked for.
    EXPECT_FALSE(switchNamed(pane, "launchAtLogin")->isChecked());
    auto* error = pane.findChild<QLabel*>("loginError");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), "The autostart folder is read-only.");
    EXPECT_EQ(error->palette().color(QPalette::WindowText), QColor(255, 69, 58));

    // With the refusal gone, the same click has to succeed and clear away what the first attempt
    // left behind.
    rig.loginItem.failure.reset();
    switchNamed(pane, "launchAtLogin")->click();
    settle();
    EXPECT_TRUE(rig.loginItem.enabled);
    EXPECT_TRUE(switchNamed(pane, "launchAtLogin")->isChecked());
    // The label is removed, not just emptied, once a later attempt succeeds.
    EXPECT_FALSE(pane.findChild<QLabel*>("loginError"));
}

TEST(GeneralPane, SoundPreviewHomeTogglesIgnoredAppsAndTheLogFolder)
{
    SettingsRig rig;
    GeneralPane pane(rig.services);
    auto* sound = pane.findChild<QComboBox*>("pills.sound");
    // setCurrentIndex does not emit activated(), which Qt keeps for a choice made by the user, so
    // the helper emits it to act as one.
    auto choose = [&](const QString& value) {
        const int i = sound->findData(value);
        sound->setCurrentIndex(i);
        emit sound->activated(i);
    };
    choose("Glass");
    choose("Glass");
    choose("off");
    // Three choices leave one sound: the first "Glass" plays, choosing it again changes nothing,
    // and "off" has nothing to play.
    EXPECT_EQ(rig.sounds.played, QStringList{"Glass"});

    rig.defaults->write(Pref::homeHiddenSections, QStringLiteral("music,timer,activity"));
    GeneralPane hidden(rig.services);
    settle();
    // Three sections are hidden, so clipboard's switch is locked on, while the one for music stays
    // usable to bring it back.
    EXPECT_FALSE(switchNamed(hidden, "clipboard")->isEnabled());
    EXPECT_TRUE(switchNamed(hidden, "music")->isEnabled());

    pane.stopIgnoring("com.bitwarden.desktop");
    // Nothing was stored before, so removing one id must start from the default list and store the
    // rest of it.
    EXPECT_EQ(rig.defaults->read(Pref::clipboardIgnoredApps).size(), qsizetype(Pref::defaultIgnoredApps.size()) - 1);
    // A copy, because stopIgnoring changes the pane's list while the loop is still walking through
    // the ids.
    const QStringList left = pane.ignored();
    for (const QString& id : left)
        pane.stopIgnoring(id);
    // An emptied list must stay stored as an empty list. If the key were removed, the defaults
    // would come back and apps the user took out would be ignored again.
    EXPECT_TRUE(rig.defaults->contains("clipboard.ignoredApps"));
    EXPECT_TRUE(rig.defaults->read(Pref::clipboardIgnoredApps).isEmpty());

    pane.findChild<QPushButton*>("showLog")->click();
    EXPECT_EQ(rig.reveal.openedFolders, QStringList{rig.services.diagnosticsFolder});
    // The folder has to exist once the button has been pressed, or the file manager would be sent
    // to nothing.
    EXPECT_TRUE(QFileInfo(rig.services.diagnosticsFolder).isDir());
}

TEST(GeneralPane, QuietHourPickersShowOnlyWhileQuietHoursAreOn)
{
    SettingsRig rig;
    GeneralPane pane(rig.services);
    settle();
    // The pickers are not created at all while quiet hours are off; a hidden one would still be
    // found here.
    EXPECT_FALSE(pane.findChild<QTimeEdit*>("focus.quietFrom"));
    switchNamed(pane, "focus.quietHours")->click();
    settle();
    auto* from = pane.findChild<QTimeEdit*>("focus.quietFrom");
    ASSERT_TRUE(from);
    EXPECT_EQ(from->time(), QTime(22, 0));
    EXPECT_EQ(pane.findChild<QTimeEdit*>("focus.quietTo")->time(), QTime(7, 0));
    // Filling a picker with its default time must not count as an edit, so the key stays absent
    // until the user changes it.
    EXPECT_FALSE(rig.defaults->contains("focus.quietFrom"));
}

// The least a provider needs to be listed: requiresLabs() is true, and start() and stop() are
// empty because the test reads its description and never expects events.
struct LabsProvider final : CapabilityProvider {
    QString id() const override { return "labs.test"; }
    ImplementationPath path() const override { return ImplementationPath::publicAPI; }
    // A std::set sorts its values, so writing screenshot first has no effect on the order, and the
    // label checked below begins with clipboard.
    std::set<Capability> capabilities() const override { return {Capability::screenshot, Capability::clipboard}; }
    bool requiresLabs() const override { return true; }
    CapabilityState state(Capability c) const override { return CapabilityState::unavailable(c, id(), "test"); }
    void start(EventSink) override {}
    void stop() override {}
};

TEST(LabsPane, ListsOnlyProvidersThatNeedLabsAndTogglesThemForTheRun)
{
    SettingsRig rig;
    {
        // Built while no provider is registered, and destroyed before one is; the list with a
        // provider is checked on a fresh pane.
        LabsPane empty(rig.registry);
        EXPECT_TRUE(texts(empty).contains("No Labs features right now."));
        EXPECT_TRUE(texts(empty).contains("vesk floats as an island at the top of the screen. Off: a slim bar along "
                                          "the top edge."));
    }
    auto provider = std::make_shared<LabsProvider>();
    EXPECT_EQ(LabsPane::featureLabel(*provider), title(Capability::clipboard) + ", " + title(Capability::screenshot));
    rig.registry.registerProvider(provider);
    LabsPane pane(rig.registry);
    EXPECT_FALSE(texts(pane).contains("No Labs features right now."));
    switchNamed(pane, "labs.test")->click();
    // The choice lands in the registry's own set of enabled ids, while the island trial below is a
    // stored preference.
    EXPECT_TRUE(rig.registry.labsEnabled().value().count("labs.test"));
    switchNamed(pane, "trial.dynamicIsland")->click();
    // The trial is on by default, so a single click stores false.
    EXPECT_FALSE(rig.defaults->read(Pref::trialDynamicIsland));
}

TEST(PermissionsPane, UngatedPermissionsReadOnAndSayWhy)
{
    SettingsRig rig;
    rig.permissions.accessibility = true;
    rig.permissions.ungated = {Permissions::Kind::accessibility};
    rig.permissions.contacts = Permissions::ContactsAccess::denied;
    PermissionsPane pane(*rig.center);
    settle();
    // Returns a plain QWidget because "state" is a label in some rows and a button in others; each
    // caller casts to the one it expects.
    auto state = [&](const char* kind) { return pane.findChild<QWidget*>(kind)->findChild<QWidget*>("state"); };
    EXPECT_EQ(qobject_cast<QLabel*>(state("accessibility"))->text(), "On");
    EXPECT_EQ(pane.findChild<QWidget*>("accessibility")->findChild<QLabel*>("caption")->text(),
              "This desktop doesn’t ask for this permission.");
    // Messages was given no grant or refusal, so its row explains when the question will come
    // instead of claiming on or off.
    EXPECT_EQ(qobject_cast<QLabel*>(state("messages"))->text(), "Asks when you first reply");
    // Denied contacts: "Allow" opens the privacy page instead of asking.
    qobject_cast<QPushButton*>(state("contacts"))->click();
    EXPECT_EQ(rig.privacy.anchors, QStringList{"Privacy_Contacts"});
    // After a denial another request would be pointless, so the count must stay at zero while the
    // privacy page opens.
    EXPECT_EQ(rig.permissions.contactsRequests, 0);

    // Guidance shows its waiting line on its own row only; Cancel ends it.
    qobject_cast<QPushButton*>(state("screenRecording"))->click();
    settle();
    EXPECT_TRUE(pane.findChild<QWidget*>("screenRecording")->findChild<QWidget*>("waiting"));
    EXPECT_FALSE(pane.findChild<QWidget*>("contacts")->findChild<QWidget*>("waiting"));
    // The waiting line holds a single button, Cancel, so it can be found without a name.
    pane.findChild<QWidget*>("screenRecording")->findChild<QWidget*>("waiting")->findChild<QPushButton*>()->click();
    settle();
    // The shared center has to forget the guidance too, not just this pane's row.
    EXPECT_EQ(rig.center->guiding.value(), std::nullopt);
    EXPECT_FALSE(pane.findChild<QWidget*>("screenRecording")->findChild<QWidget*>("waiting"));
}

// Where nothing can be recorded (a Wayland session), Screen Recording is not "On" whatever the
// desktop grants: the row says it is not available and why, and the pane traces what it shows.
TEST(PermissionsPane, ScreenRecordingWhereNothingRecordsReadsNotAvailable)
{
    SettingsRig rig;
    rig.permissions.accessibility = true;
    rig.permissions.screenCapture = true;
    rig.permissions.contacts = Permissions::ContactsAccess::authorized;
    // Screen recording is granted and ungated, which would read "On" by itself, so "Not available"
    // can come only from the reason set below.
    rig.permissions.ungated = {Permissions::Kind::accessibility, Permissions::Kind::screenCapture, Permissions::Kind::contacts};
    const QString reason = "On a Wayland session the screen records as black through XWayland";
    rig.center->setScreenRecordingUnavailable(reason);
    // Marked before the pane is built, so that its first trace line is included.
    const quint64 start = traceMark();
    PermissionsPane pane(*rig.center);
    settle();
    QWidget* recording = pane.findChild<QWidget*>("screenRecording");
    EXPECT_EQ(qobject_cast<QLabel*>(recording->findChild<QWidget*>("state"))->text(), "Not available");
    EXPECT_EQ(recording->findChild<QLabel*>("caption")->text(), reason);
    EXPECT_FALSE(recording->findChild<QPushButton*>()) << "nothing to allow";
    EXPECT_EQ(qobject_cast<QLabel*>(pane.findChild<QWidget*>("accessibility")->findChild<QWidget*>("state"))->text(), "On");
    // Comparing with a list of one also proves that settling does not write the same line a second
    // time.
    EXPECT_EQ(traceLinesSince(start, "settings: Permissions"),
              QStringList{"settings: Permissions shows Accessibility: On · Screen Recording: Not available · Contacts: On · "
                          "Messages: Asks when you first reply"});
}

// Where no script runner exists there is no Messages to script: the pane has no row for it, and
// its trace names the three that are there.
TEST(PermissionsPane, NoMessagesRowWithoutAScriptRunner)
{
    SettingsRig rig;
    auto automation = std::make_shared<SimAutomationPermissions>();
    automation->setUnavailableReason(QStringLiteral("no runner"));
    // No runner is set on these events, which is the condition under test.
    AppleEvents events(automation, *rig.scheduler, rig.scheduler->clockFrom(QDateTime::currentDateTimeUtc()));
    // The test makes its own center, because the events are handed over in the constructor and the
    // rig's center already has its own set-up.
    PermissionCenter center(rig.permissions, rig.privacy, &events, rig.scheduler, PermissionCenter::Hooks{});
    const quint64 start = traceMark();
    PermissionsPane pane(center);
    settle();
    EXPECT_FALSE(pane.findChild<QWidget*>("messages"));
    // Shows that the pane did build its rows, so the missing Messages row is a decision and not an
    // empty pane.
    EXPECT_TRUE(pane.findChild<QWidget*>("contacts"));
    const QStringList lines = traceLinesSince(start, "settings: Permissions");
    // last() must not be called on an empty list, so the test stops here if nothing was traced.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_FALSE(lines.last().contains("Messages")) << lines.last().toStdString();
}

// Share of the pixels inside `mark` that are drawn opaque in `color`.
double shareInside(const QImage& image, const QPainterPath& mark, const QColor& color)
{
    int inside = 0, matching = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Tests the middle of the pixel: pixel (0, 0) is judged at (0.5, 0.5), which avoids
            // counting those that the outline barely touches.
            if (!mark.contains(QPointF(x + 0.5, y + 0.5)))
                continue;
            ++inside;
            const QColor c = image.pixelColor(x, y);
            // Near matches count: alpha above 200 of 255 and each channel less than 40 away, so
            // slight blending does not reject a pixel.
            matching += c.alpha() > 200 && std::abs(c.red() - color.red()) < 40
                && std::abs(c.green() - color.green()) < 40 && std::abs(c.blue() - color.blue()) < 40;
        }
    // An outline that covers no pixel gives 0 instead of a division by zero, so a check for a
    // minimum share fails.
    return inside ? double(matching) / inside : 0;
}

TEST(PermissionsPane, RowsMoveOnTheSharedSpringAndOnCarriesItsCheckMark)
{
    SettingsRig rig;
    // The engine reads its time from this variable, so animations stand still until step() moves
    // it, however long settle() takes.
    double now = 0;
    // Declared before the pane that gets a pointer to it, so it is destroyed after the pane.
    AnimationEngine engine([&] { return now; });
    PermissionsPane pane(*rig.center, &engine);
    pane.resize(640, 640);
    pane.show();
    settle();
    auto row = [&](const char* kind) { return pane.findChild<QWidget*>(kind); };
    auto step = [&](double seconds) {
        // Advances in frames of a sixtieth of a second: step(0.05) makes 3 ticks and step(2) makes
        // 120.
        for (int i = 0; i < int(seconds * 60); ++i) {
            now += 1.0 / 60;
            engine.tick();
        }
        // The ticks move the animated values; the layout takes them up when events are processed.
        settle();
    };

    // Guidance: the row grows from its old height on the spring instead of jumping.
    const int before = row("screenRecording")->height();
    qobject_cast<QPushButton*>(row("screenRecording")->findChild<QWidget*>("state"))->click();
    settle();
    ASSERT_TRUE(row("screenRecording")->findChild<QWidget*>("waiting"));
    // The waiting line is already there, but no time has passed, so the row must still have its
    // old height.
    EXPECT_EQ(row("screenRecording")->height(), before);
    // Rules out that the height is unchanged merely because nothing is going to move.
    EXPECT_GT(engine.movingCount(), 0u);
    step(0.05);
    const int midway = row("screenRecording")->height();
    EXPECT_GT(midway, before);
    step(2);
    // Two seconds are enough for the spring to come to rest and leave the engine with nothing to
    // do.
    EXPECT_EQ(engine.movingCount(), 0u);
    for (int i = 0; i < 10; ++i) // the freed row's layout request climbs one parent per turn
        QApplication::processEvents();
    EXPECT_GT(row("screenRecording")->height(), midway);
    // The cap on the row's height that lasts during the movement has to be lifted, or content
    // added later would be cut off; QWIDGETSIZE_MAX is Qt's value for no limit.
    EXPECT_EQ(row("screenRecording")->maximumHeight(), QWIDGETSIZE_MAX) << "settled rows size to their content";

    // Granted: "On" fades in, green, 12 pt semibold, after its check-mark circle.
    rig.permissions.screenCapture = true;
    // The center does not see the changed permission by itself in this test; refresh() makes it
    // read the state again.
    rig.center->refresh();
    settle();
    // Looked up afresh, because the button clicked earlier has been replaced by a label and an old
    // pointer to it would be stale.
    auto* on = qobject_cast<QLabel*>(row("screenRecording")->findChild<QWidget*>("state"));
    ASSERT_TRUE(on);
    EXPECT_EQ(on->text(), "On");
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(on->graphicsEffect());
    ASSERT_TRUE(fade);
    // The clock has not moved since the label appeared, so the fade must still be at its
    // beginning.
    EXPECT_LT(fade->opacity(), 0.05);
    step(2);
    EXPECT_DOUBLE_EQ(fade->opacity(), 1);
    EXPECT_EQ(on->font().pixelSize(), 12);
    EXPECT_EQ(on->font().weight(), QFont::DemiBold);
    EXPECT_EQ(on->palette().color(QPalette::WindowText), QColor(48, 209, 88));
    QImage image(on->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, so pixels that nothing is painted on
    // stay transparent and cannot count as matches.
    on->render(&image, {}, {}, QWidget::DrawChildren);
    // The expected outline sits at the left edge, 12 by 12 and centred in the height: a label 20
    // high would put its top at (20 - 12) / 2 = 4.
    const QPainterPath mark = Symbols::path(QStringLiteral("checkmark.circle.fill"),
                                            QRectF(0, (on->height() - 12) / 2.0, 12, 12), Symbols::Weight::semibold);
    // A share of 0.7 and not 1 leaves room for blended edge pixels, yet a missing or wrongly
    // coloured mark fails.
    EXPECT_GT(shareInside(image, mark, QColor(48, 209, 88)), 0.7);
}

TEST(CapabilitiesPane, FirstFrameShowsTheProbeAndNeedsRowsOfferAllow)
{
    SettingsRig rig;
    // The pane asks through this function, so the result does not depend on what is installed on
    // the machine running the test.
    rig.services.spotifyInstalled = [] { return false; };
    CapabilitiesPane pane(rig.services);
    settle();
    // Reads the probe's result itself, so the texts below are compared with a known state in which
    // Accessibility is missing.
    EXPECT_FALSE(pane.checks().accessibility);
    // Accessibility, contacts-not-determined aside: the rows needing Accessibility and Screen Recording.
    EXPECT_TRUE(texts(pane).contains("Spotify isn’t installed"));
    EXPECT_TRUE(texts(pane).contains("ready · 4 need permission"));
    auto* calls = pane.findChild<QWidget*>("Calls from apps");
    // The row is named by its visible title; the test stops here if it is missing, since the next
    // step looks inside it.
    ASSERT_TRUE(calls);
    calls->findChild<QPushButton*>("allow")->click();
    // The button leads to the page for the permission this row lacks, and one click opens it once.
    EXPECT_EQ(rig.privacy.anchors, QStringList{"Privacy_Accessibility"});
}

} // namespace
} // namespace vesk
