// The floating player: where it comes up, the pull and the dock, the saved place, swipes, and the
// card it shows.
#include "music/MusicTestSupport.h"
#include "vesk/core/Defaults.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/island/views/PointerGlow.h"
#include "vesk/music/SkipFeedback.h"
#include "vesk/music/views/FloatingPlayer.h"
#include "vesk/music/views/FloatingPlayerView.h"
#include "vesk/music/views/SpectrumOrSkip.h"
#include "vesk/music/views/TransportControls.h"
#include "vesk/platform/sim/SimPanelWindow.h"
#include "vesk/platform/sim/SimScreens.h"

#include <QTest>

namespace vesk::test::floating_player_test {

// The moment the rig's wall clock starts at. Readings are stamped relative to it, so no test
// depends on the real time.
const QDateTime epoch = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

// A floating player on a simulated screen, with everything it reports recorded. The player is
// declared last and so destroyed first, while the scheduler, engine and screens it points to still
// exist.
struct Rig {
    ScopedDefaults defaults;
    ManualScheduler scheduler;
    // The animation time in seconds. It is separate from the scheduler's time: a test that needs
    // both an animation and a delay to pass has to move both.
    double now = 0;
    AnimationEngine engine{[this] { return now; }};
    Published<std::optional<NowPlayingInfo>> music{std::nullopt};
    std::shared_ptr<SkipFeedback> skip = std::make_shared<SkipFeedback>(scheduler);
    SimScreens screens;
    QStringList sent;
    // Each entry is the pull from 0 to 1, then the dx and dy reported with it.
    QList<std::tuple<double, double, double>> pulls;
    // These only point at the panels, which belong to the player. An entry must not be used once
    // the player has given up its window.
    QList<SimPanelWindow*> panels;
    // Taken as the rig is built, so traces from earlier tests are not counted.
    quint64 since = traceMark();
    std::unique_ptr<FloatingPlayer> player;

