/*
 * Checks how the music sources feed the island, with simulated platform parts and no adapter
 * process. Rig builds a MusicSources over them, and the tests push a payload line into the system
 * source or publish an activity by hand. The results are read back through the functions that
 * MusicSources puts into IslandNeighbours and IslandViews. Those functions are filled in once and
 * keep answering from the current state.
 */
#include "music/MusicTestSupport.h"
#include "vesk/app/MusicSources.h"
#include "vesk/island/surfaces/VeskIslandView.h"
#include "vesk/island/views/IslandViews.h"

#include <QJsonObject>

#include <any>

namespace vesk::test::MusicSourcesTest {

// The music sources come last, so they are destroyed before the scheduler, workspace and process
// table they point to.
struct Rig {
    ScopedDefaults defaults;
    QTemporaryDir dir;
    ManualScheduler scheduler;
    SimWorkspace workspace;
    SimProcessTable processes;
    Published<QList<Activity>> activities;
    std::unique_ptr<MusicSources> music;

    Rig()
    {
        MusicSources::Setup setup;
        setup.scheduler = &scheduler;
        setup.clock = scheduler.clockFrom(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
        setup.workspace = &workspace;
        setup.processes = &processes;
        // The temporary folder is new, so no program exists at this path and start() has nothing
        // to launch.
        setup.adapter = {dir.filePath("missing-adapter"), dir.filePath("data")};
        setup.defaults = &*defaults;
        setup.lastPlayedFolder = dir.filePath("data");
        music = std::make_unique<MusicSources>(setup, activities);
    }
};

// The answer has to arrive before musicQueue returns, as the callback writes to a local variable.
// A call that never answers gives nullopt, and any_cast throws if the value is not a MusicQueue.
std::optional<MusicQueue> askQueue(const IslandNeighbours& neighbours)
{
    std::optional<MusicQueue> answer;
    neighbours.musicQueue([&](std::any queue) { answer = std::any_cast<MusicQueue>(queue); });
    return answer;
}

TEST(MusicSources, TheIslandReadsTheRouterAndTheLastPlayedStore)
{
    Rig rig;
    IslandNeighbours neighbours;
    rig.music->fillIslandNeighbours(neighbours);
    EXPECT_EQ(askQueue(neighbours)->unavailable, "Nothing is playing");
    EXPECT_FALSE(neighbours.hasLastPlayedTrack());

    // Without an adapter the system source stays off.
    rig.music->start();
    EXPECT_EQ(rig.music->systemNowPlaying().status().value(), SystemNowPlayingProvider::Status::off);

    rig.workspace.namesByID.insert("mpv", "mpv Media Player");
    // Stands in for one line of adapter output. Its identifier "mpv" is looked up in the
    // workspace, which gives the "mpv Media Player" named in the message below.
    rig.music->systemNowPlaying().consumeAdapterOutput(payloadLine({{"title", "T"}, {"bundleIdentifier", "mpv"}}));
    EXPECT_EQ(rig.music->router().active().get(), &rig.music->systemNowPlaying());
    EXPECT_EQ(askQueue(neighbours)->unavailable, "mpv Media Player doesn’t share what plays next");

    Activity music;
    music.id = "music";
    music.kind = ActivityKind::music;
    // The dereference relies on the payload above having made a track current.
    music.payload = *rig.music->router().nowPlayingInfo(QDateTime::currentDateTimeUtc());
    std::get<NowPlayingInfo>(*music.payload).artwork = QByteArray("art");
    // The last played store takes the track from the published activities, not from the router,
    // and has it as soon as set() returns.
    rig.activities.set({music});
    EXPECT_TRUE(neighbours.hasLastPlayedTrack());
    EXPECT_EQ(neighbours.lastPlayedArtwork(), QByteArray("art"));
    rig.music->stop();
    EXPECT_FALSE(rig.music->router().currentTrack());
}

TEST(MusicSources, TheIslandTintsWithTheArtworksAverage)
{
    Rig rig;
    IslandViews views;
    rig.music->registerViews(views);
    const QByteArray png = pngBytes(QColor(0, 0, 200));
    // A picture of one colour averages to that colour, so the expected value is simply its tint.
    EXPECT_EQ(views.compactParts().averageColor(png), AverageColor::tint(QColor(0, 0, 200)));
    // Bytes that do not decode as an image give no colour.
    EXPECT_FALSE(views.compactParts().averageColor(QByteArray("junk")));
}

} // namespace vesk::test::MusicSourcesTest
