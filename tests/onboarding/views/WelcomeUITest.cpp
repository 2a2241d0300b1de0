// The tour's pill and card: the footer's rules on every step and one drawn card.
#include "onboarding/OnboardingTestSupport.h"

#include "vesk/onboarding/PermissionCenter.h"
#include "vesk/island/drawing/GlassButton.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/onboarding/views/WelcomeDetail.h"
#include "vesk/platform/sim/SimPermissions.h"
#include "vesk/platform/sim/SimPrivacySettings.h"
#include "vesk/onboarding/views/WelcomeUI.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test::welcome_ui_test {

namespace {

using Step = Onboarding::Step;
using Look = WelcomeUI::Primary::Look;
using K = PermissionKind;
using S = PermissionStatus;

// Calls the footer's functions as statics on a plain FooterInput, so no tour, card or event loop
// takes part. Each row pairs one input with the secondary title and the whole expected Primary:
// text, look and a flag that is true in one row only, the one where the step's own permission is
// being guided.
TEST(WelcomeUI, FooterRulesOnEveryStep)
{
    struct Case {
        const char* name;
        WelcomeUI::FooterInput in;
        QString secondary;
        WelcomeUI::Primary primary;
    };
    // The defaults describe a full run that starts at hello, with no known status, nothing guided
    // and nothing practised, so a row states only what differs from that.
    auto at = [](Step step, std::map<K, S> status = {}, std::optional<K> guiding = {}, bool practiced = false,
                 Step first = Step::hello) {
        WelcomeUI::FooterInput in;
        in.step = step;
        in.firstStep = first;
        in.practiced = practiced;
        in.guiding = guiding;
        in.status = std::move(status);
        return in;
    };
    // Takes the input by value and changes its own copy, so it can wrap any `at(...)` in the
    // table.
    auto mouse = [](WelcomeUI::FooterInput in) {
        in.mouseTried = true;
        return in;
    };
    // The rows pin which rule wins. A mouse attempt turns "Next" blue on a swipe step but not on
    // the click step. Any guidance makes the secondary title "Back", while the primary button
    // follows it only if the guided kind is the step's own: contacts with accessibility guided
    // still says "Allow". A permission with no status entry is treated like notYet.
    const QList<Case> cases{
        {"hello", at(Step::hello), "Skip", {"Next", Look::blue, false}},
        {"practice, not yet", at(Step::swipe), "", {"Next", Look::plain, false}},
        {"a swipe tried with the mouse", mouse(at(Step::quiet)), "", {"Next", Look::blue, false}},
        {"the click step, whatever the mouse did", mouse(at(Step::click)), "", {"Next", Look::plain, false}},
        {"practice, done", at(Step::swipe, {}, {}, true), "", {"Next", Look::blue, false}},
        {"no status entry", at(Step::accessibility), "Not now", {"Allow", Look::blue, false}},
        {"contacts denied", at(Step::contacts, {{K::contacts, S::denied}}), "Not now", {"Open Settings", Look::blue, false}},
        {"contacts notYet", at(Step::contacts, {{K::contacts, S::notYet}}), "Not now", {"Allow", Look::blue, false}},
        {"granted", at(Step::contacts, {{K::contacts, S::granted}}), "", {"Next", Look::green, false}},
        {"messages", at(Step::messages, {{K::messages, S::whenUsed}}), "", {"Got it", Look::blue, false}},
        {"messages granted", at(Step::messages, {{K::messages, S::granted}}), "", {"Next", Look::green, false}},
        {"own kind guided", at(Step::screenRecording, {}, K::screenRecording), "Back",
         {"Open System Settings", Look::blue, true}},
        {"other kind guided", at(Step::contacts, {}, K::accessibility), "Back", {"Allow", Look::blue, false}},
        {"guided on a step without a kind", at(Step::hello, {}, K::accessibility), "Back", {"Next", Look::blue, false}},
        {"take-over of a full run", at(Step::takeOver), "", {"Next", Look::blue, false}},
        {"take-over-only run", at(Step::takeOver, {}, {}, false, Step::takeOver), "", {"Done", Look::blue, false}},
        {"done", at(Step::done), "", {"Start using vesk", Look::green, false}},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after one fails, and the trace adds
    // the row's name to the failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WelcomeUI::secondaryTitle(c.in), c.secondary);
        EXPECT_EQ(WelcomeUI::primary(c.in), c.primary);
    }
    // The count depends on where the run began as well as on the step: take-over is 10 of 11 in a
    // full run, but a run that starts there shows no count.
    EXPECT_EQ(WelcomeUI::progressText(at(Step::hello)), "1 of 11");
    EXPECT_EQ(WelcomeUI::progressText(at(Step::takeOver)), "10 of 11");
    EXPECT_EQ(WelcomeUI::progressText(at(Step::done)), "11 of 11");
    EXPECT_EQ(WelcomeUI::progressText(at(Step::takeOver, {}, {}, false, Step::takeOver)), "");
}

// The id, title and subtitle must come through from the activity unchanged. The symbol and the
// blue are set on no field here, so pillContent has to supply them itself.
TEST(WelcomeUI, PillCarriesTheActivitysTextsOnABlueAmbient)
{
    Activity a;
    a.id = "welcome";
    a.title = "Hi, I’m vesk";
    a.subtitle = "Click to get started";
    const PillContent c = WelcomeUI::pillContent(a);
    EXPECT_EQ(c.id, "welcome");
    EXPECT_EQ(c.lead, PillContent::Lead::symbol("sparkles", Tint::neutral));
    EXPECT_EQ(c.title, a.title);
    EXPECT_EQ(c.subtitle, a.subtitle);
    EXPECT_EQ(c.ambient, QColor(10, 132, 255));
    EXPECT_FALSE(c.trailing);
}

// Draws the widget and its children into an image of its own size, so widget coordinates can be
// used directly as pixel coordinates. DrawChildren without DrawWindowBackground leaves out the
// widget's background, so whatever the card does not paint keeps the black fill, which greenPixels
// does not count.
QImage render(QWidget& w)
{
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Counts the clearly green pixels in a box, which must lie within the image. QRect's right() and
// bottom() are the last column and row inside the rectangle, hence `<=`: a 50 × 20 box visits
// exactly 1000 pixels.
int greenPixels(const QImage& image, const QRect& box)
{
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A neutral grey can never pass, since its red equals its green and cannot be above
            // 150 and below 120 at once. The ambient blue (10, 132, 255) fails on its green. The
            // comparison adds 0 or 1.
            n += c.green() > 150 && c.red() < 120;
        }
    return n;
}

// The tour's card opened at a step and shown at its 480 × 372.
struct OpenCard {
    // The comma expression opens the tour before the reference is bound. Members are initialised
    // in the order they are declared, so `rig` has to stay first: `input` dereferences
    // rig.welcome(), and `detail` is built from `input`. The caller's rig must outlive the card,
    // which keeps only a reference to it.
    OpenCard(TourRig& r, Step step) : rig((r.beginOpen(step), r))
    {
        detail.resize(480, 372);
        detail.show();
    }
    TourRig& rig;
    ActivityViewInput input{*rig.welcome(), QSizeF(185, 32)};
    // The null pointer means this card works without a permission center.
    WelcomeUI::Detail detail{input, rig.tour, nullptr};
};

// Follows the link between tour and card in both directions: keys and clicks change the tour's
// values, and changed values show up in the card. The tour's values are read straight after the
// input, while the card's texts and pixels are read only after processEvents, so that updates
// waiting in the event loop can run first.
TEST(WelcomeUI, TheCardFollowsTheTourAndItsControlsDriveIt)
{
    TourRig rig;
    OpenCard card(rig, Step::hello);
    WelcomeUI::Detail& detail = card.detail;
    EXPECT_EQ(detail.progress(), "1 of 11");
    EXPECT_EQ(detail.secondaryText(), "Skip");
    EXPECT_EQ(detail.primaryText(), "Next");

    QTest::keyClick(&detail, Qt::Key_Return);
    EXPECT_EQ(rig.tour.step.value(), Step::click) << "Return presses the coloured button";
    QCoreApplication::processEvents();
    EXPECT_EQ(detail.primaryText(), "Next") << "moving past a practice step never reads like ending the tour";
    // x = 240 is the middle of the 480 wide card. The same point is clicked again on the swipe
    // step below, so only the step makes the difference.
    QTest::mouseClick(&detail, Qt::LeftButton, {}, QPoint(240, 150));
    EXPECT_TRUE(rig.tour.practiced.value()) << "a click on the column practises the click step";
    QCoreApplication::processEvents();
    EXPECT_EQ(detail.primaryText(), "Next");
    // The practised click moves the tour on after a delay. The manual scheduler jumps over exactly
    // that delay, so the test does not wait in real time.
    rig.scheduler->advance(Onboarding::practiceAdvanceDelay);
    EXPECT_EQ(rig.tour.step.value(), Step::swipe);
    QTest::mouseClick(&detail, Qt::LeftButton, {}, QPoint(240, 150));
    EXPECT_FALSE(rig.tour.practiced.value()) << "a click elsewhere practises nothing";

    rig.tour.step.set(Step::takeOver);
    QCoreApplication::processEvents();
    // Read only after the step has changed and events have run, so it belongs to the take-over
    // layout. toAlignedRect rounds outwards, which keeps the whole switch within the counted box.
    const QRect switchBox = detail.switchRect(Onboarding::TakeOver::notifications).toAlignedRect();
    EXPECT_GT(greenPixels(render(detail), switchBox), 50) << "the switch is green while chosen";
    QTest::mouseClick(&detail, Qt::LeftButton, {}, switchBox.center());
    // The click has to take the choice out of the tour's set. The pixel count below then checks
    // that the drawing follows.
    EXPECT_EQ(rig.tour.takeOver.value().count(Onboarding::TakeOver::notifications), 0u);
    QCoreApplication::processEvents();
    EXPECT_EQ(greenPixels(render(detail), switchBox), 0) << "and grey once turned off";
}

// A mouse cannot swipe: the wheel or a drag on a swipe step says what a mouse can do instead and
// turns "Next" blue, without counting as the practice.
TEST(WelcomeUI, TheSwipeStepsAnswerTheMouse)
{
    TourRig rig;
    OpenCard card(rig, Step::swipe);
    WelcomeUI::Detail& detail = card.detail;
    // Trace lines are counted from this mark on, so lines written by earlier tests do not count.
    const quint64 start = traceMark();
    const QPointF column(240, 150);
    // This is the shape of a plain mouse wheel: no pixel delta, no scroll phase and an angle of
    // -120, one notch down. sendEvent delivers it before returning, so the accepted flag can be
    // read from the local event right after.
    QWheelEvent wheel(column, detail.mapToGlobal(column), {}, QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&detail, &wheel);
    EXPECT_TRUE(wheel.isAccepted());
    QCoreApplication::processEvents();
    EXPECT_EQ(traceLinesSince(start, "onboarding: mouse"), QStringList{"onboarding: mouse at swipe (the swipe needs a touchpad)"});
    EXPECT_FALSE(rig.tour.practiced.value());
    EXPECT_EQ(detail.primaryText(), "Next");
    // The button's visibility stands for the look here: it is visible when "Next" is blue and
    // hidden when it is plain. The text alone could not tell, since it reads "Next" in both looks.
    EXPECT_TRUE(detail.findChild<GlassButton*>()->isVisible()) << "the blue advance button";

    // Return moves on although the swipe was never practised, so a user with only a mouse is not
    // stuck on this step.
    QTest::keyClick(&detail, Qt::Key_Return);
    EXPECT_EQ(rig.tour.step.value(), Step::swipeUp);
    QCoreApplication::processEvents();
    EXPECT_FALSE(detail.findChild<GlassButton*>()->isVisible()) << "a new step starts plain";
    // A drag does the same; a press that hardly moves is a click and does nothing here.
    QTest::mousePress(&detail, Qt::LeftButton, {}, QPoint(240, 200));
    // The pointer moves 3 to the right and 2 up, too little for a drag. The trace below must still
    // hold just the one line from the wheel. The second gesture travels 50 up and does count.
    QTest::mouseMove(&detail, QPoint(243, 198));
    QTest::mouseRelease(&detail, Qt::LeftButton, {}, QPoint(243, 198));
    QCoreApplication::processEvents();
    EXPECT_EQ(traceLinesSince(start, "onboarding: mouse").size(), 1);
    QTest::mousePress(&detail, Qt::LeftButton, {}, QPoint(240, 200));
    QTest::mouseMove(&detail, QPoint(240, 150));
    QTest::mouseRelease(&detail, Qt::LeftButton, {}, QPoint(240, 150));
    QCoreApplication::processEvents();
    // value(1) gives an empty string when there is no second line, so a missing trace fails the
    // comparison instead of reading past the end of the list.
    EXPECT_EQ(traceLinesSince(start, "onboarding: mouse").value(1), "onboarding: mouse at swipeUp (the swipe needs a touchpad)");
    EXPECT_EQ(rig.tour.step.value(), Step::swipeUp) << "nothing moves on by itself";
    EXPECT_EQ(WelcomeUI::mouseHint(Step::swipeUp), "A mouse can’t swipe. To close me, press Esc or click outside me.");
    EXPECT_EQ(WelcomeUI::tryHint(Step::swipeUp), "Try it on a touchpad");
    EXPECT_EQ(WelcomeUI::tryHint(Step::click), "Try it now");
}

// Every step's title lies whole inside the card at the fonts this desktop has (DejaVu Sans is
// wider than the design font): a long one wraps or gets smaller, never runs past the sides.
TEST(WelcomeUI, EveryTitleAndTakeOverRowFitsTheCard)
{
    // Walks one card through all the steps and checks the geometry it reports, not its pixels. The
    // long refusal is set before the card is built and matters only for the take-over rows at the
    // end.
    TourRig rig;
    // A refusal longer than two lines of its row.
    rig.tour.setNoOtherBanners("No other banners to hide: vesk is this desktop’s notification server, and every "
                               "application's notifications come to it and to nothing else.");
    OpenCard card(rig, Step::hello);
    WelcomeUI::Detail& detail = card.detail;
    // The box runs from x = 28 to 452 and from y = 12 to 318: the height is 372 - 12 - 22 - 32 =
    // 306, which leaves 54 free at the bottom.
    const QRect inside(28, 12, 480 - 56, 372 - 12 - 22 - 32); // a tall content may rise into the top band
    for (int i = 0; i < Onboarding::stepCount; ++i) {
        // The cast relies on the steps being numbered from 0 to stepCount - 1 without gaps.
        const Step step = Step(i);
        SCOPED_TRACE(Onboarding::toString(step).toStdString());
        rig.tour.step.set(step);
        QCoreApplication::processEvents();
        // The image is thrown away. The call makes the card paint itself at the current step
        // before its title rectangle and font are read.
        render(detail);
        const QRectF title = detail.titleRect();
        // An empty rectangle would say nothing about the fit, so the test stops here rather than
        // checking it.
        ASSERT_FALSE(title.isEmpty());
        // Rounding outwards makes the check strict: a title that starts at x = 27.5 becomes 27 and
        // fails against the limit of 28.
        EXPECT_TRUE(inside.contains(title.toAlignedRect())) << title.x() << "," << title.y() << " " << title.width() << "×"
                                                           << title.height();
        // A title may shrink to fit, but not below 15 points.
        EXPECT_GE(detail.titleFont().pointSizeF(), 15);
    }
    rig.tour.step.set(Step::takeOver);
    QCoreApplication::processEvents();
    render(detail);
    const auto& cut = detail.cutDescriptions();
    // Must hold before cut[0] is read. The count of one also shows that the other rows'
    // descriptions fit uncut.
    ASSERT_EQ(cut.size(), 1u) << "the long reason ends in … and keeps its whole text";
    EXPECT_TRUE(cut[0].second.endsWith("to nothing else."));
    EXPECT_TRUE(inside.contains(cut[0].first.toAlignedRect()));
    // The long reason must not push any switch out of the card, its own row's or another's.
    for (const auto choice : Onboarding::allTakeOvers())
        EXPECT_TRUE(inside.contains(detail.switchRect(choice).toAlignedRect()));
}

// The tour's card opened on its take-over step.
struct TakeOverCard {
    // Opens the tour at hello and moves it to take-over only once the card is shown, whereas
    // OpenCard begins at the step it is given. The events run here, so a test can ask for switch
    // rectangles right after construction. The member order matters as it does in OpenCard.
    explicit TakeOverCard(TourRig& r) : rig((r.beginOpen(Step::hello), r))
    {
        detail.resize(480, 372);
        detail.show();
        rig.tour.step.set(Step::takeOver);
        QCoreApplication::processEvents();
    }
    TourRig& rig;
    ActivityViewInput input{*rig.welcome(), QSizeF(185, 32)};
    WelcomeUI::Detail detail{input, rig.tour, nullptr};
};

// The reason is set before the card exists. The row is then checked in both places, as a drawing
// without green and as a choice missing from the tour's set, before and after a click on it.
TEST(WelcomeUI, AScreenshotTakeOverThisDesktopCannotMakeIsShownDisabledWithTheReason)
{
    TourRig rig;
    rig.tour.setNoScreenshotPreview("This desktop shows no such preview.");
    TakeOverCard card(rig);
    WelcomeUI::Detail& detail = card.detail;
    const QRect shots = detail.switchRect(Onboarding::TakeOver::screenshots).toAlignedRect();
    EXPECT_EQ(greenPixels(render(detail), shots), 0) << "off";
    QTest::mouseClick(&detail, Qt::LeftButton, {}, shots.center());
    EXPECT_EQ(rig.tour.takeOver.value().count(Onboarding::TakeOver::screenshots), 0u) << "a click does nothing";
    QCoreApplication::processEvents();
    EXPECT_EQ(greenPixels(render(detail), shots), 0);
    // This is the control: a row that is on does give green pixels in the same drawing, so the
    // zeros above do not come from a card that failed to paint.
    const QRect volume = detail.switchRect(Onboarding::TakeOver::volume).toAlignedRect();
    EXPECT_GT(greenPixels(render(detail), volume), 50) << "the other rows still work";
}

// Where vesk is the only one drawing banners, the notifications row holds by itself: shown on,
// and a click changes nothing.
TEST(WelcomeUI, ANotificationsTakeOverThatHoldsByItselfIsShownOnAndDisabled)
{
    TourRig rig;
    rig.tour.setNoOtherBanners("No other banners to hide: vesk is this desktop’s notification server.");
    TakeOverCard card(rig);
    WelcomeUI::Detail& detail = card.detail;
    // Dimmed as a disabled row, the track is still green rather than grey.
    const auto dimGreen = [](const QImage& image, const QRect& box) {
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.green() > c.red() + 30 && c.green() > c.blue() + 30;
            }
        return n;
    };
    const QRect banners = detail.switchRect(Onboarding::TakeOver::notifications).toAlignedRect();
    const QRect shots = detail.switchRect(Onboarding::TakeOver::screenshots).toAlignedRect();
    // Nothing is chosen any more, so green on the notifications row cannot come from the set. The
    // screenshots row shows what an ordinary row looks like in the same state.
    rig.tour.takeOver.set({});
    QCoreApplication::processEvents();
    EXPECT_GT(dimGreen(render(detail), banners), 50) << "on, whatever is chosen";
    EXPECT_EQ(dimGreen(render(detail), shots), 0) << "an offered row left off is grey";
    QTest::mouseClick(&detail, Qt::LeftButton, {}, banners.center());
    // The row is drawn on, yet the set stays without it: what is shown and what is chosen differ
    // here on purpose.
    EXPECT_EQ(rig.tour.takeOver.value().count(Onboarding::TakeOver::notifications), 0u) << "a click does nothing";
    QCoreApplication::processEvents();
    EXPECT_GT(dimGreen(render(detail), banners), 50);
}

