// The music kind's island views: pill, texts, artwork cache, wings, the detail card and its actions.
#include "music/MusicTestSupport.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/views/ActivityViewRouting.h"
#include "vesk/music/MusicActivityController.h"
#include "vesk/music/PlayerVolume.h"
#include "vesk/music/SkipFeedback.h"
#include "vesk/music/views/HoverBrighten.h"
#include "vesk/music/views/HoverLift.h"
#include "vesk/music/views/MusicViews.h"
#include "vesk/music/views/QueuePanel.h"
#include "vesk/music/views/SeekBar.h"
#include "vesk/music/views/SourceBadge.h"
#include "vesk/music/views/SpectrumOrSkip.h"
#include "vesk/music/views/TransportControls.h"
#include "vesk/music/views/VolumeButton.h"

#include <QTest>

#include <any>

namespace vesk::test::music_ui_test {

const QDateTime epoch = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

Activity musicActivity(std::optional<QByteArray> artwork = std::nullopt, bool playing = true)
{
    NowPlayingInfo info;
    info.trackID = "1";
    info.title = "Night Drive";
    info.artist = "Vesk Band";
    info.album = "Vesk Album";
    info.duration = 200;
    info.elapsed = 30;
    info.elapsedAt = epoch;
    info.positionKnown = true;
    info.isPlaying = playing;
    info.artwork = artwork;
    info.sourceID = "mpv";
    return MusicActivityController::activity(info, epoch);
}

struct Rig {
    ScopedDefaults defaults;
    ManualScheduler scheduler;
    double now = 0;
    AnimationEngine engine{[this] { return now; }};
    std::shared_ptr<SkipFeedback> skip = std::make_shared<SkipFeedback>(scheduler);
    MusicUI::Environment env;
    QStringList sent;
    ActivityViewActions actions;

    Rig()
    {
        env.scheduler = &scheduler;
        env.clock = scheduler.clockFrom(epoch);
        env.engine = &engine;
        env.art = std::make_shared<MusicUI::ArtCache>();
        env.averageColor = [](const std::optional<QByteArray>& data) -> std::optional<QColor> {
            return data ? std::optional(QColor(200, 30, 30)) : std::nullopt;
        };
        env.skip = skip;
        env.volume = std::make_shared<PlayerVolume>(nullptr);
        actions.perform = [this](const QString& action, const QString& id) { sent << action + " @" + id; };
    }
};

TEST(MusicUI, PillTextsAndSeekActions)
{
    Rig rig;
    const PillContent pill = MusicUI::pillContent(musicActivity(pngBytes()), rig.env.averageColor);
    EXPECT_EQ(pill.id, "music");
    EXPECT_EQ(pill.lead, PillContent::Lead::art(pngBytes()));
    EXPECT_EQ(pill.title, "Night Drive");
    EXPECT_EQ(pill.subtitle, "Vesk Band");
    EXPECT_EQ(pill.ambient, QColor(200, 30, 30));
    EXPECT_FALSE(pill.trailing);

    Activity bare = musicActivity();
    bare.payload.reset();
    bare.title = "Title";
    bare.subtitle = "Sub";
    const PillContent fallback = MusicUI::pillContent(bare, rig.env.averageColor);
    EXPECT_EQ(fallback.title, "Title");
    EXPECT_EQ(fallback.subtitle, "Sub");
    EXPECT_EQ(fallback.lead, PillContent::Lead::art(std::nullopt));

    EXPECT_EQ(MusicUI::artistAndAlbum("A", std::nullopt), "A");
    EXPECT_EQ(MusicUI::artistAndAlbum("A", QString()), "A");
    EXPECT_EQ(MusicUI::artistAndAlbum("A", QString("B")), QString("A \u00B7 B"));

    const struct {
        double seconds;
        const char* text;
    } cases[] = {{100, "seek:100.0"}, {93.5, "seek:93.5"}, {0.1, "seek:0.1"}, {0, "seek:0.0"},
                 {1e6, "seek:1000000.0"}, {1.0 / 3, "seek:0.3333333333333333"}};
    for (const auto& c : cases) {
        EXPECT_EQ(MusicUI::seekAction(c.seconds), c.text);
        // The controller reads back exactly what was sent.
        EXPECT_EQ(MusicActivityController::parseSeconds(MusicUI::seekAction(c.seconds).mid(5)), c.seconds);
    }
}

TEST(MusicUI, ArtworkCacheKeepsNineAndDecodesOnce)
{
    MusicUI::ArtCache cache;
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(cache.image(pngBytes(QColor(i * 20, 0, 0))));
    EXPECT_EQ(cache.size(), 9);
    EXPECT_TRUE(cache.image(pngBytes(QColor(0, 0, 0))));
    EXPECT_EQ(cache.decodes(), 9) << "a cached picture is not decoded again";
    EXPECT_TRUE(cache.image(pngBytes(QColor(0, 0, 250))));
    EXPECT_EQ(cache.size(), 1) << "the tenth empties the cache first";
    EXPECT_FALSE(cache.image(QByteArray("not a picture")));
    EXPECT_EQ(cache.size(), 1);
}

QImage render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    widget.render(&image);
    return image;
}