    Rig()
    {
        // A screen 1512 wide, its notch centred at x = 756 with the lower edge at y = 1000.
        ScreenInfo screen;
        screen.frame = QRectF(0, 0, 1512, 1032);
        screen.visibleFrame = QRectF(0, 0, 1512, 1000);
        screens.setScreens({screen});
        FloatingPlayer::Setup setup;
        setup.makePanel = [this] {
            auto panel = std::make_unique<SimPanelWindow>();
            // Matches the number that scroll() puts in its events; the player lets events for
            // other windows pass.
            panel->setWindowNumber(77);
            panels << panel.get();
            return std::unique_ptr<PanelWindow>(std::move(panel));
        };
        setup.music = &music;
        setup.perform = [this](const QString& action) { sent << action; };
        setup.notchRect = [] { return QRectF(656, 1000, 200, 32); };
        setup.env.scheduler = &scheduler;
        setup.env.clock = scheduler.clockFrom(epoch);
        setup.env.engine = &engine;
        setup.env.art = std::make_shared<MusicUI::ArtCache>();
        setup.env.skip = skip;
        setup.scheduler = &scheduler;
        setup.screens = &screens;
        player = std::make_unique<FloatingPlayer>(setup);
        player->onPull = [this](double p, double dx, double dy) { pulls << std::tuple(p, dx, dy); };
    }
    // Coordinates grow upwards here, so the rectangle's top(), its smallest y, is the window's
    // lower edge and this is its lower left corner.
    QPointF origin() const { return player->window()->frame().topLeft(); }
    // 120 frames of 1/60 s make two seconds of animation. Delays on the scheduler do not move.
    void settle()
    {
        for (int i = 0; i < 120; ++i) {
            now += 1.0 / 60;
            engine.tick();
        }
    }
    // Places the window so that its measures against the notch are (dx, dy).
    void placeAt(double dx, double dy)
    {
        const QRectF notch(656, 1000, 200, 32);
        // The card's centre lies 204 from the window's left edge and its upper edge 40 below the
        // window's. So dx runs from centre to centre, and dy from the notch's lower edge down to
        // the card. (0, 80) gives x = 552, top = 960 and an origin of (552, 816).
        const double x = notch.center().x() + dx - 204;
        const double top = notch.top() - dy + 40;
        player->moveWindow(QPointF(x, top - 144));
    }
    // Momentum is off by default because those events are never taken as a swipe.
    ScrollEvent scroll(ScrollPhase phase, QPointF delta, bool momentum = false)
    {
        ScrollEvent e;
        e.phase = phase;
        e.isMomentum = momentum;
        e.scrollingDelta = delta;
        e.windowNumber = 77;
        return e;
    }
};

TEST(FloatingPlayer, ShowsAtTheDefaultOrSavedPlaceAndPopsOutOnThePointer)
{
    Rig rig;
    rig.player->show();
    ASSERT_TRUE(rig.player->window());
    // The card is centred under the notch, 756 - 204 = 552. The window's upper edge is at 760 +
    // 144 = 904 and the card's at 864, which is 136 below the notch.
    EXPECT_EQ(rig.origin(), QPointF(552, 760));
    EXPECT_EQ(rig.player->window()->frame().size(), QSizeF(408, 144));
    EXPECT_TRUE(rig.player->isFloating().value());
    EXPECT_TRUE(rig.player->window()->isShown());
    EXPECT_TRUE(rig.player->window()->staysOnTop());
    EXPECT_FALSE(rig.player->window()->acceptsKeyboard());
    EXPECT_EQ(rig.player->window()->alpha(), 0) << "it fades in";
    EXPECT_NEAR(rig.player->view()->scale(), 0.86, 1e-9);
    rig.settle();
    EXPECT_NEAR(rig.player->window()->alpha(), 1, 1e-6);
    EXPECT_NEAR(rig.player->view()->scale(), 1, 1e-3);
    rig.player->show();
    EXPECT_EQ(rig.panels.size(), 1) << "a second show while floating does nothing";
    EXPECT_TRUE(rig.sent.isEmpty());

    rig.player->dock();
    // Longer than the dock takes, so the window is gone and the next call starts afresh.
    rig.scheduler.advance(0.3);
    EXPECT_FALSE(rig.player->isFloating().value());
    rig.player->popOut(QPointF(1000, 500));
    // The window is centred on the pointer: 1000 - 408 / 2 = 796 and 500 - 144 / 2 = 428.
    EXPECT_EQ(rig.origin(), QPointF(796, 428));
    rig.player->popOut(QPointF(10, 10));
    // A pop-out while already floating neither moves the window nor sends "pip" again.
    EXPECT_EQ(rig.origin(), QPointF(796, 428));
    EXPECT_EQ(rig.sent, QStringList{"pip"}) << "once per pop-out";
    EXPECT_EQ(traceLinesSince(rig.since, "music plucked"), QStringList{"music plucked out of the notch"});
}

TEST(FloatingPlayer, PullAndNearDockNumbers)
{
    // The pull grows as the card nears the notch, (200 - dy) / 120 held between 0 and 1, so dy =
    // 140 gives 0.5. From 300 to either side it is 0, however close the card is in height.
    const struct {
        double dx, dy, pull;
    } pulls[] = {{0, 200, 0}, {0, 140, 0.5}, {0, 80, 1}, {0, 10, 1}, {0, 260, 0}, {299, 140, 0.5}, {300, 80, 0}, {-300, 10, 0}};
    for (const auto& c : pulls)
        EXPECT_NEAR(FloatingPlayer::pull(c.dx, c.dy), c.pull, 1e-9) << c.dx << ", " << c.dy;
    // Docking needs |dx| under 260 and dy under 80, with both limits themselves outside. A
    // negative dy, a card above the notch's lower edge, counts as near.
    EXPECT_TRUE(FloatingPlayer::nearDock(259, 79));
    EXPECT_TRUE(FloatingPlayer::nearDock(-259, -500));
    EXPECT_FALSE(FloatingPlayer::nearDock(260, 79));
    EXPECT_FALSE(FloatingPlayer::nearDock(0, 80));
}

TEST(FloatingPlayer, ReleaseDocksNearTheNotchElseSavesThePlace)
{
    Rig rig;
    rig.player->show();
    // One point too far to the side to dock, yet inside the 300 of the pull. The pull alone must
    // not decide what a release does.
    rig.placeAt(260, 79);
    rig.player->moved();
    ASSERT_EQ(rig.pulls.size(), 1);
    EXPECT_EQ(std::get<0>(rig.pulls[0]), 1) << "|dx| under 300 and dy at or under 80: full pull";
    EXPECT_NEAR(std::get<1>(rig.pulls[0]), 260, 1e-9);
    EXPECT_NEAR(std::get<2>(rig.pulls[0]), 79, 1e-9);
    rig.player->released();
    EXPECT_EQ(Defaults::standard().read(Pref::floatingPlayerOrigin), FloatingPlayer::originText(rig.origin()));
    // The release reports a zero pull, so whatever follows the pull does not stay stretched.
    EXPECT_EQ(rig.pulls.last(), std::tuple(0.0, 0.0, 0.0));
    EXPECT_TRUE(rig.player->isFloating().value());

    // The saved place is used by the next show, read back exactly.
    const QPointF saved = rig.origin();
    rig.player->dock();
    rig.scheduler.advance(0.3);
    rig.player->show();
    EXPECT_EQ(rig.origin(), saved);

    rig.pulls.clear();
    rig.placeAt(259, 79);
    rig.player->released();
    EXPECT_TRUE(rig.player->isDocking());
    // A release that docks reports a full pull with no offset, in place of the zero that ends a
    // plain release. The zero comes only when the window is gone.
    EXPECT_EQ(rig.pulls, (QList<std::tuple<double, double, double>>{{1, 0, 0}}));
    const QPointF from = rig.origin();
    rig.player->dock();
    // Two lines, one for the dock further up and one for this release; the extra call adds none.
    EXPECT_EQ(traceLinesSince(rig.since, "floating player docking").size(), 2) << "a dock during the dock does nothing";
    // Only the animation time moves here. The window has faded out, but it stays until the
    // scheduler reaches the same 0.24 s, so its last frame can still be measured.
    rig.now += 0.24;
    rig.engine.tick();
    EXPECT_NEAR(rig.player->window()->frame().top(), from.y() + 18, 1e-6) << "it rises 18 points as it fades";
    EXPECT_NEAR(rig.player->window()->alpha(), 0, 1e-6);
    SimPanelWindow* panel = rig.panels.last();
    rig.scheduler.advance(0.24);
    EXPECT_EQ(rig.pulls.last(), std::tuple(0.0, 0.0, 0.0));
    EXPECT_FALSE(rig.player->window());
    EXPECT_FALSE(rig.player->isFloating().value());
    EXPECT_EQ(Defaults::standard().read(Pref::floatingPlayerOrigin), FloatingPlayer::originText(saved))
        << "docking leaves the saved place alone";
    Q_UNUSED(panel);
    rig.player->released(); // no window: nothing
    rig.player->dock();
}

TEST(FloatingPlayer, SavedPlaceTextsAndAPlaceOffEveryScreen)
{
    EXPECT_EQ(FloatingPlayer::originText(QPointF(552, 760)), "{552, 760}");
    EXPECT_EQ(FloatingPlayer::originText(QPointF(-12.5, 0.1)), "{-12.5, 0.1}");
    // A place is read only from braces around exactly two numbers; spaces around them and
    // exponents are allowed. Everything else gives (0, 0), including NaN, infinity and a finite
    // number as large as 1e300.
    const struct {
        const char* text;
        QPointF point;
    } reads[] = {{"{552, 760}", {552, 760}}, {"{-12.5,0.1}", {-12.5, 0.1}}, {" {1e2, 3} ", {100, 3}},
                 {"{nan, 3}", {0, 0}},       {"{inf, 3}", {0, 0}},         {"552, 760", {0, 0}},
                 {"{1,2,3}", {0, 0}},        {"{}", {0, 0}},               {"{1e300, 2}", {0, 0}}};
    for (const auto& c : reads)
        EXPECT_EQ(FloatingPlayer::parseOrigin(c.text), c.point) << c.text;

    // A place on a screen that is gone is brought into the nearest screen's visible area.
    Rig rig;
    Defaults::standard().write(Pref::floatingPlayerOrigin, QStringLiteral("{3000, 500}"));
    rig.player->show();
    // The screen ends at x = 1512, so the 408 wide window moves left to 1104. Its height on the
    // screen already fits and stays 500.
    EXPECT_EQ(rig.origin(), QPointF(1512 - 408, 500));
    rig.player->dock();
    rig.scheduler.advance(0.3);
    Defaults::standard().write(Pref::floatingPlayerOrigin, QStringLiteral("not a point"));
    rig.player->show();
    EXPECT_EQ(rig.origin(), QPointF(0, 0)) << "unparsable reads as (0, 0), which is on the screen";
}

TEST(FloatingPlayer, SwipesSkipOrDockOncePerGesture)
{
    Rig rig;
    rig.player->show();
    using P = ScrollPhase;
    // Plain wheels and momentum pass through untouched.
    EXPECT_FALSE(rig.player->handleScroll(rig.scroll(P::none, {60, 0})));
    EXPECT_FALSE(rig.player->handleScroll(rig.scroll(P::changed, {60, 0}, true)));
    // The same movement would start a swipe on the rig's own panel; only the window number keeps
    // it out.
    ScrollEvent elsewhere = rig.scroll(P::began, {60, 0});
    elsewhere.windowNumber = 5;
    EXPECT_FALSE(rig.player->handleScroll(elsewhere));

    // Fingers right-to-left (the device's deltas run against them): next, once.
    EXPECT_TRUE(rig.player->handleScroll(rig.scroll(P::began, {20, 5})));
    // The movement adds up over a gesture: 20 was not enough, 20 + 21 = 41 is.
    EXPECT_TRUE(rig.player->handleScroll(rig.scroll(P::changed, {21, 5})));
    // The gesture has already sent its command, so the further 60 is taken but sends nothing.
    EXPECT_TRUE(rig.player->handleScroll(rig.scroll(P::changed, {60, 0})));
    EXPECT_EQ(rig.sent, QStringList{"next"});
    // The skip arrow is fired together with the command, and in the same direction.
    ASSERT_TRUE(rig.skip->event().value());
    EXPECT_TRUE(rig.skip->event().value()->forward);
    EXPECT_EQ(traceLinesSince(rig.since, "swipe "), QStringList{"swipe right-to-left on the floating player"});

    // A new gesture the other way: previous.
    rig.player->handleScroll(rig.scroll(P::began, {-41, 0}));
    // A new "began" clears what the last gesture had added up and used, so -41 counts by itself.
    EXPECT_EQ(rig.sent, (QStringList{"next", "previous"}));
    // Fingers moving down do nothing; moving up docks.
    rig.player->handleScroll(rig.scroll(P::began, {0, -41}));
    EXPECT_FALSE(rig.player->isDocking());
    rig.player->handleScroll(rig.scroll(P::began, {0, 41}));
    EXPECT_TRUE(rig.player->isDocking());
    // Docking by swipe sends no music command.
    EXPECT_EQ(rig.sent.size(), 2);
}

TEST(FloatingPlayer, CardShowsTheTrackAndSendsSeeks)
{
    Rig rig;
    rig.player->show();
    FloatingPlayerView* view = rig.player->view();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->size(), QSize(408, 144));
    EXPECT_EQ(FloatingPlayerView::cardRect, QRectF(44, 40, 320, 64));
    EXPECT_FALSE(view->track());
    EXPECT_FALSE(view->isTicking()) << "without a track nothing ticks";

