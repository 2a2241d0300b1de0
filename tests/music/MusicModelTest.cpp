#include "music/MusicTestSupport.h"

namespace vesk::test::MusicModelTest {

TEST(MusicModel, NowPlayingInfoFromASource)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    const QDateTime earlier = now.addSecs(-5);
    FakeSource source;
    source.state = PlaybackState::playing(3, earlier);
    EXPECT_FALSE(source.nowPlayingInfo(now)); // no track, whatever the state

    source.track = MusicTrack{"id", "T", "A", QStringLiteral("Al"), 200.0};
    source.bundleID = QStringLiteral("mpv");
    source.art = QByteArray("png");
    source.known = true;
    struct Case {
        PlaybackState state;
        double elapsed;
        QDateTime at;
        bool playing;
    };
    const Case cases[] = {
        {PlaybackState::playing(3, earlier), 3, earlier, true},
        {PlaybackState::paused(7), 7, now, false},
        {PlaybackState::stopped(), 0, now, false},
    };
    for (const Case& c : cases) {
        source.state = c.state;
        const auto info = source.nowPlayingInfo(now);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->elapsed, c.elapsed);
        EXPECT_EQ(info->elapsedAt, c.at);
        EXPECT_EQ(info->isPlaying, c.playing);
        EXPECT_EQ(info->trackID, "id");
        EXPECT_EQ(info->album, "Al");
        EXPECT_EQ(info->duration, 200.0);
        EXPECT_EQ(info->artwork, QByteArray("png"));
        EXPECT_TRUE(info->positionKnown);
        EXPECT_EQ(info->sourceID, "mpv");
    }
}

TEST(MusicModel, ValuesCompareFieldByField)
{
    const MusicTrack bare{"id", "T", "A", std::nullopt, std::nullopt};
    EXPECT_EQ(bare, (MusicTrack{"id", "T", "A", std::nullopt, std::nullopt}));
    EXPECT_NE(bare, (MusicTrack{"id", "T", "A", std::nullopt, 0.0}));
    const QDateTime t = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    EXPECT_NE(PlaybackState::playing(10, t), PlaybackState::playing(10, t.addSecs(1)));
    EXPECT_NE(PlaybackState::paused(10), PlaybackState::playing(10, t));
    EXPECT_DOUBLE_EQ(PlaybackState::playing(10, t).livePosition(t.addMSecs(1500)), 11.5);
    EXPECT_EQ(MusicQueue{}, (MusicQueue{std::nullopt, {}, std::nullopt}));
}

} // namespace vesk::test::MusicModelTest
