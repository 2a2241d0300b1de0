// The home panel: the header's tabs and hidden sections, the clipboard tab's heights, and a clip
// card put back on the clipboard by a click.
#include "support/TestSupport.h"
#include "tests/home/ClipboardTestSupport.h"
#include "vesk/home/views/ClipCard.h"
#include "vesk/home/views/ClipboardTab.h"
#include "vesk/home/views/Home.h"
#include "vesk/home/views/HomeEmpty.h"
#include "vesk/home/views/HomeHeader.h"
#include "vesk/home/views/HomeViews.h"
#include "vesk/home/views/SearchField.h"
#include "vesk/home/views/ActivityTab.h"
#include "vesk/home/views/TabTransition.h"
#include "vesk/home/views/TimerTab.h"
#include "vesk/system/views/TimerUI.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test::home_panel_test {

using HomeUI::ClipboardTab;
using HomeUI::Home;
using Item = ClipboardStore::Item;

namespace {

// Events are run three times because one pass can post work that the next has to deliver. The
// tests call this after changing the model or a Published value, and check the panel afterwards.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A fresh id per call keeps several images in one list apart as separate entries, even though
// their bytes and time are the same.
Item image() { return Item{QUuid::createUuid(), Item::Image{pngBytes(100, 50)}, ClipboardRig::noon(), std::nullopt, false}; }
Item text(const QString& copied) { return Item{QUuid::createUuid(), Item::Text(copied), ClipboardRig::noon(), std::nullopt, false}; }

// Holds everything the panel points at. Home gets raw pointers to these members and callbacks that
// capture the rig, so the rig must stay where it is and outlive the panel; the tests declare it
// first for that reason.
struct PanelRig {
    ClipboardRig clip;
    HomeModel model;
    Published<QList<Activity>> notifications{QList<Activity>{}};
    Published<QList<Activity>> earlier{QList<Activity>{}};
    Published<std::optional<Activity>> timer{std::nullopt};
    // Null unless a test needs slides it can step through. It is read in make(), so it has to be
    // set before that call.
    AnimationEngine* engine = nullptr;
    QString hidden;
    int settingsOpened = 0;

    // Builds the panel for the tab the model holds at this moment, so a test sets the tab first.
    // The music input is left unset, which is why panels from this rig have no music button.
    std::unique_ptr<Home> make()
    {
        Home::Inputs in;
        in.model = &model;
        in.clipboard = clip.store.get();
        in.notifications = &notifications;
        in.earlier = &earlier;
        in.timer = &timer;
        in.engine = engine;
        in.actions.openSettings = [this] { ++settingsOpened; };
        in.scheduler = &clip.scheduler;
        // The panel's clock starts at the same noon that stamps the test items and moves only with
        // the manual scheduler.
        in.now = clip.scheduler.clockFrom(ClipboardRig::noon());
        in.hiddenSections = [this] { return hidden; };
        auto home = std::make_unique<Home>(in, SurfaceViewInput{IslandSurface::home(model.tab().value()), QSizeF(200, 32)});
        home->resize(428 - 48, 320);
        home->show();
        settle();
        return home;
    }
};

} // namespace

// The height comes from the store alone, without a widget. A second image adds 113 to the first
// one's 181, giving 294; at that step four would need 181 + 3 * 113 = 520, so the expected 394
// shows the cap at work.
TEST(HomePanel, ClipboardTabHeights)
{
    struct Case {
        const char* name;
        QList<Item> items;
        QString query;
        double height;
    };
    // An empty store and a search without matches are separate cases with separate heights: "zzz"
    // leaves nothing of the one "hello" entry, yet the tab is 132 high instead of 96.
    const QList<Case> cases{
        {"empty", {}, {}, 96},
        {"no matches", {text(QStringLiteral("hello"))}, QStringLiteral("zzz"), 132},
        {"one image", {image()}, {}, 181},
        {"two images", {image(), image()}, {}, 294},
        {"four images reach the list's cap", {image(), image(), image(), image()}, {}, 394},
    };
    for (const auto& c : cases) {
        ClipboardRig rig;
        rig.store->items.set(c.items);
        rig.store->query.set(c.query);
        EXPECT_EQ(ClipboardTab::height(*rig.store, false), c.height) << c.name;
    }
    // Asking for the earlier list while it is empty measures the current list.
    ClipboardRig rig;
    rig.store->items.set({image()});
    EXPECT_EQ(ClipboardTab::height(*rig.store, true), 181);
    // One image in the current list and two in the earlier one make the two heights differ, so 294
    // can only come from the earlier list.
    rig.store->earlier.set({image(), image()});
    EXPECT_EQ(ClipboardTab::height(*rig.store, true), 294);
}