    NowPlayingInfo info;
    info.trackID = "1";
    info.title = "Night Drive";
    info.artist = "Vesk Band";
    info.duration = 120;
    info.elapsed = 30;
    info.elapsedAt = epoch;
    info.positionKnown = true;
    info.isPlaying = false;
    rig.music.set(info);
    // 30 s of 120 s is 0.25.
    EXPECT_NEAR(view->shownFraction(), 0.25, 1e-9);
    EXPECT_FALSE(view->isTicking()) << "paused: the line does not tick";
    info.isPlaying = true;
    // The reading of 30 s is 10 s old and the music plays, so the line stands at 40 s.
    info.elapsedAt = epoch.addSecs(-10);
    rig.music.set(info);
    EXPECT_NEAR(view->shownFraction(), 40.0 / 120, 1e-9);
    EXPECT_TRUE(view->isTicking());
    info.elapsedAt = epoch.addSecs(10);
    rig.music.set(info);
    EXPECT_NEAR(view->shownFraction(), 0.25, 1e-9) << "a reading from the future counts as now";

    // Hover: the button replaces the spectrum unless a skip arrow shows.
    view->show();
    view->setHovering(true);
    rig.settle();
    EXPECT_TRUE(view->playPauseButton()->isVisible());
    EXPECT_FALSE(view->spectrum()->isVisible());
    // The skip arrow takes the control's place even under the pointer.
    rig.skip->fire(true);
    // Queued updates are delivered before the animation is run to its end.
    QCoreApplication::processEvents();
    rig.settle();
    EXPECT_FALSE(view->playPauseButton()->isVisible());
    // Long enough for the arrow to go, and the button returns because the pointer is still over
    // the card.
    rig.scheduler.advance(1.2);
    QCoreApplication::processEvents();
    rig.settle();
    EXPECT_TRUE(view->playPauseButton()->isVisible());
    // Sends the "playPause" that comes first in the list of actions below.
    QTest::mouseClick(view->playPauseButton(), Qt::LeftButton);

