// Named sounds through libcanberra and the freedesktop theme, played into a null sink.
#include "PrivateServices.h"

#include "vesk/platform/linux/CanberraSounds.h"

namespace vesk::test::canberra_sounds_test {

using namespace vesk;
using namespace vesk::test;

TEST(CanberraSounds, NamesMapToThemeEventsAndPlay)
{
    EXPECT_EQ(CanberraSounds::themeEvent("Glass"), QStringLiteral("alarm-clock-elapsed"));
    EXPECT_EQ(CanberraSounds::themeEvent("Tink"), QStringLiteral("audio-volume-change"));
    EXPECT_FALSE(CanberraSounds::themeEvent("Nonsense"));
    // Every name here must have an event, because the result is dereferenced. The files are looked
    // for in the system's sound theme, which must be installed.
    for (const char* name : {"Glass", "Tink", "Ping", "Pop", "Basso", "Funk", "Hero", "Purr", "Submarine"})
        EXPECT_TRUE(QFile::exists("/usr/share/sounds/freedesktop/stereo/" + *CanberraSounds::themeEvent(name) + ".oga"))
            << name;

    PrivatePulse pulse;
    VESK_REQUIRE(pulse.running, "pulseaudio");
    CanberraSounds sounds;
    sounds.play("Nonsense");
    // No result at all means nothing was handed to libcanberra; 0 below is its success code.
    EXPECT_FALSE(sounds.lastResult()) << "an unknown name plays nothing";
    sounds.play("Glass");
    EXPECT_EQ(sounds.lastResult(), 0);
}

TEST(CanberraSounds, StopEndsThatSoundAlone)
{
    PrivatePulse pulse;
    VESK_REQUIRE(pulse.running, "pulseaudio");
    CanberraSounds sounds;
    // pactl prints one line per playing stream, so the number of non-empty lines is the number of
    // sounds now heard.
    const auto streams = [&] { return pulse.pactl({"list", "short", "sink-inputs"}).split('\n', Qt::SkipEmptyParts).size(); };
    // "Glass" lasts six seconds: two copies sound together.
    const Sounds::SoundID first = sounds.play("Glass");
    const Sounds::SoundID second = sounds.play("Glass");
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    ASSERT_NE(first, second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return streams() == 2; }, patienceMs));

    sounds.stop(first);
    // Keeps the last count seen. Waiting for fewer than two, not for exactly one, lets a stop that
    // silenced both copies show up as 0 in the check below.
    qsizetype left = 2;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (left = streams()) < 2; }, patienceMs));
    EXPECT_EQ(left, 1) << "the other copy still sounds";
    sounds.stop(second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return streams() == 0; }, patienceMs));
    sounds.stop(0); // names no sound: nothing happens
}

} // namespace vesk::test::canberra_sounds_test
