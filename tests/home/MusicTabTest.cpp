// The home panel's music tab: the card of the live or remembered track, what its controls send,
// the up-next list in its place, and the tab within the panel.
#include "support/TestSupport.h"
#include "vesk/core/HomeModel.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/home/views/Home.h"
#include "vesk/home/views/MusicTab.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/motion/ViewModifiers.h"
#include "vesk/music/PlayerVolume.h"
#include "vesk/music/SkipFeedback.h"
#include "vesk/music/views/QueueButton.h"
#include "vesk/music/views/QueuePanel.h"
#include "vesk/music/views/SeekBar.h"
#include "vesk/music/views/SourceBadge.h"
#include "vesk/music/views/TransportControls.h"
#include "vesk/music/views/VolumeButton.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test::music_tab_test {

using HomeUI::MusicTab;

namespace {

// The tracks' elapsed time is taken at this instant and the scheduler's clock starts from it, so a
// playing track stays at 50 s while the scheduler is not advanced.
const QDateTime epoch = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

// A plain picture in one colour. PNG loses nothing, so a test can compare the drawn pixel with the
// colour exactly.
QByteArray png(QColor color)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The album has three forms the card must tell apart: a name, an empty string, and no value at
// all.
NowPlayingInfo track(bool playing, std::optional<QString> album = QStringLiteral("Vesk Album"))
{
    NowPlayingInfo info;
    info.trackID = QStringLiteral("7");
    info.title = QStringLiteral("Night Drive");
    info.artist = QStringLiteral("Vesk Band");
    info.album = std::move(album);
    info.duration = 200;
    info.elapsed = 50;
    info.elapsedAt = epoch;
    info.positionKnown = true;
    info.isPlaying = playing;
    info.sourceID = QStringLiteral("mpv");
    return info;
}

void settle()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// The position is in the widget's own coordinates. Events are run afterwards so that the effects
// of the click can be checked at once.
void click(QWidget* widget, QPointF at)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.toPoint());
    settle();
}

// The order of the members matters: the remembered-track store is built from the activities and
// the defaults, so both must come before it. The inputs point into the rig and its callbacks
// capture it, so it must not move and must outlive the tab.
struct Rig {
    ScopedDefaults defaults;
    ManualScheduler scheduler;
    double animationNow = 0;
    AnimationEngine engine{[this] { return animationNow; }};
    Published<QList<Activity>> activities{QList<Activity>{}};
    LastPlayedStore lastPlayed{activities, *defaults, QString()};
    Published<std::optional<NowPlayingInfo>> live{std::nullopt};
    QStringList sent;
    int queueLoads = 0;
    MusicTab::Inputs inputs;
    HomeActions actions;

    Rig()
    {
        inputs.live = &live;
        inputs.lastPlayed = &lastPlayed;
        inputs.env.scheduler = &scheduler;
        inputs.env.clock = scheduler.clockFrom(epoch);
        inputs.env.engine = &engine;
        inputs.env.art = std::make_shared<MusicUI::ArtCache>();
        // Any artwork gives this one colour and no artwork gives none, whatever the bytes are. A
        // test that sees 200, 30, 30 therefore knows the colour came through this function.
        inputs.env.averageColor = [](const std::optional<QByteArray>& data) -> std::optional<QColor> {
            return data ? std::optional(QColor(200, 30, 30)) : std::nullopt;
        };
        inputs.env.skip = std::make_shared<SkipFeedback>(scheduler);
        inputs.env.volume = std::make_shared<PlayerVolume>(nullptr);
        actions.music = [this](const QString& action) { sent << action; };
        // Answers within the call, so the list has its one row without waiting, and counts the
        // requests so that a test can see how often the list was loaded.
        actions.queue = [this](std::function<void(MusicQueue)> answer) {
            ++queueLoads;
            MusicQueue queue;
            queue.source = QStringLiteral("mpv");
            queue.items = {MusicQueueItem{QStringLiteral("q1"), QStringLiteral("Next One"), QStringLiteral("B"), {}, {}, {}}};
            answer(queue);
        };
    }

