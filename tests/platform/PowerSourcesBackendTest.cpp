// Power sources from a fake UPower on a private bus and from a sysfs tree made by the test.
#include "PrivateServices.h"

#include "support/TestSupport.h"
#include "vesk/platform/linux/SysfsPowerSources.h"
#include "vesk/platform/linux/UPowerPowerSources.h"

#include <QDBusConnection>
#include <QSignalSpy>

namespace vesk::test::power_sources_backend_test {

using namespace vesk;
using namespace vesk::test;

namespace {

void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text + '\n');
}

} // namespace

TEST(UPowerPowerSources, DescribesTheBatteryAndFollowsItsChanges)
{
    PrivateBus bus;
    VESK_REQUIRE(!bus.address.isEmpty(), "dbus-daemon");
    FixtureDaemon upower(QStringLiteral("fake_upower"), bus.address);
    ASSERT_TRUE(upower.ready);
    QDBusConnection connection = QDBusConnection::connectToBus(bus.address, QStringLiteral("vesk-upower-test"));
    {
        UPowerPowerSources sources(connection);
        ASSERT_TRUE(sources.isAvailable());
        const auto first = sources.descriptions();
        ASSERT_TRUE(first && first->size() == 1);
        const QVariantMap d = first->at(0);
        EXPECT_EQ(d.value("Type"), QVariant(QStringLiteral("InternalBattery")));
        EXPECT_EQ(d.value("Current Capacity"), QVariant(21));
        EXPECT_EQ(d.value("Power Source State"), QVariant(QStringLiteral("Battery Power")));
        EXPECT_EQ(d.value("Is Charging"), QVariant(false));
        EXPECT_EQ(d.value("Time to Empty"), QVariant(60));
        EXPECT_EQ(d.value("Time to Full Charge"), QVariant(-1));

        QSignalSpy changed(&sources, &PowerSources::changed);
        ASSERT_TRUE(upower.send("percentage 20"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return sources.descriptions()->at(0).value("Current Capacity") == 20; }, patienceMs));
        ASSERT_TRUE(upower.send("state 1"));
        ASSERT_TRUE(upower.send("onbattery false"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return sources.descriptions()->at(0).value("Power Source State") == QStringLiteral("AC Power"); }, patienceMs));
        EXPECT_EQ(sources.descriptions()->at(0).value("Is Charging"), QVariant(true));
        ASSERT_TRUE(upower.send("bad-percentage"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sources.descriptions()->at(0).contains("Current Capacity"); }, patienceMs))
            << "a value of the wrong type is left out, so the reader takes its default";
        EXPECT_GE(changed.size(), 4);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("vesk-upower-test"));
}

TEST(UPowerPowerSources, WithoutTheDaemonItIsUnavailable)
{
    PrivateBus bus;
    VESK_REQUIRE(!bus.address.isEmpty(), "dbus-daemon");
    QDBusConnection connection = QDBusConnection::connectToBus(bus.address, QStringLiteral("vesk-no-upower"));
    {
        UPowerPowerSources sources(connection);
        EXPECT_FALSE(sources.isAvailable());
        EXPECT_FALSE(sources.descriptions());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("vesk-no-upower"));
}

TEST(SysfsPowerSources, ReadsBatteriesAndMains)
{
    QTemporaryDir root;
    // A mouse's battery, listed first, is a Device-scope supply.
    writeFile(root.filePath("0mouse/type"), "Battery");
    writeFile(root.filePath("0mouse/scope"), "Device");
    writeFile(root.filePath("0mouse/capacity"), "10");
    writeFile(root.filePath("AC/type"), "Mains");
    writeFile(root.filePath("AC/online"), "0");
    writeFile(root.filePath("BAT0/type"), "Battery");
    writeFile(root.filePath("BAT0/status"), "Discharging");
    writeFile(root.filePath("BAT0/capacity"), "57");
    writeFile(root.filePath("BAT0/energy_now"), "30000000");
    writeFile(root.filePath("BAT0/energy_full"), "52000000");
    writeFile(root.filePath("BAT0/power_now"), "10000000");

    SysfsPowerSources sources(root.path());
    auto list = sources.descriptions();
    ASSERT_TRUE(list && list->size() == 2);
    EXPECT_EQ(list->at(0).value("Type"), QVariant(QStringLiteral("Device")));
    const QVariantMap bat = list->at(1);
    EXPECT_EQ(bat.value("Type"), QVariant(QStringLiteral("InternalBattery")));
    EXPECT_EQ(bat.value("Current Capacity"), QVariant(57));
    EXPECT_EQ(bat.value("Power Source State"), QVariant(QStringLiteral("Battery Power")));
    EXPECT_EQ(bat.value("Time to Empty"), QVariant(180));

    writeFile(root.filePath("AC/online"), "1");
    writeFile(root.filePath("BAT0/status"), "Charging");
    QSignalSpy changed(&sources, &PowerSources::changed);
    sources.rescan();
    EXPECT_EQ(changed.size(), 1);
    const QVariantMap charging = sources.descriptions()->at(1);
    EXPECT_EQ(charging.value("Is Charging"), QVariant(true));
    EXPECT_EQ(charging.value("Power Source State"), QVariant(QStringLiteral("AC Power")));
    EXPECT_EQ(charging.value("Time to Full Charge"), QVariant(132));

    SysfsPowerSources none(root.filePath("missing"));
    EXPECT_FALSE(none.descriptions());
}

} // namespace vesk::test::power_sources_backend_test