// While Screen Recording is guided a "Relaunch" sits right of the primary button and asks the
// permission center for a new copy of the application.
TEST(WelcomeUI, RelaunchShowsWhileScreenRecordingIsGuidedAndAsksForANewCopy)
{
    // The center shares the rig's manual scheduler and is declared before the card, so the card,
    // which holds a pointer to it, is destroyed first. The hook only counts its calls, so no real
    // relaunch happens.
    TourRig rig;
    SimPermissions permissions;
    SimPrivacySettings privacy;
    int relaunches = 0;
    PermissionCenter::Hooks hooks;
    hooks.relaunch = [&] { ++relaunches; };
    PermissionCenter center(permissions, privacy, nullptr, rig.scheduler, hooks);
    rig.beginOpen(Step::screenRecording);
    WelcomeUI::Detail detail(ActivityViewInput{*rig.welcome(), QSizeF(185, 32)}, rig.tour, &center);
    detail.resize(480, 372);
    detail.show();
    // isHidden asks about the button's own state, while isVisible below also needs the card around
    // it to be shown.
    EXPECT_TRUE(detail.relaunchButton()->isHidden()) << "not before the guidance";

    center.request(K::screenRecording);
    QCoreApplication::processEvents();
    EXPECT_EQ(detail.primaryText(), "Open System Settings");
    ASSERT_TRUE(detail.relaunchButton()->isVisible());
    EXPECT_EQ(detail.relaunchButton()->text(), "Relaunch");
    // The button must end within the right margin of 28, that is at 452 or less on this 480 wide
    // card.
    EXPECT_LE(detail.relaunchButton()->geometry().right(), detail.width() - 28);
    QTest::mouseClick(detail.relaunchButton(), Qt::LeftButton);
    EXPECT_EQ(relaunches, 1);

    // The guidance ends here without a grant, and that alone has to take the button away.
    center.stopGuiding();
    QCoreApplication::processEvents();
    EXPECT_TRUE(detail.relaunchButton()->isHidden());
}