TEST(HomePanel, CardMeasures)
{
    // Outer whitespace goes and an inner run of line breaks becomes one space, so a preview reads
    // as a single line.
    EXPECT_EQ(HomeUI::ClipCard::previewText(QStringLiteral("  one\n\ntwo\n ")), QStringLiteral("one two"));
    // The text is 1002 characters long and the preview stops at 400, which bounds the work for a
    // very large clip.
    EXPECT_EQ(HomeUI::ClipCard::previewText(QString(1000, QLatin1Char('a')).append(QStringLiteral("\nb"))).size(), 400);
    QString lines;
    for (int i = 0; i < 1000; ++i)
        lines += QStringLiteral("line %1\n").arg(i);
    // The count stops at 3 however long the text is, and text made of nothing but whitespace still
    // counts as one line.
    EXPECT_EQ(HomeUI::ClipCard::lineCount(text(lines)), 3);
    EXPECT_EQ(HomeUI::ClipCard::lineCount(text(QStringLiteral(" \n \n"))), 1);
    // Whitespace around an address does not matter for the link symbol, but the scheme does: the
    // https address counts as a link and the ftp one as plain text.
    EXPECT_EQ(HomeUI::ClipCard::kindSymbol(text(QStringLiteral("\n https://example.org/a \n"))), "link");
    EXPECT_EQ(HomeUI::ClipCard::kindSymbol(text(QStringLiteral("ftp://example.org"))), "text.alignleft");
    EXPECT_EQ(HomeUI::ClipCard::kindSymbol(image()), "photo");
    EXPECT_EQ(HomeUI::ClipCard::kindSymbol(Item{QUuid::createUuid(), Item::Files{{QUrl::fromLocalFile("/tmp/a")}}, {}, {}, false}),
              "doc");
}

TEST(HomePanel, HiddenSectionsSplitAtCommasUntrimmed)
{
    // Leading tabs come before trailing ones, which gives the order music, timer, activity,
    // clipboard that the expected strings rely on.
    const QList<HomeUI::TabEntry> all = Home::leadingTabs() + Home::trailingTabs({});
    const auto tabs = [&](const QString& hidden) {
        QStringList names;
        for (const auto& e : HomeUI::visibleTabs(all, hidden))
            names << toString(e.tab);
        return names.join(QLatin1Char(' '));
    };
    EXPECT_EQ(tabs({}), "music timer activity clipboard");
    EXPECT_EQ(tabs("timer,clipboard"), "music activity");
    // The empty piece between the two commas matches no tab and hides nothing.
    EXPECT_EQ(tabs("music,,timer"), "activity clipboard");
    // The second piece is " timer" with its leading space. Pieces are compared as they are, so it
    // matches no tab and the timer stays.
    EXPECT_EQ(tabs("music, timer"), "timer activity clipboard");
    EXPECT_EQ(tabs("music,timer,activity,clipboard"), "");

    Activity unseen;
    unseen.seen = false;
    Activity seen;
    seen.seen = true;
    // One unseen activity is enough for the badge, even when a seen one comes first in the list.
    // With seen ones alone the plain bell returns.
    EXPECT_EQ(Home::trailingTabs({seen, unseen}).first().symbol, "bell.badge");
    EXPECT_EQ(Home::trailingTabs({seen, unseen}).first().title, "Activity, unread");
    EXPECT_EQ(Home::trailingTabs({seen}).first().symbol, "bell");
}

