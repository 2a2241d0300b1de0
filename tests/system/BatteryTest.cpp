// Battery readings from power-source descriptions, and the provider's change events.
#include "vesk/platform/sim/SimPowerSources.h"
#include "vesk/system/PowerSourceProvider.h"

#include <gtest/gtest.h>

namespace vesk::test::battery_test {

using namespace vesk;

namespace {

// One internal battery at 57 %, discharging, with 200 minutes left. Entries in `extra` replace
// those with the same key, and an entry holding an invalid QVariant removes its key, so each case
// spells out just what differs.
QVariantMap battery(QVariantMap extra = {})
{
    QVariantMap d{{"Type", QStringLiteral("InternalBattery")},
                  {"Current Capacity", 57},
                  {"Max Capacity", 100},
                  {"Power Source State", QStringLiteral("Battery Power")},
                  {"Is Charging", false},
                  {"Time to Empty", 200},
                  {"Time to Full Charge", -1}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        if (it.value().isValid())
            d.insert(it.key(), it.value());
        else
            d.remove(it.key());
    return d;
}

} // namespace

// The charge is current over maximum in percent: 4100 of 5000 gives 82, and 1 of 8 gives 12.5,
// rounded to 13. A maximum of 0 must not be divided by, so the current value is taken as it is. A
// time of −1 means no estimate and reads as absent.
TEST(PowerSourceProvider, ReadBattery)
{
    struct Case {
        const char* name;
        // No value means the list itself could not be had, which is different from a list without
        // an internal battery; both give no reading.
        std::optional<QList<QVariantMap>> sources;
        std::optional<BatteryInfo> expected;
    } cases[] = {
        {"typical", QList{battery()}, BatteryInfo{57, false, PowerSource::battery, 200, std::nullopt}},
        {"capacity in mAh", QList{battery({{"Current Capacity", 4100}, {"Max Capacity", 5000}})},
         BatteryInfo{82, false, PowerSource::battery, 200, std::nullopt}},
        {"half rounds away from zero", QList{battery({{"Current Capacity", 1}, {"Max Capacity", 8}})},
         BatteryInfo{13, false, PowerSource::battery, 200, std::nullopt}},
        {"max 0 gives the raw value", QList{battery({{"Current Capacity", 42}, {"Max Capacity", 0}})},
         BatteryInfo{42, false, PowerSource::battery, 200, std::nullopt}},
        {"charging on AC, estimating",
         QList{battery({{"Power Source State", QStringLiteral("AC Power")}, {"Is Charging", true}, {"Time to Empty", -1},
                        {"Time to Full Charge", 45}})},
         BatteryInfo{57, true, PowerSource::ac, std::nullopt, 45}},
        {"full charge time 0 is absent", QList{battery({{"Time to Full Charge", 0}})},
         BatteryInfo{57, false, PowerSource::battery, 200, std::nullopt}},
        {"wrong types take the defaults",
         QList{battery({{"Current Capacity", QStringLiteral("57")}, {"Max Capacity", 1.5}, {"Is Charging", 1},
                        {"Power Source State", 3}, {"Time to Empty", QStringLiteral("200")}})},
         BatteryInfo{0, false, PowerSource::unknown, std::nullopt, std::nullopt}},
        {"missing keys", QList{QVariantMap{{"Type", QStringLiteral("InternalBattery")}}},
         BatteryInfo{0, false, PowerSource::unknown, std::nullopt, std::nullopt}},
        {"unknown state text", QList{battery({{"Power Source State", QStringLiteral("Off Line")}})},
         BatteryInfo{57, false, PowerSource::unknown, 200, std::nullopt}},
        {"a pack listed first is skipped",
         QList{battery({{"Type", QStringLiteral("UPS")}, {"Current Capacity", 10}}), battery()},
         BatteryInfo{57, false, PowerSource::battery, 200, std::nullopt}},
        {"no internal battery", QList{battery({{"Type", QStringLiteral("UPS")}})}, std::nullopt},
        {"no list", std::nullopt, std::nullopt},
    };
    // The name is printed with a failure, since the cases share one check.
    for (const Case& c : cases)
        EXPECT_EQ(readBattery(c.sources), c.expected) << c.name;
}

TEST(PowerSourceProvider, EveryChangeOfTheReadingWithTheOneBefore)
{
    SimPowerSources sources;
    // Filled in before the provider exists, so that it has a reading to start from and later ones
    // can be compared with it.
    sources.sources = QList{battery()};
    PowerSourceProvider provider(sources);
    EXPECT_EQ(provider.state(Capability::battery).status, CapabilityStatus::available);
    EXPECT_EQ(provider.state(Capability::battery).method, QStringLiteral("Power sources"));

    // Each event as a pair of the new reading and the one before it, the latter empty when the
    // event carries none.
    std::vector<std::pair<BatteryInfo, std::optional<BatteryInfo>>> events;
    provider.start([&](const SystemEvent& e) {
        // A failed ASSERT inside the lambda leaves just the lambda, not the test; the size checks
        // below then notice the missing event.
        ASSERT_EQ(e.kind(), SystemEvent::Case::batteryChanged);
        events.emplace_back(*e.battery(), e.previousBattery() ? std::optional(*e.previousBattery()) : std::nullopt);
    });
    EXPECT_TRUE(events.empty()) << "the first reading is silent";

    sources.set(QList{battery()});
    EXPECT_TRUE(events.empty()) << "an equal reading is no change";
    // One minute count differs, 190 against 200, and that alone must count as a change.
    sources.set(QList{battery({{"Time to Empty", 190}})});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first.minutesToEmpty, 190);
    EXPECT_EQ(events[0].second->minutesToEmpty, 200);

    sources.set(QList{battery({{"Power Source State", QStringLiteral("AC Power")}, {"Is Charging", true}})});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[1].first.isCharging);
    EXPECT_EQ(events[1].first.source, PowerSource::ac);
    // The reading before is the one from the previous event, not the very first.
    EXPECT_FALSE(events[1].second->isCharging);

    // Losing the battery changes what `state` reports but sends nothing, as there is no new
    // reading to put into an event.
    sources.set(std::nullopt);
    EXPECT_EQ(events.size(), 2u) << "no reading, no event";
    EXPECT_EQ(provider.state(Capability::battery).reason, QStringLiteral("This computer has no battery"));

    // `events` is destroyed before `provider`, so the callback that refers to it is stopped first.
    // The change after it shows that nothing more is delivered.
    provider.stop();
    sources.set(QList{battery({{"Current Capacity", 5}})});
    EXPECT_EQ(events.size(), 2u);
}

} // namespace vesk::test::battery_test