    // A seek drag released halfway, past the right end, and past the left end.
    info.duration = 200;
    rig.music.set(info);
    const QRectF strip = view->seekRect();
    const int y = int(strip.center().y());
    // With 200 s of music the middle gives 100. Beyond either end the position is held to the
    // strip, which gives 200 and 0.
    for (double x : {strip.left() + strip.width() / 2, strip.right() + 30, strip.left() - 30}) {
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(int(strip.left() + 5), y));
        // Built by hand so that it carries the left button as held, which makes the move a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), view->mapToGlobal(QPointF(x, y)), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view, &move);
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(int(x), y));
    }
    EXPECT_EQ(rig.sent, (QStringList{"playPause", "seek:100.0", "seek:200.0", "seek:0.0"}));
    // The preview outlives the release for a while, so the line stays at the place asked for; it
    // is gone after 0.7 s.
    EXPECT_TRUE(view->seekPreview());
    rig.scheduler.advance(0.7);
    EXPECT_FALSE(view->seekPreview());

    // Without a known position nothing is sent.
    info.positionKnown = false;
    rig.music.set(info);
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(int(strip.center().x()), y));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(int(strip.center().x()), y));
    // Still the four from before: the press and release in the middle of the strip added none.
    EXPECT_EQ(rig.sent.size(), 4);
}