TEST(HomePanel, FrameShowsTheTabsWithViewsLessTheHiddenOnes)
{
    PanelRig rig;
    rig.model.tab().set(HomeTab::clipboard);
    {
        // The block destroys the first panel before the hidden sections change, and a second panel
        // is then built from the same rig.
        auto home = rig.make();
        // The tabs with views get buttons (this rig has no music); the current one is marked.
        ASSERT_EQ(home->shownLeading().size(), 1);
        EXPECT_EQ(home->shownLeading().first().tab, HomeTab::timer);
        ASSERT_EQ(home->shownTrailing().size(), 2);
        EXPECT_EQ(home->shownTrailing()[0].tab, HomeTab::activity);
        EXPECT_EQ(home->shownTrailing()[1].tab, HomeTab::clipboard);
        ASSERT_TRUE(home->tabButton(HomeTab::clipboard));
        EXPECT_EQ(home->tabButton(HomeTab::clipboard)->accessibleName(), "Clipboard");
        const QImage image = renderOnBlack(*home);
        // The button's geometry is in its parent's coordinates and is used here directly as a
        // position in the panel's picture. The sample is taken 9 points right of the centre.
        const QPoint mark = home->tabButton(HomeTab::clipboard)->geometry().center();
        const QColor marked = image.pixelColor(mark + QPoint(9, 0));
        // The colour is checked by how far blue and red stand above green, not by exact values,
        // because the mark is blended with what lies beneath it.
        EXPECT_GT(marked.blue(), marked.green() + 20); // the purple selection mark
        EXPECT_GT(marked.red(), marked.green() + 10);
        ASSERT_TRUE(home->clipboardTab());
        EXPECT_TRUE(home->clipboardTab()->empty()); // "Things you copy appear here"
        QTest::mouseClick(home->settingsButton(), Qt::LeftButton);
        EXPECT_EQ(rig.settingsOpened, 1);
    }
    rig.hidden = QStringLiteral("clipboard,activity");
    auto home = rig.make();
    EXPECT_TRUE(home->shownTrailing().isEmpty());
    EXPECT_FALSE(home->tabButton(HomeTab::clipboard));
    // With both trailing tabs hidden the group has no rectangle at all, while the settings button
    // stays visible without it.
    EXPECT_TRUE(home->trailingGroupRect().isNull());
    EXPECT_TRUE(home->settingsButton()->isVisible());
    // The tab hidden while shown stays shown below.
    EXPECT_TRUE(home->clipboardTab());
    const QImage image = renderOnBlack(*home);
    // The picture starts out black, so a pixel that is still exactly black shows that nothing was
    // painted there.
    const QColor header = image.pixelColor(home->width() - 50, 20);
    EXPECT_EQ(header, QColor(Qt::black)); // no glass group where the trailing group would be
}

// Follows one copy-back through the card, the store and the pasteboard, then through the time the
// "copied" mark lasts on the manual scheduler.
TEST(HomePanel, AClickOnACardPutsTheEntryBackAndSaysCopiedFor1point6Seconds)
{
    PanelRig rig;
    rig.clip.record(QStringLiteral("hello vesk"));
    rig.clip.record(QStringLiteral("second"));
    ASSERT_EQ(rig.clip.items().size(), 2);
    rig.model.tab().set(HomeTab::clipboard);
    auto home = rig.make();
    ClipboardTab* tab = home->clipboardTab();
    ASSERT_TRUE(tab);
    ASSERT_TRUE(tab->header());
    EXPECT_EQ(tab->header()->title(), "CLIPBOARD");
    auto cards = tab->cards();
    ASSERT_EQ(cards.size(), 2);
    HomeUI::ClipCard* card = nullptr;
    // The card is looked up by its text so that the test does not depend on the order in which the
    // cards are listed.
    for (auto* c : cards)
        if (textOf(c->item()) == "hello vesk")
            card = c;
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->copied());

    // The card draws its glass tile and its text.
    const QImage image = renderOnBlack(*home);
    const QRect onCard(card->mapTo(home.get(), QPoint(4, card->height() / 2)), QSize(1, 1));
    EXPECT_GT(qGray(image.pixel(onCard.topLeft())), 0);

    // The id is kept because the tab may build its cards anew after the click. From here on the
    // card is looked up by id and the old pointer is left alone.
    const QUuid id = card->item().id;
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 3, 12));
    EXPECT_EQ(rig.clip.store->justCopied.value(), std::optional<QUuid>(id));
    // The copy-back is on the clipboard and is not recorded again.
    EXPECT_EQ(rig.clip.pasteboard.text(), std::optional<QString>(QStringLiteral("hello vesk")));
    // One second on the scheduler gives the store time to react to the changed pasteboard. The
    // count staying at 2 shows that the copy-back did not become a third entry.
    rig.clip.scheduler.advance(1.0);
    EXPECT_EQ(rig.clip.items().size(), 2);
    EXPECT_EQ(rig.clip.copies, 2);
    settle();
    HomeUI::ClipCard* copied = nullptr;
    for (auto* c : tab->cards())
        if (c->item().id == id)
            copied = c;
    ASSERT_TRUE(copied);
    EXPECT_TRUE(copied->copied());
    // Together with the second above this makes 1.6 s, the moment the mark has to be gone.
    rig.clip.scheduler.advance(0.6);
    settle();
    for (auto* c : tab->cards())
        EXPECT_FALSE(c->copied());
}