// Counts nearly black pixels over the whole image. A caller needs a lighter background: on the
// black fill that render() uses, every unpainted pixel would count.
int darkPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 20;
    return n;
}

// The card with its demo on the manual scheduler and its springs on an engine stepped by hand.
struct MovingCard {
    // There are two clocks. The springs follow `now`, which only frames() moves, while the tour
    // and the demo follow the rig's scheduler. The lambdas capture `this`, so the card must stay
    // where it was built. The declaration order makes `detail` go first on destruction, before the
    // center, the engine and the rig it works with.
    TourRig rig;
    double now = 0;
    AnimationEngine engine{[this] { return now; }};
    bool reduce = false;
    SimPermissions permissions;
    SimPrivacySettings privacy;
    std::unique_ptr<PermissionCenter> center; // with `withPermissions` only
    std::unique_ptr<WelcomeUI::Detail> detail;

    explicit MovingCard(Step step, bool withPermissions = false)
    {
        if (withPermissions)
            center = std::make_unique<PermissionCenter>(permissions, privacy, nullptr, rig.scheduler,
                                                        PermissionCenter::Hooks{});
        // Has to come before rig.welcome() is dereferenced below.
        rig.beginOpen(step);
        WelcomeUI::Motion motion;
        motion.scheduler = rig.scheduler.get();
        motion.seconds = [this] { return rig.scheduler->now(); };
        motion.engine = &engine;
        // Asked through a function rather than copied, so a test can change `reduce` after the
        // card has been built.
        motion.reduceMotion = [this] { return reduce; };
        detail = std::make_unique<WelcomeUI::Detail>(ActivityViewInput{*rig.welcome(), QSizeF(185, 32)}, rig.tour,
                                                      center.get(), motion);
        // The card is left hidden, so each test decides when it first shows.
        detail->resize(480, 372);
    }
    // Moves the springs on in steps of a sixtieth of a second; 0.1 comes to about six. The time
    // grows before each tick, so the engine sees it pass. The rig's scheduler stands still, so no
    // delayed step of the tour can fire meanwhile.
    void frames(double seconds)
    {
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            now += 1.0 / 60;
            engine.tick();
        }
    }
};