TEST(FloatingPlayer, CardRenders)
{
    Rig rig;
    rig.player->show();
    rig.settle();
    FloatingPlayerView* view = rig.player->view();
    NowPlayingInfo info;
    info.trackID = "1";
    info.title = "Night Drive";
    info.artist = "Vesk Band";
    info.artwork = pngBytes(QColor(0, 200, 0));
    info.elapsedAt = epoch;
    rig.music.set(info);
    for (bool hovering : {false, true}) {
        view->setHovering(hovering);
        rig.settle();
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        // Starting from a clear image, the alpha of a pixel tells whether the view painted there.
        image.fill(Qt::transparent);
        view->render(&image);
        EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0) << "outside the card stays clear";
        // 44 and 40 are the card's corner inside the window. 10 + 22 further right and 32 down,
        // half of the card's height, lies within the artwork.
        EXPECT_EQ(QColor(image.pixel(44 + 10 + 22, 40 + 32)), QColor(0, 200, 0)) << "the artwork";
        EXPECT_GT(qAlpha(image.pixel(200, 50)), 200) << "the card's glass";
        const QRectF back = view->backButtonRect();
        EXPECT_EQ(qAlpha(image.pixel(back.center().toPoint())) > 0, hovering) << "the back button only under the pointer";
    }
}

TEST(FloatingPlayer, TheCardGlowsUnderThePointer)
{
    Rig rig;
    rig.player->show();
    rig.settle();
    FloatingPlayerView* view = rig.player->view();
    auto render = [&] {
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view->render(&image);
        return image;
    };
    // Goes through the view's own mouse handling, which places the glow, and lets the animation
    // finish. No button is held, so it cannot start a drag.
    auto hoverAt = [&](QPointF p) {
        QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(view, &move);
        rig.settle();
    };
    const QPoint spot(250, 60); // on the card, clear of its artwork and control
    // Measured before the pointer arrives. The same value has to come back once it leaves the
    // card.
    const int before = QColor(render().pixel(spot)).lightness();
    EXPECT_EQ(rig.player->view()->glow()->color(), QColor(Qt::white)) << "white without a tint";

    hoverAt(spot);
    ASSERT_TRUE(view->glow()->pointer());
    EXPECT_GT(QColor(render().pixel(spot)).lightness(), before + 3) << "light where the pointer is";
    EXPECT_EQ(qAlpha(render().pixel(2, 2)), 0) << "clipped to the card";

    hoverAt(QPointF(10, 10)); // off the card, still in the panel
    EXPECT_FALSE(view->glow()->pointer());
    EXPECT_EQ(QColor(render().pixel(spot)).lightness(), before);

    // The glow keeps to the card while it scales about its top centre.
    view->setScale(0.5);
    // The card (44, 40, 320, 64) is halved about the view's top centre at x = 204, y = 0. Its
    // width becomes 160, starting at 204 - 80 = 124, and its upper edge moves from 40 to 20.
    EXPECT_EQ(view->glow()->geometry(), QRect(124, 20, 160, 32));
}