TEST(HomePanel, SearchNarrowsTheCardsAndLeavingTheTabResetsIt)
{
    PanelRig rig;
    rig.clip.record(QStringLiteral("alpha"));
    rig.clip.record(QStringLiteral("beta"));
    rig.model.tab().set(HomeTab::clipboard);
    auto home = rig.make();
    ClipboardTab* tab = home->clipboardTab();
    ASSERT_TRUE(tab);
    QTest::keyClicks(tab->searchField()->edit(), QStringLiteral("alp"));
    settle();
    ASSERT_EQ(tab->cards().size(), 1);
    EXPECT_EQ(textOf(tab->cards().first()->item()), "alpha");
    // These keys are added to what is already in the field, so the query becomes "alpzz" and
    // matches neither entry.
    QTest::keyClicks(tab->searchField()->edit(), QStringLiteral("zz"));
    settle();
    EXPECT_TRUE(tab->showsNoMatches());
    // Leaving the tab destroys its widget, so the tab pointer must not be used past this point.
    // The query lives in the store, where it would otherwise outlast the widget and still filter
    // on return.
    rig.model.tab().set(HomeTab::music);
    settle();
    EXPECT_FALSE(home->clipboardTab());
    EXPECT_EQ(rig.clip.store->query.value(), QString());
}

TEST(HomePanel, TheIslandRoutesTheHomeSurfaceToThePanel)
{
    PanelRig rig;
    Home::Inputs in;
    in.model = &rig.model;
    in.clipboard = rig.clip.store.get();
    in.scheduler = &rig.clip.scheduler;
    in.now = rig.clip.scheduler.clockFrom(ClipboardRig::noon());
    IslandViews views;
    views.merge(HomeViews::makeHome(in));
    // The factory hands back a general view; the cast shows which one the registered home entry
    // produced.
    auto view = makeSurfaceView(views, SurfaceViewInput{IslandSurface::home(HomeTab::clipboard), QSizeF(200, 32)}, DropActions{});
    EXPECT_TRUE(dynamic_cast<Home*>(view.get()));
}

TEST(HomePanel, TabTransitionSlidesTowardTheChange)
{
    using HomeUI::TabTransition;
    using SF = TabTransition::SlideFade;
    struct Case {
        bool forward, reduced;
        SF in, out;
    };
    // Forward enters from 28 on the right and leaves to 14 on the left, half as far; backward
    // mirrors both signs. Reduced motion has no offset.
    for (const Case& c : {Case{true, false, {28, 0, 5}, {-14, 0, 5}}, Case{false, false, {-28, 0, 5}, {14, 0, 5}},
                          Case{true, true, {0, 0, 0}, {0, 0, 0}}}) {
        const auto spec = TabTransition::spec(c.forward, c.reduced);
        EXPECT_EQ(spec.insertionFrom, c.in) << c.forward << c.reduced;
        EXPECT_EQ(spec.removalTo, c.out) << c.forward << c.reduced;
        EXPECT_EQ(spec.insertion, c.reduced ? VeskMotion::reduced : VeskMotion::tabIn);
        EXPECT_EQ(spec.removal, c.reduced ? VeskMotion::reduced : VeskMotion::tabOut);
    }
}

