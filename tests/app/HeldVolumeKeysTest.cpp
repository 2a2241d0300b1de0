// Volume keys another X client holds first, as GNOME's and KDE's key handlers do: the real grab on a
// private X server is refused, and the General pane's row, the Status pane and the tour's take-over
// say so instead of "Accessibility allowed"; once the other client lets go, "Try Again" takes them.
#include "app/SettingsWindowRig.h"
#include "platform/PrivateServices.h"
#include "support/TestSupport.h"

#include "vesk/core/ActivityManager.h"
#include "vesk/onboarding/Onboarding.h"
#include "vesk/platform/linux/X11VolumeKeys.h"
#include "vesk/platform/sim/SimOutputAudio.h"
#include "vesk/settings/SettingsView.h"
#include "vesk/system/MediaKeyTap.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test::held_volume_keys_test {

namespace {

const QString held = QStringLiteral("Another program holds the volume keys.");

QStringList labelTexts(QWidget* root)
{
    QStringList out;
    if (root)
        for (QLabel* l : root->findChildren<QLabel*>())
            out << l->text();
    return out;
}

// Lets posted rebuilds run and the rows they replaced go.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(HeldVolumeKeys, TheRowTheStatusAndTheTourSayAnotherProgramHoldsThem)
{
    ScopedDefaults defaults;
    PrivateX x;
    VESK_REQUIRE(!x.display.isEmpty(), "Xvfb");
    QProcess grabber;
    grabber.setProcessEnvironment(x.env());
    grabber.start(fixtureProgram(QStringLiteral("key_grabber")), {QStringLiteral("1008ff13"), QStringLiteral("0")});
    ASSERT_TRUE(grabber.waitForStarted(patienceMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return grabber.canReadLine() || grabber.waitForReadyRead(100); }, patienceMs));
    ASSERT_TRUE(grabber.readLine().startsWith("grabbed"));

    defaults->write(Pref::volumeKeysReplaceOverlay, true);
    auto scheduler = std::make_shared<ManualScheduler>();
    X11VolumeKeys keys(x.display);
    ASSERT_TRUE(keys.isAvailable());
    SimOutputAudio audio;
    MediaKeyTap tap(keys, audio, [](const SystemCommand&, CommandCompletion) {}, scheduler);
    EXPECT_FALSE(keys.isGrabbed());
    EXPECT_EQ(tap.refusal().value(), held);

    SettingsWindowRig rig;
    rig.scheduler = scheduler;
    SettingsWindow::Setup setup = rig.setup();
    setup.mediaKeys = &tap;
    SettingsWindow settings(setup);

    settings.open(SettingsPane::capabilities);
    settle();
    QWidget* volume = settings.view()->paneView()->findChild<QWidget*>(QStringLiteral("Volume"));
    ASSERT_TRUE(volume);
    EXPECT_TRUE(labelTexts(volume).contains(held)) << labelTexts(volume).join(" | ").toStdString();

    ActivityManager manager(scheduler);
    Onboarding tour(scheduler);
    tour.setManager(&manager);
    tour.setMediaKeys(&tap);
    tour.begin(Onboarding::Step::takeOver);
    EXPECT_EQ(tour.takeOverUnavailableReason(Onboarding::TakeOver::volume), held);
    EXPECT_EQ(tour.offeredTakeOvers().count(Onboarding::TakeOver::volume), 0u);

    settings.open(SettingsPane::general);
    settle();
    QWidget* section = settings.view()->paneView()->findChild<QWidget*>(QStringLiteral("Volume"));
    ASSERT_TRUE(section);
    QWidget* line = section->findChild<QWidget*>(QStringLiteral("refusalLine"));
    ASSERT_TRUE(line);
    EXPECT_TRUE(labelTexts(line).contains(held));
    EXPECT_FALSE(section->findChild<QWidget*>(QStringLiteral("permissionLine"))) << "no \"Accessibility allowed\"";

    // The other client lets go: "Try Again" takes the keys, and the row says nothing more.
    grabber.terminate();
    ASSERT_TRUE(grabber.waitForFinished(patienceMs));
    line->findChild<QPushButton*>()->click();
    EXPECT_TRUE(keys.isGrabbed());
    EXPECT_EQ(tap.refusal().value(), QString());
    settle();
    EXPECT_FALSE(section->findChild<QWidget*>(QStringLiteral("refusalLine")));
    EXPECT_FALSE(labelTexts(section).contains(held));
    EXPECT_FALSE(section->findChild<QWidget*>(QStringLiteral("permissionLine"))) << "X asks for no Accessibility";
}

} // namespace

} // namespace vesk::test::held_volume_keys_test
