/*
 * Checks the rules behind the General pane without building a widget: turning quiet-hour minutes
 * into a clock time and back, deciding which home toggles may still be switched, and editing and
 * filling the ignored-app list. The rules are called directly with plain values; the home toggle
 * test also goes through stored preferences, so it writes those first. The clock-change test keeps
 * a LocalZone alive for its whole body, because its dates are resolved in the process's own zone.
 */
#include "support/TestSupport.h"

#include "vesk/core/Preferences.h"
#include "vesk/settings/GeneralPaneRules.h"

#include <QFile>
#include <QTemporaryDir>

#include <ctime>

namespace vesk {
namespace {

using namespace GeneralPaneRules;

// Runs with the process in `zone`, restoring the zone it had.
class LocalZone {
public:
    explicit LocalZone(const char* zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // Changing TZ is not enough by itself: tzset makes the C library take up the new value,
        // here and again after the restore.
        tzset();
    }
    ~LocalZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    // Tells an unset TZ from an empty one, which qgetenv returns alike but the C library treats
    // differently.
    bool m_had;
};

TEST(GeneralPaneRules, QuietTimesShowTheirClockTimeAndStoreHoursAndMinutes)
{
    const QDate day(2026, 6, 1);
    const QDateTime now(day, QTime(9, 41));
    const QList<QPair<qint64, QTime>> cases{{1439, QTime(23, 59)}, {1320, QTime(22, 0)}, {420, QTime(7, 0)}, {0, QTime(0, 0)}};
    for (const auto& [minutes, time] : cases) {
        EXPECT_EQ(quietTime(minutes, day, now).time(), time) << minutes;
        EXPECT_EQ(quietMinutes(time), minutes);
    }
    // Valid minutes run from 0 to 1439; 1440 is the first value past the day and already falls
    // back to `now`.
    for (qint64 nonsense : {qint64(-1), qint64(1440), qint64(5000)})
        EXPECT_EQ(quietTime(nonsense, day, now), now) << nonsense;
    // Seconds are dropped, not rounded: rounding 23:59:59 up would give 1440, outside the range.
    EXPECT_EQ(quietMinutes(QTime(23, 59, 59)), 1439);
}

TEST(GeneralPaneRules, ATimeSkippedByTheClockChangeShowsTheNextThatExists)
{
    const LocalZone berlin("Europe/Berlin");
    const QDate springForward(2026, 3, 29); // 02:00 → 03:00
    const QDateTime now(springForward, QTime(12, 0));
    // Minute 150 is 02:30, which this day lacks. The result is 03:00, the first time after the
    // gap, not 03:30.
    EXPECT_EQ(quietTime(150, springForward, now).time(), QTime(3, 0));
    EXPECT_EQ(quietTime(180, springForward, now).time(), QTime(3, 0));
    const QDate fallBack(2026, 10, 25); // 02:00–03:00 twice: the first
    const QDateTime twice = quietTime(150, fallBack, now);
    EXPECT_EQ(twice.time(), QTime(2, 30));
    // Two hours ahead of UTC is still summer time, so this is the first 02:30; the second one is
    // one hour ahead.
    EXPECT_EQ(twice.offsetFromUtc(), 2 * 3600);
}

TEST(GeneralPaneRules, HomeTogglesCountHiddenSectionsNotRawPieces)
{
    test::ScopedDefaults defaults;
    defaults->write(Pref::homeHiddenSections, QStringLiteral("music,music,music"));
    for (HomeTab tab : allHomeTabs)
        EXPECT_TRUE(homeToggleEnabled(tab)) << toString(tab).toStdString();
    // With three different sections hidden, clipboard may not be hidden as well, while music,
    // already hidden, can still be switched back.
    defaults->write(Pref::homeHiddenSections, QStringLiteral("music,timer,activity"));
    EXPECT_FALSE(homeToggleEnabled(HomeTab::clipboard));
    EXPECT_TRUE(homeToggleEnabled(HomeTab::music));
    // Here true means shown: music leaves the hidden set, which frees clipboard's toggle.
    setHiddenHomeSections(HomeTab::music, true);
    EXPECT_TRUE(homeToggleEnabled(HomeTab::clipboard));
}

TEST(GeneralPaneRules, IgnoredAppsAppendNewIdsAndDesktopEntriesAreChecked)
{
    // "b" is already listed and the second "c" repeats the first, so just "c" and "d" are
    // appended, in order.
    EXPECT_EQ(withIgnored({"a", "b"}, {"b", "c", "d", "c"}), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(withoutIgnored({"a", "b", "a"}, "a"), QStringList({"b"}));

    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    EXPECT_EQ(desktopIDOfFile(write("org.gnome.Nautilus.desktop", "[Desktop Entry]\nName=Files\n")), QString("org.gnome.Nautilus"));
    EXPECT_FALSE(desktopIDOfFile(write("notes.txt", "[Desktop Entry]\n")));
    EXPECT_FALSE(desktopIDOfFile(write("broken.desktop", "nothing here")));
    // The header is valid and the filler alone is maxEntrySize bytes, so size is the one reason to
    // refuse this file.
    EXPECT_FALSE(desktopIDOfFile(write("huge.desktop", "[Desktop Entry]\n" + QByteArray(maxEntrySize, '#'))));
    EXPECT_FALSE(desktopIDOfFile(dir.filePath("missing.desktop")));
}

} // namespace
} // namespace vesk