TEST(MusicUI, WingsShowArtAndAMovingSpectrumThenTheSkipArrow)
{
    Rig rig;
    IslandViews views;
    views.merge(MusicViews::viewSet(rig.env));
    ActivityViewInput input{musicActivity(pngBytes(QColor(0, 200, 0))), QSizeF(200, 32)};
    auto wings = ActivityUI::compactWings(views, input);
    auto* music = dynamic_cast<MusicUI::CompactWings*>(wings.get());
    ASSERT_TRUE(music);
    wings->resize(44 + 200 + 44, 32);
    wings->show();
    EXPECT_EQ(music->art()->geometry(), QRect(10, 6, 20, 20));
    // Placed by its 16-wide frame, 10 from the trailing edge; drawn 1 wider for the fourth bar.
    EXPECT_EQ(music->spectrum()->geometry(), QRect(288 - 10 - 16, 10, 17, 12));
    EXPECT_TRUE(music->spectrum()->spectrum()->isMoving());
    EXPECT_EQ(music->spectrum()->spectrum()->state()->color.rgb(), QColor(200, 30, 30).rgb());
    const QImage image = render(*wings);
    EXPECT_EQ(QColor(image.pixel(20, 16)), QColor(0, 200, 0)) << "the artwork";
    EXPECT_EQ(QColor(image.pixel(140, 16)), QColor(Qt::black)) << "the notch stays clear";

    rig.skip->fire(true);
    EXPECT_TRUE(music->spectrum()->arrow());
    EXPECT_FALSE(music->spectrum()->spectrum()->isVisible());
    rig.scheduler.advance(1.2);
    EXPECT_FALSE(music->spectrum()->arrow());
    EXPECT_TRUE(music->spectrum()->spectrum()->isVisible());

    // Paused: the bars rest and nothing ticks.
    wings->update({musicActivity(pngBytes(QColor(0, 200, 0)), false), QSizeF(200, 32)});
    EXPECT_FALSE(music->spectrum()->spectrum()->isMoving());

    auto glyph = ActivityUI::wingGlyph(views, input);
    ASSERT_TRUE(dynamic_cast<MusicUI::WingGlyph*>(glyph.get()));
    EXPECT_EQ(ActivityUI::detailSurface(views, input.activity, 0), ActivityUI::musicDetailSurface());
    EXPECT_EQ(ActivityUI::pillContent(views, input.activity).title, "Night Drive");
}

