/*
 * Checks how trace lines are formatted, passed to the system log and kept in a ring for later
 * reading. A line written through Trace goes to both places and gets the next sequence number.
 * That state is shared by the whole process, so the tests take the last number as a mark first and
 * read only what follows it. The log receiver is replaced for one test and taken out again before
 * its results are checked.
 */
#include "vesk/core/Trace.h"

#include "vesk/platform/SystemLog.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vesk::test::trace_test {

using namespace vesk;

namespace {

// Keeps each entry as subsystem, category and text, in the order written.
struct RecordingLog final : SystemLog {
    std::vector<QStringList> entries;
    void write(const QString& subsystem, const QString& category, const QString& text) override
    {
        entries.push_back({subsystem, category, text});
    }
};

} // namespace

TEST(Trace, WholeNumberText)
{
    struct Case {
        double in;
        const char* out;
    };
    // Fractions are cut toward zero, and -0.4 gives "0" without a sign. From 1e15 up in size, and
    // for infinity or NaN, a dash stands in; 1e15 - 0.125 is the nearest double below that bound.
    const Case cases[] = {{12.9, "12"}, {-3.7, "-3"}, {-0.4, "0"}, {1e15 - 0.125, "999999999999999"},
                          {1e15, "\u2013"}, {-1e15, "\u2013"}, {INFINITY, "\u2013"}, {NAN, "\u2013"}};
    for (const auto& c : cases)
        EXPECT_EQ(wholeNumberText(c.in), QString::fromUtf8(c.out)) << c.in;
}

TEST(Trace, EchoLineTakesSecondsModuloAThousand)
{
    // 1'700'000'123.4567 leaves 123.4567 after the thousands are taken off, rounded to 123.457.
    EXPECT_EQ(Trace::echoLine(1'700'000'123.4567, QStringLiteral("x")), QByteArray("vesk: [123.457] x\n"));
    EXPECT_EQ(Trace::echoLine(1'700'000'000.0, QStringLiteral("x")), QByteArray("vesk: [0.000] x\n"));
    // The text is an argument, never a format.
    EXPECT_EQ(Trace::echoLine(1.0, QStringLiteral("100%s {}")), QByteArray("vesk: [1.000] 100%s {}\n"));
}

TEST(Trace, LinesReachTheSystemLogAndTheRingUnchanged)
{
    auto log = std::make_shared<RecordingLog>();
    Trace::setSystemLog(log);
    const quint64 before = Trace::lastSequence();
    Trace::write(QStringLiteral("a %@ {0} line\nwith a break"));
    int calls = 0;
    // The line goes to two receivers, yet the callable must run just once.
    Trace::log([&] {
        ++calls;
        return QStringLiteral("composed");
    });
    Trace::logCount(std::vector<int>{}, QStringLiteral("airdrop: "), QStringLiteral(" file(s)"));
    // Detached before the checks, so later lines do not reach this log; the test's own pointer
    // keeps the entries readable.
    Trace::setSystemLog(nullptr);

    EXPECT_EQ(calls, 1);
    ASSERT_EQ(log->entries.size(), 3u);
    EXPECT_EQ(log->entries[0], (QStringList{"app.vesk.mac", "trace", "a %@ {0} line\nwith a break"}));
    EXPECT_EQ(log->entries[2][2], QStringLiteral("airdrop: 0 file(s)"));
    const auto recent = Trace::recentLinesAfter(before);
    ASSERT_EQ(recent.size(), 3u);
    EXPECT_EQ(recent[0].text, QStringLiteral("a %@ {0} line\nwith a break"));
    EXPECT_EQ(recent.back().text, QStringLiteral("airdrop: 0 file(s)"));
    // Numbers run on without a gap from the mark: before + 1 to before + 3.
    for (std::size_t i = 0; i < recent.size(); ++i)
        EXPECT_EQ(recent[i].sequence, before + 1 + i);
    EXPECT_EQ(Trace::lastSequence(), before + 3);
}

// Lines are read after a mark by their numbers, also once the ring has let the oldest go; a mark
// older than every kept line reads them all.
TEST(Trace, LinesAfterAMarkOutliveTheRingsTurnover)
{
    const quint64 old = Trace::lastSequence();
    // The count has to exceed what the ring holds, or no line is dropped and the check on the
    // front sequence fails.
    for (int i = 0; i < 5000; ++i)
        Trace::write(QStringLiteral("turnover ") + QString::number(i));
    const quint64 mark = Trace::lastSequence();
    Trace::write(QStringLiteral("after the mark"));

    const auto kept = Trace::recentLinesAfter(old);
    ASSERT_FALSE(kept.empty());
    EXPECT_GT(kept.front().sequence, old + 1) << "the oldest lines left the ring";
    EXPECT_EQ(kept.size(), Trace::recentLines().size());
    EXPECT_EQ(kept.back().text, QStringLiteral("after the mark"));
    const auto after = Trace::recentLinesAfter(mark);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].sequence, mark + 1);
    // A mark at the newest line, or beyond it, gives an empty list.
    EXPECT_TRUE(Trace::recentLinesAfter(mark + 1).empty());
    EXPECT_TRUE(Trace::recentLinesAfter(mark + 100).empty());
}

TEST(Trace, OurTestRunnerSwitchIsHonoured)
{
    EXPECT_TRUE(Trace::underTests());
}

} // namespace vesk::test::trace_test
