// The player volume over the output sink, and the volume button with its popup.
#include "support/TestSupport.h"
#include "vesk/music/PlayerVolume.h"
#include "vesk/music/views/VolumeButton.h"
#include "vesk/music/views/VolumePopover.h"
#include "vesk/platform/sim/SimOutputAudio.h"

#include <QSlider>
#include <QTest>

namespace vesk::test::player_volume_test {

struct Rig {
    SimOutputAudio audio;
    PlayerVolume volume{&audio};

    explicit Rig(bool hasVolume = true)
    {
        OutputSink sink;
        sink.index = 3;
        sink.volume = 0.25f;
        sink.hasVolume = hasVolume;
        audio.sinks[3] = sink;
        audio.defaultIndex = 3;
    }
};

TEST(PlayerVolume, PublishesAsGivenAndWritesWithinRange)
{
    Rig rig;
    EXPECT_EQ(rig.volume.level().value(), 0.5);
    rig.volume.refresh();
    EXPECT_EQ(rig.volume.level().value(), 0.25);

    const struct {
        double set;
        float written;
    } cases[] = {{1.2, 1.0f}, {-0.1, 0.0f}, {0.6, 0.6f}};
    for (const auto& c : cases) {
        rig.audio.writes.clear();
        rig.volume.set(c.set);
        EXPECT_EQ(rig.volume.level().value(), c.set);
        ASSERT_EQ(rig.audio.writes.size(), 1);
        EXPECT_EQ(rig.audio.writes[0].volume, c.written);
    }

    // A sink without a volume, or none at all: the level moves, nothing is written or read.
    Rig fixed(false);
    fixed.volume.set(0.9);
    fixed.volume.refresh();
    EXPECT_EQ(fixed.volume.level().value(), 0.9);
    EXPECT_TRUE(fixed.audio.writes.isEmpty());
    fixed.audio.defaultIndex.reset();
    fixed.volume.set(0.1);
    EXPECT_TRUE(fixed.audio.writes.isEmpty());
    PlayerVolume alone(nullptr);
    alone.set(0.3);
    alone.refresh();
    EXPECT_EQ(alone.level().value(), 0.3);
}

TEST(PlayerVolume, TheButtonRefreshesWhenShownAndPressedAndItsSliderSetsTheVolume)
{
    ScopedDefaults defaults;
    Rig rig;
    QWidget window;
    window.resize(200, 200);
    VolumeButton button(rig.volume, nullptr, &window);
    EXPECT_EQ(button.size(), QSize(40, 40));
    window.show();
    EXPECT_EQ(button.shownLevel(), 0.25) << "read when first shown";

    rig.audio.sinks[3].volume = 0.75f; // changed with the keyboard meanwhile
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_TRUE(button.popover());
    // A popup child of a widget on the island's canvas would be drawn into the canvas and cut to
    // the island's outline: the popover is a window of its own.
    EXPECT_EQ(button.popover()->parentWidget(), nullptr);
    EXPECT_TRUE(button.popover()->isVisible());
    EXPECT_GE(button.popover()->y(), button.mapToGlobal(QPoint(0, button.height())).y()) << "below its button";
    EXPECT_EQ(button.popover()->slider()->value(), 750);
    EXPECT_EQ(button.popover()->slider()->accessibleName(), "System volume");
    button.popover()->slider()->setValue(400);
    EXPECT_EQ(rig.volume.level().value(), 0.4);
    EXPECT_EQ(rig.audio.sinks[3].volume, 0.4f);
    EXPECT_EQ(button.shownLevel(), 0.4);

    // A press anywhere on the slider takes the volume there (its 12-point knob keeps 6 from each end).
    QSlider* slider = button.popover()->slider();
    const QPoint quarter(6 + (slider->width() - 12) / 4, slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, {}, quarter);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, quarter);
    EXPECT_NEAR(rig.volume.level().value(), 0.25, 0.01);
    EXPECT_NEAR(rig.audio.sinks[3].volume, 0.25f, 0.01f);
}

} // namespace vesk::test::player_volume_test