TEST(WelcomeUI, TheDemoPlaysOnlyWhileTheCardShows)
{
    MovingCard card(Step::click);
    ASSERT_NE(card.detail->demo(), nullptr);
    EXPECT_EQ(card.detail->demo()->kind(), GestureDemo::Kind::of(GestureDemo::Kind::Case::click));
    EXPECT_FALSE(card.detail->demo()->isPlaying()) << "not shown yet";
    card.detail->show();
    EXPECT_TRUE(card.detail->demo()->isPlaying());
    card.detail->hide();
    EXPECT_FALSE(card.detail->demo()->isPlaying());
    // Covers the whole scheduler, which the tour shares with the demo, so neither may leave a job
    // behind.
    EXPECT_EQ(card.rig.scheduler->pendingCount(), 0u) << "nothing runs while hidden";

    // The still phase of `click` is the open notch: a large black area on a grey backdrop, which
    // the card's own drawing never paints.
    card.reduce = true;
    card.detail->show();
    EXPECT_FALSE(card.detail->demo()->isPlaying());
    QImage image(card.detail->size(), QImage::Format_ARGB32_Premultiplied);
    // render() fills with black, which darkPixels would count, so this drawing gets a mid grey
    // instead. The area asked for, 150 × 60 = 9000 pixels, is about a twentieth of the card.
    image.fill(QColor(128, 128, 128));
    card.detail->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_GT(darkPixels(image), 150 * 60);

    MovingCard permission(Step::accessibility);
    EXPECT_EQ(permission.detail->demo(), nullptr) << "permission steps show their tile instead";
}