TEST(MusicUI, DetailBadgeAndHover)
{
    Rig rig;
    QHash<QString, QImage> icons;
    int asked = 0;
    rig.env.appIcon = [&](const std::optional<QString>& key) -> std::optional<QImage> {
        ++asked;
        const auto it = key ? icons.constFind(*key) : icons.cend();
        return it == icons.cend() ? std::nullopt : std::optional(*it);
    };
    rig.env.sourceName = [](const std::optional<QString>& id) { return id.value_or("") + " Player"; };
    IslandViews views;
    views.merge(MusicViews::viewSet(rig.env));
    auto view = ActivityUI::detailView(views, {musicActivity(pngBytes(QColor(0, 0, 200))), QSizeF(200, 32)}, rig.actions);
    auto* detail = dynamic_cast<MusicUI::Detail*>(view.get());
    ASSERT_TRUE(detail && detail->sourceBadge());
    detail->show();
    // 18 square at the artwork's bottom-right corner, 5 further out (the widget adds its shadow margin).
    const int m = SourceBadge::margin;
    EXPECT_EQ(detail->sourceBadge()->geometry(), QRect(18 + 54 - 18 + 5 - m, 42 + 54 - 18 + 5 - m, 18 + 2 * m, 18 + 2 * m));
    EXPECT_EQ(detail->sourceBadge()->accessibleName(), "mpv Player");
    const QPoint badgeCorner(18 + 54 + 3, 42 + 54 + 3); // on the badge, beyond the artwork
    QImage image = render(*detail);
    EXPECT_EQ(QColor(image.pixel(badgeCorner)), QColor(Qt::black)) << "no icon: no badge";
    EXPECT_GT(asked, 0);

    // The icon arrives later (a site icon): it shows from the next redraw on.
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(QColor(250, 250, 0));
    icons.insert("mpv", icon);
    image = render(*detail);
    EXPECT_EQ(QColor(image.pixel(badgeCorner)), QColor(250, 250, 0));

    // The artwork lifts under the pointer; the artist line brightens.
    EXPECT_NEAR(detail->artistOpacity(), 0.62, 1e-9);
    QTest::mouseMove(detail, QPoint(30, 50));
    EXPECT_TRUE(detail->artHovered());
    QTest::mouseMove(detail, detail->artistRect().center().toPoint());
    EXPECT_FALSE(detail->artHovered());
    for (int i = 0; i < 60; ++i) {
        rig.now += 1.0 / 60;
        rig.engine.tick();
    }
    EXPECT_NEAR(detail->artistOpacity(), 0.92, 1e-3);
}

TEST(MusicUI, HoverModifiersMoveToTheirTargets)
{
    double now = 0;
    AnimationEngine engine([&] { return now; });
    HoverLift lift(1.04, &engine);
    HoverBrighten brighten(0.8, &engine);
    lift.setHovering(true);
    brighten.setHovering(true);
    for (int i = 0; i < 90; ++i) {
        now += 1.0 / 60;
        engine.tick();
    }
    EXPECT_NEAR(lift.scale(), 1.04, 1e-3);
    EXPECT_NEAR(lift.brightness(), 0.06, 1e-3);
    EXPECT_NEAR(brighten.opacity(), 1.0, 1e-9) << "never above full opacity";
    lift.setHovering(false);
    brighten.setHovering(false);
    for (int i = 0; i < 90; ++i) {
        now += 1.0 / 60;
        engine.tick();
    }
    EXPECT_NEAR(lift.scale(), 1.0, 1e-3);
    EXPECT_NEAR(brighten.opacity(), 0.8, 1e-3);
}

TEST(MusicUI, DetailSendsItsActions)
{
    Rig rig;
    IslandViews views;
    views.merge(MusicViews::viewSet(rig.env));
    auto view = ActivityUI::detailView(views, {musicActivity(), QSizeF(200, 32)}, rig.actions);
    auto* detail = dynamic_cast<MusicUI::Detail*>(view.get());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->size(), QSize(368, 198));
    detail->show();
    EXPECT_EQ(detail->art()->geometry(), QRect(16, 40, 58, 58)) << "54 square, with room to grow under the pointer";
    EXPECT_EQ(detail->seekBar()->geometry(), QRect(18, 106, 332, 14));
    EXPECT_EQ(detail->transport()->geometry(), QRect(103, 130, 162, 50));
    ASSERT_TRUE(detail->volumeButton());
    EXPECT_EQ(detail->volumeButton()->geometry(), QRect(310, 135, 40, 40));
    EXPECT_EQ(detail->artistText(), QString("Vesk Band \u00B7 Vesk Album"));
    EXPECT_EQ(detail->seekBar()->reading().elapsed, "0:30");

    const QImage image = render(*detail);
    const QColor art(image.pixel(45, 69)); // the placeholder gradient's middle
    EXPECT_GT(art.red(), 150);
    EXPECT_LT(art.green(), 120);

    QTest::mouseClick(detail, Qt::LeftButton, {}, QPoint(30, 50));
    QTest::mouseClick(detail, Qt::LeftButton, {}, detail->titleRect().center().toPoint());
    QTest::mouseClick(detail, Qt::LeftButton, {}, detail->artistRect().center().toPoint());
    TransportControls* transport = detail->transport();
    EXPECT_EQ(transport->playPause()->accessibleName(), "Pause");
    EXPECT_EQ(transport->playPause()->pauseAmount(), 1);
    QTest::mouseClick(transport->playPause(), Qt::LeftButton);
    QTest::mouseClick(transport->next(), Qt::LeftButton);
    EXPECT_TRUE(rig.skip->event().value() && rig.skip->event().value()->forward);
    EXPECT_EQ(transport->next()->taps(), 1);
    QTest::mouseClick(transport->previous(), Qt::LeftButton);
    SeekBar* seek = detail->seekBar();
    const QPoint middle(int(seek->trackRect().center().x()), 7);
    QTest::mouseClick(seek, Qt::LeftButton, {}, middle);
    ASSERT_EQ(rig.sent.size(), 7) << rig.sent.join(", ").toStdString();
    EXPECT_EQ(rig.sent.mid(0, 6), (QStringList{"showApp @music", "showSong @music", "showSong @music", "playPause @music",
                                              "next @music", "previous @music"}));
    EXPECT_TRUE(rig.sent[6].startsWith("seek:")) << rig.sent[6].toStdString();
    EXPECT_NEAR(MusicActivityController::parseSeconds(rig.sent[6].mid(5, rig.sent[6].indexOf(' ') - 5)).value_or(-1), 100, 2);

    // Paused: the play glyph turns in; without a track only the header remains.
    detail->update({musicActivity(std::nullopt, false), QSizeF(200, 32)});
    EXPECT_EQ(transport->playPause()->accessibleName(), "Play");
    Activity bare = musicActivity();
    bare.payload.reset();
    detail->update({bare, QSizeF(200, 32)});
    EXPECT_FALSE(detail->player()->isVisible());
    QTest::mouseClick(detail, Qt::LeftButton, {}, QPoint(30, 50));
    EXPECT_EQ(rig.sent.size(), 7);
}