    void remember(std::optional<QString> album, std::optional<QByteArray> artwork)
    {
        NowPlayingInfo info = track(false, std::move(album));
        // The track goes in first, because the artwork is stored without naming the track it
        // belongs to.
        lastPlayed.remember(info);
        lastPlayed.storeArtwork(std::move(artwork));
    }

    // Runs the engine for `seconds` at 60 frames a second.
    void frames(double seconds)
    {
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            animationNow += 1.0 / 60;
            engine.tick();
        }
        // Widgets given up with deleteLater are not removed by plain event processing when no
        // event loop is running, so their deletion is delivered here. Pointers to such widgets are
        // stale after this call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The inputs are handed over here, so a test that changes them does so before this call.
    // Published values may change later, since the tab holds pointers to them.
    std::unique_ptr<MusicTab> make()
    {
        auto tab = std::make_unique<MusicTab>(inputs, actions);
        tab->resize(356, 140);
        tab->show();
        settle();
        return tab;
    }
};

} // namespace

TEST(MusicTab, CardOfTheLiveOrRememberedTrack)
{
    struct Case {
        const char* name;
        std::optional<NowPlayingInfo> live;
        bool remembered;
        std::optional<QString> rememberedAlbum;
        const char* status;
        QString artist;
        bool queueToggle;
        const char* playPauseSends;
        QStringList clicksSend; // artwork, title, artist line
    };
    const QString band = QStringLiteral("Vesk Band");
    const QString dot = QStringLiteral(" \u00B7 ");
    // An empty album is treated differently by the two kinds of card: the remembered one still
    // joins it, giving the band followed by a dot, while the live one leaves it out. The third
    // case has both a live and a remembered track, and the live one decides the status and texts.
    const QList<Case> cases{
        {"remembered, empty album still joined", std::nullopt, true, QString(), "LAST PLAYED", band + dot, false, "play", {}},
        {"remembered without album", std::nullopt, true, std::nullopt, "LAST PLAYED", band, false, "play", {}},
        {"live paused, empty album left out", track(false, QString()), true, {}, "PAUSED", band, true, "play",
         {"showApp", "showSong", "showSong"}},
        {"live playing", track(true), false, {}, "NOW PLAYING", band + dot + "Vesk Album", true, "playPause",
         {"showApp", "showSong", "showSong"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        if (c.remembered)
            rig.remember(c.rememberedAlbum, png(QColor(0, 200, 0)));
        rig.live.set(c.live);
        auto tab = rig.make();
        ASSERT_FALSE(tab->showsEmpty());
        EXPECT_EQ(tab->status(), c.status);
        EXPECT_EQ(tab->artist(), c.artist);
        EXPECT_EQ(!tab->queueButton()->isHidden(), c.queueToggle);
        const SeekBar::Reading seek = tab->seekBar()->reading();
        EXPECT_EQ(seek.duration, 200);
        EXPECT_EQ(seek.position, c.live ? 50 : 0) << "a remembered track starts at 0";
        EXPECT_EQ(tab->badge() ? tab->badge()->sourceID() : std::nullopt, std::nullopt) << "no badge source without an icon source";

        // The button sends "play" for a remembered or paused track and "playPause" for a playing
        // one, while the next button sends the same in all four cases.
        click(tab->transport()->playPause(), tab->transport()->playPause()->rect().center());
        click(tab->transport()->next(), tab->transport()->next()->rect().center());
        ASSERT_EQ(rig.sent.size(), 2);
        EXPECT_EQ(rig.sent[0], c.playPauseSends);
        EXPECT_EQ(rig.sent[1], "next");
        // Cleared so that the list below holds just the clicks on the artwork and the texts, in
        // that order.
        rig.sent.clear();

        for (const QRectF& area : {tab->artRect(), tab->titleRect(), tab->artistRect()})
            click(tab.get(), area.center());
        EXPECT_EQ(rig.sent, c.clicksSend) << "a remembered track's artwork and texts send nothing";

        // The artwork: the live track has none, so the remembered picture shows.
        if (c.remembered) {
            const QImage image = renderOnBlack(*tab);
            const QColor art = image.pixelColor(tab->artRect().center().toPoint());
            // The remembered picture is 0, 200, 0. The limits leave room for drawing over it but
            // would fail on a placeholder without a strong green.
            EXPECT_GT(art.green(), 150);
            EXPECT_LT(art.red(), 60);
        }
    }
}

TEST(MusicTab, EmptyWithNothingPlayedAndFollowsTheInputs)
{
    Rig rig;
    auto tab = rig.make();
    EXPECT_TRUE(tab->showsEmpty());
    // The casts give the list one common element type, since the parts are of different widget
    // classes.
    for (QWidget* part : {static_cast<QWidget*>(tab->seekBar()), static_cast<QWidget*>(tab->transport()),
                          static_cast<QWidget*>(tab->queueButton()), static_cast<QWidget*>(tab->volumeButton())})
        EXPECT_TRUE(part->isHidden());
    // The invitation's circle sits in the middle of the tab.
    const QImage empty = renderOnBlack(*tab);
    bool circle = false;
    // Walks down a column 15 pixels left of the middle, through the upper half, until a pixel
    // stands out from the black ground. The low limit of 15 is enough for a faint circle.
    for (int y = 0; y < empty.height() / 2 && !circle; ++y)
        circle = empty.pixelColor(empty.width() / 2 - 15, y).red() > 15;
    EXPECT_TRUE(circle);

    // Music starts: the card follows on the next turn.
    rig.live.set(track(true));
    settle();
    EXPECT_FALSE(tab->showsEmpty());
    EXPECT_EQ(tab->status(), "NOW PLAYING");
    EXPECT_FALSE(tab->seekBar()->isHidden());
    EXPECT_EQ(tab->volumeButton()->isHidden(), false);

    // A seek sends its position in seconds.
    SeekBar* seek = tab->seekBar();
    const QRectF trackArea = seek->trackRect();
    // A quarter of the way along a 200 s track is 50 s. The tolerance of 3 s below covers rounding
    // to whole pixels and the bar's own insets.
    const QPoint at(int(trackArea.left() + trackArea.width() / 4), seek->height() / 2);
    QTest::mousePress(seek, Qt::LeftButton, {}, at);
    QTest::mouseRelease(seek, Qt::LeftButton, {}, at);
    ASSERT_EQ(rig.sent.size(), 1);
    EXPECT_TRUE(rig.sent[0].startsWith("seek:")) << rig.sent[0].toStdString();
    // The number starts after the five characters of "seek:".
    EXPECT_NEAR(rig.sent[0].mid(5).toDouble(), 50, 3);
}

TEST(MusicTab, UpNextTakesTheCardsPlaceWhileSomethingPlays)
{
    Rig rig;
    // The remembered track is needed at the end of the test, when the live one goes and the card
    // has to fall back on something.
    rig.remember(QStringLiteral("Old"), std::nullopt);
    rig.live.set(track(true));
    auto tab = rig.make();
    click(tab->queueButton(), tab->queueButton()->rect().center());
    ASSERT_TRUE(tab->queuePanel());
    // The card stays visible during the swap, so the animation must finish before the seek bar can
    // count as hidden.
    rig.frames(1);
    EXPECT_TRUE(tab->seekBar()->isHidden());
    EXPECT_EQ(tab->queuePanel()->height(), MusicTab::queueHeight);
    EXPECT_EQ(rig.queueLoads, 1);
    ASSERT_EQ(tab->queuePanel()->rows().size(), 1);

    // Choosing an item plays it and brings the card back.
    QAbstractButton* row = tab->queuePanel()->rows().first();
    click(row, row->rect().center());
    EXPECT_EQ(rig.sent, QStringList{"playQueue:q1"});
    // The panel is given up at once when a row is chosen, without waiting for its fade, and the
    // card's controls are back in the same turn.
    EXPECT_FALSE(tab->queuePanel());
    EXPECT_FALSE(tab->showQueue());
    EXPECT_FALSE(tab->seekBar()->isHidden());

    // The list open when the music stops: the remembered track's card, without the toggle.
    click(tab->queueButton(), tab->queueButton()->rect().center());
    ASSERT_TRUE(tab->queuePanel());
    rig.frames(1);
    // The list belongs to live music. Losing the track closes it without a click and hides the
    // button that would open it again.
    rig.live.set(std::nullopt);
    settle();
    EXPECT_FALSE(tab->queuePanel());
    EXPECT_EQ(tab->status(), "LAST PLAYED");
    EXPECT_TRUE(tab->queueButton()->isHidden());
    EXPECT_FALSE(tab->seekBar()->isHidden());
}

// Why the remembered track did not resume takes the status line of its card, and only of its card.
TEST(MusicTab, ARememberedTrackThatCouldNotResumeSaysWhy)
{
    Rig rig;
    // Declared before the tab, which keeps a pointer to it, so that it is destroyed after the tab.
    Published<QString> problem;
    rig.inputs.resumeProblem = &problem;
    rig.remember(QStringLiteral("Old"), std::nullopt);
    auto tab = rig.make();
    EXPECT_EQ(tab->status(), "LAST PLAYED");
    problem.set(QStringLiteral("mpv started but takes no commands"));
    settle();
    EXPECT_EQ(tab->status(), "mpv started but takes no commands");
    // The problem text is still set here, yet the live track's status wins over it.
    rig.live.set(track(true));
    settle();
    EXPECT_EQ(tab->status(), "NOW PLAYING");
    rig.live.set(std::nullopt);
    // The problem is cleared together with the live track, so the remembered card returns with its
    // ordinary status.
    problem.set(QString());
    settle();
    EXPECT_EQ(tab->status(), "LAST PLAYED");
}

// The card and the list swap with the tab spring: the card rises 8 points while it fades, the list
// comes up from 8 points below; a closing list fades out without taking the pointer and then goes.
// Reduced motion only cross-fades, on the short curve.
TEST(MusicTab, CardAndUpNextSwapByFadingAndSliding)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        Rig rig;
        // Written before the tab is built, so the tab runs under the setting from its first frame.
        rig.defaults->write(Pref::displayReduceMotion, reduced);
        NowPlayingInfo playing = track(true);
        playing.artwork = png(QColor(0, 200, 0));
        rig.live.set(playing);
        auto tab = rig.make();
        // A point 27 to the right and 27 below the card's top lies on the artwork, which shows its
        // exact colour while no swap is running.
        const QPoint artwork(27, int(MusicTab::cardTop) + 27);
        EXPECT_EQ(QColor(renderOnBlack(*tab).pixel(artwork)), QColor(0, 200, 0));

        tab->setShowQueue(true);
        QueuePanel* list = tab->queuePanel();
        ASSERT_TRUE(list);
        rig.frames(0.05);
        // Runs from 0 for the card to 1 for the list. The two limits make sure the checks below
        // really happen in the middle of the swap.
        const double t = tab->queueSwap();
        ASSERT_GT(t, 0.02);
        ASSERT_LT(t, 0.98);
        EXPECT_TRUE(tab->card()->isVisible()) << "both show while they swap";
        EXPECT_TRUE(tab->card()->testAttribute(Qt::WA_TransparentForMouseEvents)) << "only the list takes the pointer";
        // At 0.25, for example, the card has an opacity of 0.75 and sits 2 points higher; with
        // reduced motion it fades the same way but does not move.
        EXPECT_DOUBLE_EQ(tab->cardLayer().opacity, 1 - t);
        EXPECT_DOUBLE_EQ(tab->cardLayer().dy, reduced ? 0 : -8 * t);
        // The sample moves up with the card, so it stays on the same spot of the artwork and
        // measures the fade alone.
        const QColor midway(renderOnBlack(*tab).pixel(artwork + QPoint(0, reduced ? 0 : -qRound(8 * t))));
        EXPECT_GT(midway.green(), 30);
        EXPECT_LT(midway.green(), 195) << "the artwork half faded";
        rig.frames(1);
        EXPECT_FALSE(tab->card()->isVisible());

        tab->setShowQueue(false);
        // A closing list no longer counts as the open one; the same widget is now held as the
        // leaving one until its fade ends. The card takes the pointer again immediately.
        EXPECT_FALSE(tab->queuePanel());
        EXPECT_EQ(tab->leavingQueuePanel(), list) << "the list fades out";
        EXPECT_TRUE(list->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_FALSE(tab->card()->testAttribute(Qt::WA_TransparentForMouseEvents));
        rig.frames(1);
        EXPECT_FALSE(tab->leavingQueuePanel());
        // The card must end with no leftover fade or offset, which the exact artwork colour below
        // confirms on screen.
        EXPECT_EQ(tab->cardLayer(), LayerEffect{});
        EXPECT_EQ(QColor(renderOnBlack(*tab).pixel(artwork)), QColor(0, 200, 0));
    }
}

TEST(MusicTab, ThePanelShowsItOnTheMusicTabAndBuildsItAfresh)
{
    Rig rig;
    rig.live.set(track(true));
    HomeModel model;
    HomeUI::Home::Inputs in;
    in.model = &model;
    in.actions = rig.actions;
    in.scheduler = &rig.scheduler;
    in.engine = &rig.engine;
    // Gives the panel the same music inputs the tab tests use, so changes to the rig's live track
    // reach the tab inside it.
    in.music = rig.inputs;
    model.tab().set(HomeTab::music);
    HomeUI::Home home(in, SurfaceViewInput{IslandSurface::home(HomeTab::music), QSizeF(200, 32)});
    home.resize(392, 198);
    home.show();
    settle();
    ASSERT_TRUE(home.tabButton(HomeTab::music));
    ASSERT_TRUE(home.musicTab());
    EXPECT_EQ(home.musicTab()->geometry().top(), HomeUI::Home::contentTop);

    click(home.musicTab()->queueButton(), home.musicTab()->queueButton()->rect().center());
    ASSERT_TRUE(home.musicTab()->showQueue());
    // Leaving the tab destroys it together with its open list. Coming back builds a new one, so
    // the open state is not carried over.
    model.tab().set(HomeTab::timer);
    settle();
    EXPECT_FALSE(home.musicTab());
    model.tab().set(HomeTab::music);
    settle();
    ASSERT_TRUE(home.musicTab());
    EXPECT_FALSE(home.musicTab()->showQueue()) << "the up-next list starts closed each time";

    // The music accent: the tint of the live artwork, else the default orange.
    EXPECT_EQ(home.accentOf(HomeTab::music), QColor(255, 138, 91));
    NowPlayingInfo withArt = track(true);
    withArt.artwork = png(Qt::red);
    rig.live.set(withArt);
    settle();
    // The artwork is pure red, but the accent is the rig's fixed average colour, so the tint comes
    // from the averaging function in the inputs. The clipboard's accent is not affected.
    EXPECT_EQ(home.accentOf(HomeTab::music), QColor(200, 30, 30));
    EXPECT_EQ(home.accentOf(HomeTab::clipboard), QColor(191, 90, 242));

    // Without music inputs the panel has no music button.
    in.music.reset();
    HomeUI::Home bare(in, SurfaceViewInput{IslandSurface::home(HomeTab::music), QSizeF(200, 32)});
    EXPECT_FALSE(bare.tabButton(HomeTab::music));
}

} // namespace vesk::test::music_tab_test