TEST(WelcomeUI, StepsSlideInAndTheHintsMoveOnTheSharedSpring)
{
    MovingCard card(Step::click);
    card.detail->show();
    // 1 means settled: the step the card opens on does not slide in.
    EXPECT_EQ(card.detail->stepChange(), 1);
    EXPECT_LT(card.detail->hintOpacity(), 1.0) << "\"Try it now\" pulses";
    card.frames(1.1);
    const double pulsed = card.detail->hintOpacity();
    EXPECT_GE(pulsed, 0.45);
    EXPECT_LE(pulsed, 1.0);

    card.rig.tour.didPerform(Onboarding::Gesture::click);
    QCoreApplication::processEvents();
    // The progress is read before any tick, so it must still be at its start. This tells an
    // animation from a jump to the end.
    EXPECT_EQ(card.detail->niceProgress(), 0) << "\"Nice!\" comes in with the spring";
    card.frames(0.1);
    EXPECT_GT(card.detail->niceProgress(), 0.2);
    card.frames(1.0);
    EXPECT_EQ(card.detail->niceProgress(), 1);

    // Called by hand because the automatic move waits on the rig's scheduler, which frames() does
    // not advance.
    card.rig.tour.advance();
    QCoreApplication::processEvents();
    EXPECT_EQ(card.detail->stepChange(), 0);
    EXPECT_EQ(card.detail->demo()->kind(), GestureDemo::Kind::of(GestureDemo::Kind::Case::swipeSideways));
    card.frames(0.1);
    EXPECT_GT(card.detail->stepChange(), 0.2);
    EXPECT_LT(card.detail->stepChange(), 1);
    // The comparison is exact, so a spring has to end on its target and not merely near it.
    card.frames(1.0);
    EXPECT_EQ(card.detail->stepChange(), 1);
}

