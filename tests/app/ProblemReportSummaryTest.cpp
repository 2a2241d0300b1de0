/*
 * Checks the plain text that systemSummary writes for a problem report, from simulated system
 * facts and a settings store that each test fills itself. Time, version and locale are fixed, so
 * the expected wording doesn't depend on the machine. The first test compares the whole text; the
 * others split it into lines and compare those next to a heading or at a known position, so they
 * rely on the order of the sections as well as on their words.
 */
#include "vesk/app/ProblemReportSummary.h"
#include "vesk/core/Defaults.h"
#include "vesk/platform/sim/SimSystemInfo.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vesk::test::problem_report_summary_test {

using namespace vesk;

namespace {

// Fixes the form of the "Created" line, such as "March 4, 2026 at 9:05:07 AM", whatever locale the
// tests run under.
const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);

// Leaves the session and the reason for unavailable recording unset; a test that needs either has
// to fill SummarySources itself.
QString summaryFor(const QString& description, const SimSystemInfo& info, const Defaults& settings,
                   bool diagnosticsOn = true)
{
    const QDateTime now(QDate(2026, 3, 4), QTime(9, 5, 7)); // local time
    return systemSummary(description, SummarySources{info, settings, now, QStringLiteral("1.0.3 (42)"), diagnosticsOn,
                                                     usEnglish});
}

// Keeps empty parts: blank lines count in the indexes, and a text ending in a line break gives an
// empty last element.
QStringList linesOf(const QString& text) { return text.split(QLatin1Char('\n')); }

} // namespace

// The whole text for a system with two screens and a few stored settings, line by line.
TEST(ProblemReportSummary, LaysOutEveryLineInOrder)
{
    test::ScopedDefaults defaults;
    defaults->set(QStringLiteral("notch.openOnHover"), true);
    defaults->set(QStringLiteral("focus.quietHours"), false);
    // A list, like the text value of "pills.duration" below, must not show up in the expected
    // text: only keys holding a boolean are listed.
    defaults->set(QStringLiteral("clipboard.ignoredApps"), QStringList{QStringLiteral("a.b")});
    defaults->set(QStringLiteral("automation.asked.com.spotify.client"), true);
    defaults->set(QStringLiteral("pills.duration"), QStringLiteral("long"));
    defaults->set(QStringLiteral("not.a.known.key"), true); // not in the key table: listed all the same
    SimSystemInfo info;
    // An unknown model shows as "?" and keeps its place on the "Computer" line.
    info.model = std::nullopt;
    info.processor = QStringLiteral("Example CPU @ 2.40GHz");
    // Memory is rounded down to whole GiB, so this must read "15 GB"; the last test has the one
    // byte more that makes it "16 GB".
    info.memoryBytes = 17'179'869'183ULL; // one byte short of 16 GiB
    info.system = QStringLiteral("Debian GNU/Linux 12 (bookworm), kernel 6.1.0");
    // The fractions show that sizes are cut, not rounded: 982.9 becomes 982, the scale 2.5 becomes
    // @2x and the notch 37.9 becomes 37. A notch height of 0 reads "no notch".
    info.screenList = {{1512, 982.9, 2.5, true, 37.9, true}, {2560, 1440, 1, false, 0, false}};
    info.motion = true;
    // Without a value the line says "unknown", which is kept apart from "off".
    info.transparency = std::nullopt;
    info.accessibility = true;
    info.screenCapture = false;
    info.contacts = ContactsAuthorization::notDetermined;

    const QString expected = QStringLiteral(
        "What happened:\n"
        "the card stayed open\n"
        "\n"
        "vesk 1.0.3 (42)\n"
        "Created Wednesday, March 4, 2026 at 9:05:07 AM\n"
        "System Debian GNU/Linux 12 (bookworm), kernel 6.1.0\n"
        "Computer ? \u00b7 Example CPU @ 2.40GHz \u00b7 15 GB\n"
        "Display 1: 1512\u00d7982 pt @2x, built-in, notch 37 pt, main\n"
        "Display 2: 2560\u00d71440 pt @1x, external, no notch\n"
        "Reduce Motion on \u00b7 Reduce Transparency unknown\n"
        "\n"
        "Permissions:\n"
        "  Accessibility: allowed\n"
        "  Screen Recording: not allowed\n"
        "  Contacts: not asked\n"
        "\n"
        "Settings (on/off only):\n"
        "  automation.asked.com.spotify.client: on\n"
        "  focus.quietHours: off\n"
        "  not.a.known.key: on\n"
        "  notch.openOnHover: on\n"
        "  notifications.onlyInVesk: off (default)\n"
        "\n"
        "Diagnostics log: on\n");
    // Stored keys come out sorted, not in the order they were set: "not.a.known.key" precedes
    // "notch.openOnHover" because '.' sorts before 'c'. Comparing as std::string lets a failure
    // print readable text.
    EXPECT_EQ(summaryFor(QStringLiteral("the card stayed open"), info, *defaults).toStdString(), expected.toStdString());
}