// Under the pointer the spectrum (drawn at 1.25) swells and fades as the play/pause button grows in
// from 0.4 of its size; with less motion the two only cross-fade.
TEST(FloatingPlayer, TheControlTurnsIntoTheButtonWithAScaledFade)
{
    Rig rig;
    rig.player->show();
    FloatingPlayerView* view = rig.player->view();
    view->show();
    NowPlayingInfo info;
    info.trackID = "1";
    info.title = "Night Drive";
    info.isPlaying = true;
    info.elapsedAt = epoch;
    rig.music.set(info);
    rig.settle();
    auto render = [&] {
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        view->render(&image);
        return image;
    };
    const QRect spectrum = view->spectrum()->geometry();
    const int middle = spectrum.center().y();
    EXPECT_EQ(view->spectrumLayer().scaleX, 1.25);
    EXPECT_FALSE(view->playPauseButton()->isVisible());
    {
        // The first bar, scaled about the spectrum's centre, reaches past the spectrum's own edge.
        const QImage image = render();
        // At 1.25 the bar reaches the pixel just outside the spectrum but not the one six out,
        // which shows the bare card.
        EXPECT_GT(QColor(image.pixel(spectrum.left() - 1, middle)).lightness(),
                  QColor(image.pixel(spectrum.left() - 6, middle)).lightness() + 60);
    }

    // The scales at the two ends of the swap. With reduced motion each ends where it starts, so
    // only the opacity changes.
    struct Case {
        bool reduced;
        double buttonFrom; // the button's scale as it starts to come in
        double spectrumTo; // the spectrum's scale as it is about to go
    };
    for (const Case c : {Case{false, 0.4, 2.0}, Case{true, 1, 1.25}}) {
        SCOPED_TRACE(c.reduced ? "reduced motion" : "full motion");
        // Set before the hover begins, so the whole swap runs under the one setting.
        rig.defaults->write(Pref::displayReduceMotion, c.reduced);
        view->setHovering(true);
        // The button is shown from the start at opacity 0, so that it can fade in.
        EXPECT_TRUE(view->playPauseButton()->isVisible());
        EXPECT_EQ(view->buttonLayer().opacity, 0);
        EXPECT_EQ(view->buttonLayer().scaleX, c.buttonFrom);
        // Three frames stop the swap part way. The two assertions after it make sure the formulas
        // are not tested at an end, where they would prove little.
        for (int frame = 0; frame < 3; ++frame) {
            rig.now += 1.0 / 60;
            rig.engine.tick();
        }
        const double t = view->controlSwap();
        ASSERT_GT(t, 0.02);
        ASSERT_LT(t, 0.98);
        EXPECT_TRUE(view->spectrum()->isVisible()) << "both show while they swap";
        // One value drives both layers. At t = 0.5 with full motion each has opacity 0.5, the
        // button's scale is 0.4 + 0.6 * 0.5 = 0.7 and the spectrum's 1.25 + 0.75 * 0.5 = 1.625.
        EXPECT_DOUBLE_EQ(view->buttonLayer().opacity, t);
        EXPECT_DOUBLE_EQ(view->spectrumLayer().opacity, 1 - t);
        EXPECT_DOUBLE_EQ(view->buttonLayer().scaleX, c.buttonFrom + (1 - c.buttonFrom) * t);
        EXPECT_DOUBLE_EQ(view->spectrumLayer().scaleX, 1.25 + (c.spectrumTo - 1.25) * t);
        rig.settle();
        EXPECT_FALSE(view->spectrum()->isVisible());
        // At rest the button carries no effect at all, neither fade nor scale.
        EXPECT_EQ(view->buttonLayer(), LayerEffect{});
        // The middle of a pause glyph is the gap between its bars, so the sample is taken three
        // pixels to the left.
        EXPECT_GT(QColor(render().pixel(view->playPauseButton()->geometry().center() + QPoint(-3, 0))).lightness(), 200)
            << "the pause glyph, drawn in full";

        // Leaving, the button takes no clicks any more.
        view->setHovering(false);
        // A single frame leaves the button still fading, yet clicks must already pass through it.
        rig.now += 1.0 / 60;
        rig.engine.tick();
        EXPECT_TRUE(view->playPauseButton()->testAttribute(Qt::WA_TransparentForMouseEvents));
        // Brings the control back to rest, which the next round of the loop starts from.
        rig.settle();
        EXPECT_FALSE(view->playPauseButton()->isVisible());
        EXPECT_EQ(view->spectrumLayer().scaleX, 1.25);
        EXPECT_EQ(view->spectrumLayer().opacity, 1);
    }
}

} // namespace vesk::test::floating_player_test