// Opening the up-next list moves the player up and out as the list rises into its place; closing it
// plays the same backwards. With less motion nothing moves, the two only cross-fade.
TEST(MusicUI, ThePlayerAndTheUpNextListCrossFade)
{
    Rig rig;
    rig.actions.queue = [](std::function<void(std::any)> answer) { answer(std::any(MusicQueue{"Music", {}, std::nullopt})); };
    IslandViews views;
    views.merge(MusicViews::viewSet(rig.env));
    auto view = ActivityUI::detailView(views, {musicActivity(pngBytes(QColor(0, 200, 0))), QSizeF(200, 32)}, rig.actions);
    auto* detail = dynamic_cast<MusicUI::Detail*>(view.get());
    ASSERT_TRUE(detail);
    detail->show();
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            rig.now += 1.0 / 60;
            rig.engine.tick();
        }
    };
    const QPoint artwork(18 + 27, 42 + 27);
    EXPECT_EQ(QColor(render(*detail).pixel(artwork)), QColor(0, 200, 0));

    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        rig.defaults->write(Pref::displayReduceMotion, reduced);
        detail->setShowQueue(true);
        QueuePanel* list = detail->queuePanel();
        ASSERT_TRUE(list);
        frames(3);
        const double t = detail->queueSwap();
        ASSERT_GT(t, 0.02);
        ASSERT_LT(t, 0.98);
        EXPECT_TRUE(detail->player()->isVisible()) << "both show while they swap";
        EXPECT_DOUBLE_EQ(detail->playerLayer().opacity, 1 - t);
        EXPECT_DOUBLE_EQ(detail->playerLayer().dy, reduced ? 0 : -8 * t);
        const QColor midway(render(*detail).pixel(artwork + QPoint(0, reduced ? 0 : -qRound(8 * t))));
        EXPECT_GT(midway.green(), 30);
        EXPECT_LT(midway.green(), 195) << "the artwork half faded";
        frames(60);
        EXPECT_FALSE(detail->player()->isVisible());
        EXPECT_TRUE(QueuePanel::isOpen());

        detail->setShowQueue(false);
        EXPECT_FALSE(detail->queuePanel());
        EXPECT_EQ(detail->leavingQueuePanel(), list) << "the list fades out";
        EXPECT_FALSE(QueuePanel::isOpen()) << "a leaving list no longer takes the swipes";
        EXPECT_TRUE(list->testAttribute(Qt::WA_TransparentForMouseEvents));
        frames(60);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(detail->leavingQueuePanel());
        EXPECT_EQ(detail->playerLayer(), LayerEffect{});
        EXPECT_EQ(QColor(render(*detail).pixel(artwork)), QColor(0, 200, 0));
    }
}

} // namespace vesk::test::music_ui_test