TEST(HomePanel, ChangingTabsSlidesTheOldTabOutAndTheNewOneIn)
{
    double t = 100;
    AnimationEngine engine([&] { return t; });
    // Steps the clock by 16 ms, ticking after each step, until the span is covered, so it can
    // overshoot: 0.06 s takes four steps and ends at 0.064 s.
    const auto run = [&](double seconds) {
        for (double end = t + seconds; t < end;) {
            t += 0.016;
            engine.tick();
        }
    };
    PanelRig rig;
    rig.engine = &engine;
    rig.model.tab().set(HomeTab::timer);
    auto home = rig.make();
    ASSERT_TRUE(home->timerTab());
    EXPECT_FALSE(home->transition().isRunning());
    // The resting place of a tab's content. The clipboard and the timer must both end up exactly
    // here after their slides.
    const QPoint place = home->timerTab()->pos();

    // Timer to clipboard, a later tab: the clipboard slides in from 28 points right after 0.07 s,
    // the timer leaves toward 14 points left.
    QTest::mouseClick(home->tabButton(HomeTab::clipboard), Qt::LeftButton);
    settle();
    EXPECT_FALSE(home->timerTab());
    ASSERT_TRUE(home->clipboardTab());
    ASSERT_TRUE(home->transition().isRunning());
    EXPECT_EQ(home->transition().enteringNow(), (HomeUI::TabTransition::SlideFade{28, 0, 5}));
    EXPECT_LT(home->clipboardTab()->x(), 0); // waits out of sight
    // Only 0.064 s have passed, less than the 0.07 s delay, so the old tab is already moving while
    // the new one still stands at 28.
    run(0.06);
    const auto leaving = home->transition().leavingNow();
    EXPECT_LT(leaving.x, 0);
    EXPECT_GT(leaving.x, -14);
    EXPECT_LT(leaving.opacity, 1);
    EXPECT_EQ(home->transition().enteringNow().x, 28);
    // Seven more steps bring the total to 0.176 s, past the delay, so the new tab has begun to
    // move in.
    run(0.1);
    EXPECT_LT(home->transition().enteringNow().x, 28);
    run(1.5);
    EXPECT_FALSE(home->transition().isRunning());
    EXPECT_EQ(home->clipboardTab()->pos(), place);

    // Back to the activity tab, an earlier one: it enters from the left.
    QTest::mouseClick(home->tabButton(HomeTab::activity), Qt::LeftButton);
    settle();
    ASSERT_TRUE(home->activityTab());
    EXPECT_EQ(home->transition().enteringNow().x, -28);
    // A change mid-slide ends the first slide at once.
    QTest::mouseClick(home->tabButton(HomeTab::timer), Qt::LeftButton);
    settle();
    // The activity tab was still entering when the timer was chosen. It is gone right away instead
    // of sliding out behind the new change.
    EXPECT_FALSE(home->activityTab());
    run(1.5);
    ASSERT_TRUE(home->timerTab());
    EXPECT_EQ(home->timerTab()->pos(), place);
}

TEST(HomePanel, ARunningTimerTakesTheTimerTabsPlace)
{
    PanelRig rig;
    rig.model.tab().set(HomeTab::timer);
    auto home = rig.make();
    ASSERT_TRUE(home->timerTab());
    EXPECT_FALSE(home->runningTimer());
    Activity timer;
    timer.id = QStringLiteral("timer");
    timer.kind = ActivityKind::timer;
    timer.state = ActivityState::active;
    // The end lies 200 s after the noon at which the panel's clock stands, so the clock reads 3:20
    // although the timer was set to 300 s.
    timer.payload = TimerInfo{QUuid::createUuid(), 300, ClipboardRig::noon().addSecs(200), std::nullopt, std::nullopt};
    rig.timer.set(timer);
    settle();
    EXPECT_FALSE(home->timerTab());
    ASSERT_TRUE(home->runningTimer());
    EXPECT_EQ(home->runningTimer()->clockText(), "3:20");
    // Taking the activity away must bring the timer tab back without a change of tab.
    rig.timer.set(std::nullopt);
    settle();
    EXPECT_FALSE(home->runningTimer());
    EXPECT_TRUE(home->timerTab());
}

TEST(HomePanel, TheActivityTabFollowsThePresentersLists)
{
    PanelRig rig;
    rig.model.tab().set(HomeTab::activity);
    auto home = rig.make();
    ASSERT_TRUE(home->activityTab());
    EXPECT_TRUE(home->activityTab()->empty());
    Activity shot;
    shot.id = QStringLiteral("shot");
    shot.kind = ActivityKind::screenshot;
    shot.icon = QStringLiteral("camera.viewfinder");
    shot.seen = true;
    rig.earlier.set({shot});
    settle();
    // An entry in the earlier list alone does not show: the tab is on the current list, which is
    // still empty, until the model switches this tab to the earlier one.
    ASSERT_TRUE(home->activityTab()->empty());
    rig.model.toggleEarlier(HomeTab::activity);
    settle();
    ASSERT_TRUE(home->activityTab()->header());
    EXPECT_EQ(home->activityTab()->header()->title(), "EARLIER");
    EXPECT_EQ(home->activityTab()->cards().size(), 1);
}

} // namespace vesk::test::home_panel_test