// Starting a guidance and its grant arriving move the layout instead of jumping: the content
// re-centres, the card text crossfades with the guided panel and the footer's buttons slide.
TEST(WelcomeUI, GuidingAndGrantsMoveTheLayoutOnTheSpring)
{
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "less motion" : "full motion");
        // Time enough for either mode to finish: the reduced duration plus two frames, or 1.5
        // seconds for the full spring.
        const double settle = reduce ? VeskMotion::reduced.duration + 1.0 / 30 : 1.5;
        // A new card for each pass, because the grant near the end would otherwise still hold in
        // the second one.
        MovingCard card(Step::screenRecording, true);
        card.reduce = reduce;
        card.detail->show();
        auto* primary = card.detail->findChild<GlassButton*>();
        ASSERT_NE(primary, nullptr);
        const double plainHeight = card.detail->shownContentHeight();
        const int primaryX = primary->x();
        EXPECT_EQ(card.detail->guidedProgress(), 0);

        card.center->request(K::screenRecording);
        QCoreApplication::processEvents();
        ASSERT_EQ(card.center->guiding.value(), K::screenRecording);
        // The new layout is known by now, but no tick has passed, so the button has to stand
        // exactly where it was.
        EXPECT_EQ(card.detail->footerChange(), 0);
        EXPECT_EQ(primary->x(), primaryX) << "the button starts where it stood";
        // The sample must fall inside the movement, and the two modes take different times, hence
        // two values.
        card.frames(reduce ? 0.05 : 0.1);
        const double midHeight = card.detail->shownContentHeight();
        const int midX = primary->x();
        EXPECT_GT(card.detail->guidedProgress(), 0.1);
        EXPECT_LT(card.detail->guidedProgress(), 1);
        card.frames(settle);
        EXPECT_EQ(card.detail->guidedProgress(), 1);
        EXPECT_EQ(card.detail->footerChange(), 1);
        const double guidedHeight = card.detail->shownContentHeight();
        // The midway height can lie strictly between the two only if they differ. The distances
        // below are absolute, so it does not matter whether the guided content is taller or
        // shorter.
        ASSERT_NE(guidedHeight, plainHeight);
        EXPECT_GT(std::abs(midHeight - plainHeight), 0);
        EXPECT_LT(std::abs(midHeight - plainHeight), std::abs(guidedHeight - plainHeight));
        ASSERT_LT(primary->x(), primaryX) << "\"Relaunch\" pushes the button left";
        EXPECT_LT(midX, primaryX);
        EXPECT_GT(midX, primary->x());

        // The grant ends the guidance: back to the card text, with the badge coming in.
        card.permissions.screenCapture = true;
        // The line above changes only the simulated system. The center learns of the grant when it
        // looks again.
        card.center->refresh();
        QCoreApplication::processEvents();
        ASSERT_EQ(card.center->guiding.value(), std::nullopt);
        // The footer's progress starts over for the way back, since "Relaunch" leaves and the
        // buttons slide once more.
        EXPECT_EQ(card.detail->footerChange(), 0);
        EXPECT_EQ(card.detail->badgeProgress(), 0);
        card.frames(reduce ? 0.05 : 0.1);
        EXPECT_GT(card.detail->guidedProgress(), 0);
        EXPECT_GT(card.detail->badgeProgress(), 0);
        card.frames(settle);
        EXPECT_EQ(card.detail->guidedProgress(), 0);
        EXPECT_EQ(card.detail->badgeProgress(), 1);
        // The height is exactly the first one although the badge now shows, so the badge takes no
        // room in the layout.
        EXPECT_EQ(card.detail->shownContentHeight(), plainHeight);
        // The badge's corner sits 8 pt right and 8 pt below the tile's.
        const QImage drawn = render(*card.detail);
        const QRectF tile = card.detail->tileRect();
        ASSERT_FALSE(tile.isEmpty());
        const QPoint corner(qRound(tile.right()), qRound(tile.bottom()));
        // Both corners belong to the box: from -14 to +8 it is 23 × 23 = 529 pixels, of which over
        // 100 must be green. The second box, 7 × 7 from +10 to +16, must have none. The pixel at
        // +9 is left out, so a soft edge cannot decide the result.
        EXPECT_GT(greenPixels(drawn, QRect(corner - QPoint(14, 14), corner + QPoint(8, 8))), 100);
        EXPECT_EQ(greenPixels(drawn, QRect(corner + QPoint(10, 10), corner + QPoint(16, 16))), 0);
    }
}

} // namespace

} // namespace vesk::test::welcome_ui_test
