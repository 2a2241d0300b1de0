// The volume-key grabs on a private Xvfb, with xdotool pressing the keys.
#include "PrivateServices.h"

#include "vesk/platform/linux/X11VolumeKeys.h"

#include <QSignalSpy>

namespace vesk::test::x11_volume_keys_test {

using namespace vesk;
using namespace vesk::test;

TEST(X11VolumeKeys, GrabsAllOrNothingAndReportsPresses)
{
    PrivateX x;
    const QString xdotool = findTool("xdotool");
    VESK_REQUIRE(!x.display.isEmpty() && !xdotool.isEmpty(), "Xvfb and xdotool");

    X11VolumeKeys keys(x.display);
    ASSERT_TRUE(keys.isAvailable());
    EXPECT_TRUE(keys.allowed(true));
    ASSERT_TRUE(keys.grab());
    EXPECT_TRUE(keys.isGrabbed());

    QSignalSpy pressed(&keys, &VolumeKeys::pressed);
    runTool(xdotool, {"key", "XF86AudioRaiseVolume"}, x.env());
    runTool(xdotool, {"key", "shift+alt+XF86AudioLowerVolume"}, x.env());
    runTool(xdotool, {"key", "XF86AudioMute"}, x.env());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressed.size() == 3; }, patienceMs)) << pressed.size();
    EXPECT_EQ(pressed.at(0).at(0).value<VolumeKeys::Key>(), VolumeKeys::Key::raiseVolume);
    EXPECT_FALSE(pressed.at(0).at(1).toBool());
    EXPECT_EQ(pressed.at(1).at(0).value<VolumeKeys::Key>(), VolumeKeys::Key::lowerVolume);
    EXPECT_TRUE(pressed.at(1).at(1).toBool()) << "Shift+Alt is the fine step";
    EXPECT_EQ(pressed.at(2).at(0).value<VolumeKeys::Key>(), VolumeKeys::Key::mute);

    // Another client holds the keys now: its grab is refused and it keeps none of them.
    X11VolumeKeys other(x.display);
    EXPECT_FALSE(other.grab());
    EXPECT_FALSE(other.isGrabbed());

    keys.release();
    EXPECT_TRUE(other.grab()) << "free again once released";
}

TEST(X11VolumeKeys, NoDisplayNoKeys)
{
    X11VolumeKeys keys(QStringLiteral(":4242"));
    EXPECT_FALSE(keys.isAvailable());
    EXPECT_FALSE(keys.grab());
}

} // namespace vesk::test::x11_volume_keys_test