// The session is named after the system; where nothing can be recorded, the recording line says
// why instead of passing on a grant that records nothing.
TEST(ProblemReportSummary, NamesTheSessionAndNeverClaimsRecordingWhereNoneCanStart)
{
    test::ScopedDefaults defaults;
    SimSystemInfo info;
    info.system = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    // Stays granted in all three cases, so the Wayland case proves that a reason for unavailable
    // recording wins over the grant.
    info.screenCapture = true;
    const QString reason = QStringLiteral("On a Wayland session the screen records as black through XWayland");
    const struct {
        std::optional<DisplayServer::Session> session;
        std::optional<QString> recordingUnavailable;
        QStringList systemLines;
        QString recordingLine;
    } cases[] = {
        {std::nullopt, std::nullopt, {QStringLiteral("System Debian GNU/Linux 12 (bookworm)")},
         QStringLiteral("  Screen Recording: allowed")},
        {DisplayServer::Session::x11, std::nullopt,
         {QStringLiteral("System Debian GNU/Linux 12 (bookworm)"), QStringLiteral("Session X11")},
         QStringLiteral("  Screen Recording: allowed")},
        {DisplayServer::Session::wayland, reason,
         {QStringLiteral("System Debian GNU/Linux 12 (bookworm)"), QStringLiteral("Session Wayland (vesk runs through XWayland)")},
         QStringLiteral("  Screen Recording: unavailable (") + reason + QLatin1Char(')')},
    };
    for (const auto& c : cases) {
        // Built by hand because summaryFor offers no way to set the two fields assigned next.
        SummarySources sources{info, *defaults, QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)), QStringLiteral("1.0"), true, usEnglish};
        sources.session = c.session;
        sources.recordingUnavailable = c.recordingUnavailable;
        const QStringList lines = linesOf(systemSummary({}, sources));
        const qsizetype system = lines.indexOf(c.systemLines.first());
        ASSERT_GE(system, 0);
        EXPECT_EQ(lines.mid(system, c.systemLines.size()), c.systemLines);
        // With no session known, the "Computer" line must follow the system line directly; this
        // catches a stray "Session" line, which the comparison above would not see.
        EXPECT_TRUE(lines.value(system + c.systemLines.size()).startsWith(QStringLiteral("Computer ")));
        EXPECT_EQ(lines.at(lines.indexOf(QStringLiteral("  Accessibility: allowed")) + 1), c.recordingLine);
    }
}

TEST(ProblemReportSummary, DescriptionStaysAsTyped)
{
    test::ScopedDefaults defaults;
    SimSystemInfo info;
    // Only a truly empty description gets the placeholder; two spaces are kept as they are, and a
    // line break in the text starts a new line of the report.
    const struct {
        QString typed;
        QStringList lines; // lines 1 and 2 onward, up to the empty line
    } cases[] = {
        {QString(), {QStringLiteral("(not described)")}},
        {QStringLiteral("  "), {QStringLiteral("  ")}},
        {QStringLiteral("first\nsecond"), {QStringLiteral("first"), QStringLiteral("second")}},
    };
    for (const auto& c : cases) {
        const QStringList lines = linesOf(summaryFor(c.typed, info, *defaults));
        // Index 0 is the "What happened:" heading, so the description starts at 1. For
        // "first\nsecond" it fills 1 and 2, and the separating empty line is at 3.
        EXPECT_EQ(lines.mid(1, c.lines.size()), c.lines) << c.typed.toStdString();
        EXPECT_EQ(lines.at(1 + c.lines.size()), QString());
    }
}

TEST(ProblemReportSummary, OnlyInVeskDefaultLineOnlyWhenTheKeyIsAbsent)
{
    const QString key = QStringLiteral("notifications.onlyInVesk");
    const QString copied = QStringLiteral("  pills.copied: off");
    // The default line is added after the sorted keys, hence behind "pills.copied", while a stored
    // true sorts ahead of it. A stored "yes" gives neither line: the key is present, so no default
    // applies, but it is no boolean.
    const struct {
        std::optional<DefaultsValue> stored;
        QStringList settingLines;
    } cases[] = {
        {std::nullopt, {copied, QStringLiteral("  notifications.onlyInVesk: off (default)")}},
        {DefaultsValue(true), {QStringLiteral("  notifications.onlyInVesk: on"), copied}},
        {DefaultsValue(QStringLiteral("yes")), {copied}},
    };
    for (const auto& c : cases) {
        // Created anew for each case, since the first one needs the key to be absent.
        test::ScopedDefaults defaults;
        defaults->set(QStringLiteral("pills.copied"), false);
        if (c.stored)
            defaults->set(key, *c.stored);
        const QStringList lines = linesOf(summaryFor({}, SimSystemInfo(), *defaults));
        const qsizetype start = lines.indexOf(QStringLiteral("Settings (on/off only):")) + 1;
        // The section ends at the first empty line after its heading, so an extra setting anywhere
        // in it fails the comparison.
        const qsizetype end = lines.indexOf(QString(), start);
        EXPECT_EQ(lines.mid(start, end - start), c.settingLines);
    }
}

TEST(ProblemReportSummary, NoScreensAndTheDiagnosticsLogLast)
{
    test::ScopedDefaults defaults;
    SimSystemInfo info;
    info.memoryBytes = 17'179'869'184ULL;
    const QStringList lines = linesOf(summaryFor({}, info, *defaults, false));
    const qsizetype hardware = lines.indexOf(QStringLiteral("Computer Sim Computer 1,1 \u00b7 Sim CPU @ 3.00GHz \u00b7 16 GB"));
    ASSERT_GE(hardware, 0);
    // Display lines would stand between the hardware and the motion settings; with no screens
    // there is nothing in between.
    EXPECT_TRUE(lines.at(hardware + 1).startsWith(QStringLiteral("Reduce Motion off")));
    // The last empty string comes from the line break that ends the text.
    EXPECT_EQ(lines.mid(lines.size() - 3),
              (QStringList{QString(), QStringLiteral("Diagnostics log: off"), QString()}));
}

} // namespace vesk::test::problem_report_summary_test
