// The seek bar's readings, its drag and release, its timeline, and the skip feedback.
#include "support/TestSupport.h"
#include "vesk/music/SkipFeedback.h"
#include "vesk/music/views/SeekBar.h"

#include <QTest>

namespace vesk::test::seek_bar_test {

const QDateTime epoch = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

NowPlayingInfo track(double elapsed, double agoSeconds, std::optional<double> duration, bool playing = true, bool known = true)
{
    NowPlayingInfo info;
    info.title = "Night Drive";
    info.elapsed = elapsed;
    info.elapsedAt = epoch.addMSecs(qint64(-agoSeconds * 1000));
    info.duration = duration;
    info.isPlaying = playing;
    info.positionKnown = known;
    return info;
}

TEST(SeekBar, Readings)
{
    const QString m(QChar(0x2212));
    const struct {
        NowPlayingInfo info;
        std::optional<double> drag;
        QString elapsed, remaining;
        double fraction;
        bool enabled;
    } cases[] = {
        {track(30, 5, 200), std::nullopt, "0:35", m + "2:45", 35.0 / 200, true},
        {track(30, 500, 200), std::nullopt, "3:20", m + "0:00", 1, true},  // stays at the end
        {track(30, 5, 200, false), std::nullopt, "0:30", m + "2:50", 30.0 / 200, true}, // paused: no advance
        {track(30.9, 0, 200, false), std::nullopt, "0:30", m + "2:50", 30.9 / 200, true},
        {track(30, 5, 200, true, false), std::nullopt, "", "", 0, true}, // position unknown
        {track(30, 5, 200, true, false), 0.5, "1:40", m + "1:40", 0.5, true},
        {track(30, 5, std::nullopt), std::nullopt, "0:35", "", 0, false},
        {track(0, 0, std::nullopt, true, false), std::nullopt, "", "", 0, false},
        {track(10, -5, 200), std::nullopt, "0:10", m + "3:10", 0.05, true}, // a date ahead of now
        {track(3600, 0, 7200, false), std::nullopt, "1:00:00", m + "1:00:00", 0.5, true},
    };
    for (const auto& c : cases) {
        const SeekBar::Reading r = SeekBar::read(c.info, epoch, c.drag);
        EXPECT_EQ(r.elapsed, c.elapsed) << c.info.elapsed;
        EXPECT_EQ(r.remaining, c.remaining) << c.info.elapsed;
        EXPECT_NEAR(r.fraction, c.fraction, 1e-9) << c.info.elapsed;
        EXPECT_EQ(r.enabled, c.enabled) << c.info.elapsed;
    }
    EXPECT_EQ(SeekBar::adjusted(track(195, 0, 200, false), epoch, true), 200);
    EXPECT_EQ(SeekBar::adjusted(track(4, 0, 200, false), epoch, false), 0);
    EXPECT_EQ(SeekBar::adjusted(track(4, 0, std::nullopt, false), epoch, true), std::nullopt);
}

TEST(SeekBar, ReleasingSeeksAndHoldsThePointThenTicksOnlyWhileShown)
{
    ManualScheduler scheduler;
    Clock clock = scheduler.clockFrom(epoch);
    SeekBar bar(scheduler, clock, {});
    bar.resize(240, 14);
    std::vector<double> seeks;
    bar.setOnSeek([&](double s) { seeks.push_back(s); });
    bar.setInfo(track(30, 0, 200, false));
    EXPECT_FALSE(bar.isTicking());
    bar.show();
    EXPECT_TRUE(bar.isTicking());

    const QRectF t = bar.trackRect();
    const QPoint middle(int(t.center().x()), 7);
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(int(t.left()) + 2, 7));
    QTest::mouseMove(&bar, middle);
    EXPECT_TRUE(bar.dragFraction());
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, middle);
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_NEAR(seeks[0], 100, 200.0 / t.width());
    scheduler.advance(0.79);
    EXPECT_TRUE(bar.dragFraction()) << "holds the point until the source reports";
    scheduler.advance(0.02);
    EXPECT_FALSE(bar.dragFraction());

    // Nothing to seek in without a duration.
    bar.setInfo(track(0, 0, std::nullopt));
    QTest::mouseClick(&bar, Qt::LeftButton, {}, middle);
    EXPECT_EQ(seeks.size(), 1u);

    bar.hide();
    EXPECT_FALSE(bar.isTicking());
}

TEST(SkipFeedback, EachEventLivesOnePointOneSecondsUnlessReplaced)
{
    ManualScheduler scheduler;
    SkipFeedback skip(scheduler);
    EXPECT_FALSE(skip.event().value());
    skip.fire(true);
    const auto first = skip.event().value();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->forward);
    scheduler.advance(0.5);
    skip.fire(false);
    EXPECT_NE(skip.event().value(), first);
    scheduler.advance(0.7); // the first event's 1.1 s have passed
    ASSERT_TRUE(skip.event().value());
    EXPECT_FALSE(skip.event().value()->forward);
    scheduler.advance(0.41);
    EXPECT_FALSE(skip.event().value());
}

} // namespace vesk::test::seek_bar_test
