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
    for (const char* name : {"Glass", "Tink", "Ping", "Pop", "Basso", "Funk", "Hero", "Purr", "Submarine"})
        EXPECT_TRUE(QFile::exists("/usr/share/sounds/freedesktop/stereo/" + *CanberraSounds::themeEvent(name) + ".oga"))
            << name;

    PrivatePulse pulse;
    VESK_REQUIRE(pulse.running, "pulseaudio");
    CanberraSounds sounds;
    sounds.play("Nonsense");
    EXPECT_FALSE(sounds.lastResult()) << "an unknown name plays nothing";
    sounds.play("Glass");
    EXPECT_EQ(sounds.lastResult(), 0);
}

} // namespace vesk::test::canberra_sounds_test
