#include "music/MusicTestSupport.h"
#include "vesk/music/MusicSourceRouter.h"

#include <QBuffer>
#include <QImage>
#include <QJsonObject>

namespace vesk::test::MusicSourceRouterTest {

using Kind = PlaybackState::Kind;

// Music (claims its app), Spotify (claims nothing), the system source, a browser (claims itself).
struct Rig {
    SystemSourceRig sys;
    std::shared_ptr<FakeSource> music = std::make_shared<FakeSource>();
    std::shared_ptr<FakeSource> spotify = std::make_shared<FakeSource>();
    std::shared_ptr<FakeSource> browser = std::make_shared<FakeSource>();
    std::unique_ptr<MusicSourceRouter> router;
    int routerChanges = 0;
    quint64 since = traceMark();

    Rig()
    {
        music->sourceName = QStringLiteral("Music");
        music->bundleID = music->claimed = QStringLiteral("com.apple.Music");
        spotify->sourceName = QStringLiteral("Spotify");
        spotify->bundleID = QStringLiteral("com.spotify.client");
        browser->sourceName = QStringLiteral("Chrome");
        browser->bundleID = browser->claimed = QStringLiteral("com.google.Chrome");
    }
    void build()
    {
        router = std::make_unique<MusicSourceRouter>(
            std::vector<std::shared_ptr<MusicProvider>>{music, spotify, sys.system, browser}, sys.clock);
        router->setOnChange([this] { ++routerChanges; });
    }
    // The system source reports `title` of `app`.
    void systemReports(const QString& app, const QString& title, bool playing = true)
    {
        sys.feed(QJsonObject{{"title", title}, {"bundleIdentifier", app}, {"playing", playing}});
    }
    void advance(double seconds) { sys.scheduler.advance(seconds); }
    QStringList traces() const { return traceLinesSince(since, QStringLiteral("music source → ")); }
};

TEST(MusicSourceRouter, NothingPlayingAnswersForItself)
{
    Rig rig;
    rig.build();
    EXPECT_EQ(rig.router->active(), nullptr);
    EXPECT_EQ(rig.router->name(), "None");
    EXPECT_EQ(rig.router->playbackState(), PlaybackState::stopped());
    EXPECT_FALSE(rig.router->positionKnown());
    EXPECT_FALSE(rig.router->artwork());
    std::optional<MusicQueue> queue;
    rig.router->queue([&](MusicQueue q) { queue = q; });
    ASSERT_TRUE(queue);
    EXPECT_EQ(queue->unavailable, "Nothing is playing");
    EXPECT_TRUE(queue->items.isEmpty());
    rig.router->play();
    rig.router->next();
    rig.router->seek(3);
    EXPECT_TRUE(rig.music->commands.isEmpty() && rig.spotify->commands.isEmpty());

    // A source that was active and goes away is traced as none.
    rig.spotify->track = song("A");
    rig.spotify->report();
    EXPECT_EQ(rig.router->active(), rig.spotify);
    rig.spotify->track.reset();
    rig.spotify->report();
    EXPECT_EQ(rig.router->active(), nullptr);
    EXPECT_EQ(rig.traces(), (QStringList{"music source → ScriptablePlayerProvider com.spotify.client", "music source → none"}));
}

TEST(MusicSourceRouter, ClaimsDecideBetweenDedicatedSourcesAndTheSystemReport)
{
    struct Case {
        const char* name;
        const char* systemApp;
        std::shared_ptr<FakeSource> Rig::*dedicated;
        bool systemWins;
    };
    const Case cases[] = {
        {"Music claims its app", "com.apple.Music", &Rig::music, false},
        {"Spotify gives way to the system report of it", "com.spotify.client", &Rig::spotify, true},
        {"a browser claims itself", "com.google.Chrome", &Rig::browser, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.build();
        FakeSource& dedicated = *(rig.*c.dedicated);
        dedicated.track = song("Same");
        dedicated.state = PlaybackState::playing(0, rig.sys.now());
        dedicated.report();
        rig.advance(1);
        rig.systemReports(QString::fromLatin1(c.systemApp), QStringLiteral("Same"));
        EXPECT_EQ(rig.router->active().get(), c.systemWins ? static_cast<MusicProvider*>(rig.sys.system.get()) : &dedicated);
    }
}

TEST(MusicSourceRouter, LatestReportWinsAmongPlayingThenAmongPaused)
{
    Rig rig;
    rig.build();
    rig.music->track = song("M");
    rig.music->state = PlaybackState::playing(0, rig.sys.now());
    rig.spotify->track = song("S");
    rig.spotify->state = PlaybackState::playing(0, rig.sys.now());
    rig.music->report();
    rig.advance(1);
    rig.spotify->report();
    EXPECT_EQ(rig.router->active(), rig.spotify);

    // A paused source reporting later does not beat a playing one.
    rig.advance(1);
    rig.music->state = PlaybackState::paused(5);
    rig.music->report();
    EXPECT_EQ(rig.router->active(), rig.spotify);

    // Both paused: the latest report wins.
    rig.advance(1);
    rig.spotify->state = PlaybackState::paused(1);
    rig.spotify->report();
    rig.advance(1);
    rig.music->report();
    EXPECT_EQ(rig.router->active(), rig.music);

    // Equal stamps keep the earlier source.
    rig.spotify->report();
    EXPECT_EQ(rig.router->active(), rig.music);
}

TEST(MusicSourceRouter, BeforeAnyReportTheListOrderDecidesPlayingFirst)
{
    Rig rig;
    rig.music->track = song("M");
    rig.music->state = PlaybackState::paused(0);
    rig.browser->track = song("B");
    rig.browser->state = PlaybackState::playing(0, rig.sys.now());
    rig.spotify->track = song("S");
    rig.spotify->state = PlaybackState::playing(0, rig.sys.now());
    rig.build();
    EXPECT_EQ(rig.router->active(), rig.spotify);
    EXPECT_EQ(rig.routerChanges, 0); // construction reports nothing
}

TEST(MusicSourceRouter, EveryReportIsPassedOnAndOnlyChangesAreTraced)
{
    Rig rig;
    rig.build();
    rig.music->track = song("M");
    rig.music->report();
    const int before = rig.traces().size();
    rig.browser->report(); // inactive and trackless
    rig.music->report();   // same source again
    EXPECT_EQ(rig.routerChanges, 3);
    EXPECT_EQ(rig.traces().size(), before);

    rig.sys.feed(QJsonObject{{"title", "Anything"}}); // no application
    rig.music->track.reset();
    rig.music->report();
    EXPECT_EQ(rig.traces().constLast(), "music source → SystemNowPlayingProvider -");
}

TEST(MusicSourceRouter, CommandsReachTheActiveSource)
{
    Rig rig;
    rig.build();
    rig.spotify->track = song("S");
    rig.spotify->report();
    rig.router->play();
    rig.router->pause();
    rig.router->next();
    rig.router->previous();
    rig.router->seek(12.5);
    rig.router->playQueueItem(QStringLiteral("q1"));
    EXPECT_EQ(rig.spotify->commands, (QStringList{"play", "pause", "next", "previous", "seek 12.5", "playQueue q1"}));
    EXPECT_TRUE(rig.music->commands.isEmpty());
    std::optional<MusicQueue> queue;
    rig.router->queue([&](MusicQueue q) { queue = q; });
    EXPECT_EQ(queue->source, "Spotify");
    EXPECT_EQ(rig.router->claimedBundleID(), std::nullopt);
}

TEST(MusicSourceRouter, ADedicatedSourceBorrowsTheSystemPictureOfTheSameSong)
{
    const QByteArray png = [] {
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }();
    for (const bool sameTitle : {true, false}) {
        Rig rig;
        rig.build();
        rig.music->track = song("Song");
        rig.music->state = PlaybackState::playing(0, rig.sys.now());
        rig.music->report();
        rig.sys.feed(QJsonObject{{"title", sameTitle ? "Song" : "Other"},
                                 {"bundleIdentifier", "com.apple.Music"},
                                 {"artworkData", QString::fromLatin1(png.toBase64())}});
        ASSERT_EQ(rig.router->active(), rig.music);
        EXPECT_EQ(rig.router->artwork(), sameTitle ? std::optional(png) : std::nullopt) << sameTitle;
        rig.music->art = QByteArray("own");
        EXPECT_EQ(rig.router->artwork(), QByteArray("own"));
    }
}

} // namespace vesk::test::MusicSourceRouterTest
