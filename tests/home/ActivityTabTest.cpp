// The activity tab: what each card names and shows, the empty and earlier states, the four-card
// list, the actions its cards and header send, marking unseen entries read 1.2 s after showing, and
// how the rows move when the list changes.
#include "vesk/core/Scheduler.h"
#include "vesk/home/views/ActivityTab.h"
#include "vesk/home/views/HomeEmpty.h"
#include "vesk/home/views/HomeHeader.h"
#include "vesk/home/views/LazyStack.h"
#include "vesk/island/motion/ViewModifiers.h"
#include "support/TestSupport.h"
#include "vesk/core/PreferenceKeys.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test::activity_tab_test {

using HomeUI::ActivityCard;
using HomeUI::ActivityTab;

namespace {

QDateTime noon() { return QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC); }

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

Activity activity(const QString& id, ActivityKind kind, bool seen = true)
{
    Activity a;
    a.id = id;
    a.kind = kind;
    a.title = id + QStringLiteral(" title");
    a.icon = QStringLiteral("camera.viewfinder");
    a.state = ActivityState::visible;
    a.createdAt = noon().addSecs(-300);
    a.seen = seen;
    return a;
}

Activity notification(const QString& id, std::optional<QString> app, std::optional<QString> bundle, bool seen = true)
{
    Activity a = activity(id, ActivityKind::notification, seen);
    a.category = ActivityCategory::notification;
    NotificationInfo info;
    info.appName = std::move(app);
    info.bundleID = std::move(bundle);
    info.title = QStringLiteral("Hello");
    info.body = QStringLiteral("Are you there?");
    info.date = noon().addSecs(-60);
    a.payload = info;
    return a;
}

struct TabRig {
    ManualScheduler scheduler;
    QStringList calls;
    QList<QStringList> marked;
    bool showingEarlier = false;
    HomeActions actions;
    AnimationEngine* engine = nullptr;

    TabRig()
    {
        const auto record = [this](const char* name) {
            return [this, name](const QString& id) { calls << QStringLiteral("%1 %2").arg(QLatin1String(name), id); };
        };
        actions.openNotification = record("open");
        actions.openEarlier = record("reopen");
        actions.clearNotification = record("clear");
        actions.restoreNotification = record("restore");
        actions.clearAllNotifications = [this] { calls << QStringLiteral("clearAll"); };
        actions.perform = [this](const QString& action, const QString& id) { calls << action + QLatin1Char(' ') + id; };
        actions.markRead = [this](const QStringList& ids) { marked << ids; };
    }

    std::unique_ptr<ActivityTab> make(QList<Activity> items, QList<Activity> earlier)
    {
        auto tab = std::make_unique<ActivityTab>(
            items, earlier, showingEarlier,
            [this] {
                showingEarlier = !showingEarlier;
                calls << QStringLiteral("toggle");
            },
            actions, ActivityTab::Environment{scheduler.clockFrom(noon()), &scheduler, engine, {}});
        tab->resize(392, 320);
        tab->show();
        settle();
        return tab;
    }
};

QAbstractButton* buttonNamed(QWidget* root, const QString& text)
{
    for (auto* b : root->findChildren<QAbstractButton*>())
        if (b->text() == text && b->isVisible())
            return b;
    return nullptr;
}

} // namespace

TEST(ActivityTab, WhatACardNames)
{
    struct Case {
        const char* name;
        Activity activity;
        QString label;
        std::optional<QString> iconKey;
        QString symbol;
    };
    Activity missed = activity(QStringLiteral("call-1"), ActivityKind::call);
    const QList<Case> cases{
        {"notification with app and bundle", notification("n1", QStringLiteral("Mail"), QStringLiteral("org.gnome.Evolution")),
         "Mail", QStringLiteral("org.gnome.Evolution"), {}},
        {"notification with only a name", notification("n2", QStringLiteral("Chat"), std::nullopt), "Chat",
         QStringLiteral("banner:Chat"), {}},
        {"notification with neither", notification("n3", std::nullopt, std::nullopt), "Notification", std::nullopt, {}},
        {"missed call", missed, "Phone", std::nullopt, "phone.arrow.down.left"},
        {"screenshot", activity("s", ActivityKind::screenshot), "Screenshot", std::nullopt, "camera.viewfinder"},
        {"download", activity("d", ActivityKind::download), "Downloads", std::nullopt, "camera.viewfinder"},
        {"recording", activity("r", ActivityKind::recording), "Screen recording", std::nullopt, "camera.viewfinder"},
        {"file tray", activity("f", ActivityKind::fileTray), "File Tray", std::nullopt, "camera.viewfinder"},
        {"timer", activity("t", ActivityKind::timer), "vesk", std::nullopt, "camera.viewfinder"},
        {"notification kind without data", activity("x", ActivityKind::notification), "vesk", std::nullopt, "camera.viewfinder"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ActivityCard::sourceLabel(c.activity), c.label) << c.name;
        EXPECT_EQ(ActivityCard::iconKey(c.activity), c.iconKey) << c.name;
        if (!c.symbol.isEmpty()) {
            EXPECT_EQ(ActivityCard::symbol(c.activity), c.symbol) << c.name;
        }
    }
    // The detail: the body with notification data, else the subtitle or nothing.
    EXPECT_EQ(ActivityCard::detailText(notification("n", QStringLiteral("Mail"), std::nullopt)), "Are you there?");
    Activity withSubtitle = activity("s", ActivityKind::screenshot);
    withSubtitle.subtitle = QStringLiteral("Saved to Desktop");
    EXPECT_EQ(ActivityCard::detailText(withSubtitle), "Saved to Desktop");
    EXPECT_EQ(ActivityCard::detailText(activity("s", ActivityKind::screenshot)), "");
}

TEST(ActivityTab, EmptyAndEarlierStates)
{
    TabRig rig;
    {
        auto tab = rig.make({}, {});
        ASSERT_TRUE(tab->empty());
        EXPECT_EQ(tab->empty()->text(), "Nothing new");
        EXPECT_FALSE(buttonNamed(tab.get(), QStringLiteral("Earlier")));
        EXPECT_FALSE(tab->header());
    }
    // Only earlier entries: the empty state offers them; asked for, they show under "EARLIER".
    const QList<Activity> earlier{activity("old1", ActivityKind::screenshot), activity("old2", ActivityKind::download)};
    auto tab = rig.make({}, earlier);
    ASSERT_TRUE(tab->empty());
    QAbstractButton* button = buttonNamed(tab.get(), QStringLiteral("Earlier"));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(rig.calls, QStringList{"toggle"});
    tab->setLists({}, earlier, rig.showingEarlier);
    settle();
    ASSERT_TRUE(tab->header());
    EXPECT_EQ(tab->header()->title(), "EARLIER");
    ASSERT_EQ(tab->cards().size(), 2);
    // An earlier card reopens its entry.
    ActivityCard* card = tab->cards().first();
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 20));
    EXPECT_EQ(rig.calls.last(), QStringLiteral("reopen ") + card->activity().id);
    // "Restore All" restores every earlier entry in order, then goes back to the live list.
    rig.calls.clear();
    QAbstractButton* restore = buttonNamed(tab.get(), QStringLiteral("Restore All"));
    ASSERT_TRUE(restore);
    QTest::mouseClick(restore, Qt::LeftButton);
    EXPECT_EQ(rig.calls, (QStringList{"restore old1", "restore old2", "toggle"}));
    EXPECT_FALSE(rig.showingEarlier);
}

TEST(ActivityTab, FourCardsShowAndMoreScroll)
{
    EXPECT_EQ(ActivityTab::listHeight(0), 0);
    EXPECT_EQ(ActivityTab::listHeight(1), 58);
    EXPECT_EQ(ActivityTab::listHeight(4), 256);
    EXPECT_EQ(ActivityTab::listHeight(9), 256);
    TabRig rig;
    QList<Activity> items;
    for (int i = 0; i < 5; ++i)
        items << activity(QStringLiteral("a%1").arg(i), ActivityKind::screenshot);
    auto five = rig.make(items, {});
    EXPECT_EQ(five->scrollArea()->height(), 256);
    EXPECT_TRUE(five->scrollingEnabled());
    ASSERT_TRUE(five->header());
    EXPECT_EQ(five->header()->title(), "ACTIVITY");
    items.removeLast();
    auto four = rig.make(items, {});
    EXPECT_EQ(four->scrollArea()->height(), 256);
    EXPECT_FALSE(four->scrollingEnabled());
}

TEST(ActivityTab, CardsAndHeaderSendTheirActions)
{
    TabRig rig;
    Activity recording = activity("rec", ActivityKind::recording);
    Activity call = activity("call-7", ActivityKind::call);
    auto tab = rig.make({recording, call, notification("n1", QStringLiteral("Mail"), std::nullopt)}, {});
    ActivityCard* rec = nullptr;
    ActivityCard* missed = nullptr;
    for (auto* c : tab->cards()) {
        if (c->activity().id == "rec")
            rec = c;
        if (c->activity().id == "call-7")
            missed = c;
    }
    ASSERT_TRUE(rec && missed);
    ASSERT_TRUE(rec->stopButton());
    EXPECT_FALSE(missed->stopButton());
    QTest::mouseClick(rec->stopButton(), Qt::LeftButton);
    QTest::mouseClick(missed, Qt::LeftButton, {}, QPoint(100, 20));
    QTest::mouseClick(buttonNamed(tab.get(), QStringLiteral("Clear All")), Qt::LeftButton);
    EXPECT_EQ(rig.calls, (QStringList{"stop rec", "open call-7", "clearAll"}));
    // No "Earlier" without earlier entries.
    EXPECT_FALSE(buttonNamed(tab.get(), QStringLiteral("Earlier")));

    // A missed call shows on a red tile.
    QImage image(missed->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    missed->render(&image);
    const QColor tile = image.pixelColor(14, missed->height() / 2);
    EXPECT_GT(tile.red(), 200);
    EXPECT_LT(tile.green(), 100);

    // Once the recording completed its Stop button is gone.
    recording.state = ActivityState::completed;
    tab->setLists({recording}, {}, false);
    ASSERT_EQ(tab->cards().size(), 1);
    EXPECT_FALSE(tab->cards().first()->stopButton());
}

TEST(ActivityTab, UnseenEntriesAreMarkedRead1point2SecondsAfterShowing)
{
    TabRig rig;
    const Activity seen = activity("seen", ActivityKind::screenshot, true);
    const Activity unseen = notification("new1", QStringLiteral("Mail"), std::nullopt, false);
    auto tab = rig.make({unseen, seen}, {});
    rig.scheduler.advance(1.1);
    EXPECT_TRUE(rig.marked.isEmpty());
    rig.scheduler.advance(0.1);
    EXPECT_EQ(rig.marked, QList<QStringList>{QStringList{"new1"}});

    // Another unseen arrival while the tab shows: marked too; the same list again sends nothing.
    rig.marked.clear();
    const Activity second = notification("new2", QStringLiteral("Chat"), std::nullopt, false);
    tab->setLists({second, unseen, seen}, {}, false);
    tab->setLists({second, unseen, seen}, {}, false);
    rig.scheduler.advance(1.2);
    EXPECT_EQ(rig.marked, QList<QStringList>{(QStringList{"new2", "new1"})});

    // The call still comes when the tab is gone within the delay.
    rig.marked.clear();
    tab->hide();
    tab->show();
    tab.reset();
    rig.scheduler.advance(1.2);
    EXPECT_EQ(rig.marked.size(), 1);
}

} // namespace vesk::test::activity_tab_test

namespace vesk::test::activity_tab_test {

// A change of the shown list: staying cards glide from their old places over 0.42 s, new ones grow
// from 96 % and fade in, gone ones shrink and fade out without taking the pointer; reduced motion
// only fades, on the short curve. A change to or from the empty state does not animate.
TEST(ActivityTab, ListChangesMoveFadeAndScaleTheRows)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        ScopedDefaults defaults;
        defaults->write(Pref::displayReduceMotion, reduced);
        TabRig rig;
        double now = 0;
        AnimationEngine engine{[&now] { return now; }};
        rig.engine = &engine;
        const Activity a = activity("a", ActivityKind::screenshot), b = activity("b", ActivityKind::download),
                       c = activity("c", ActivityKind::fileTray), d = activity("d", ActivityKind::recording);
        auto tab = rig.make({a, b, c}, {});
        EXPECT_EQ(tab->listChange(), 1) << "the first list shows at once";

        tab->setLists({d, c, a}, {}, false);
        ASSERT_EQ(tab->cards().size(), 3);
        EXPECT_EQ(tab->cards().first()->activity().id, "d");
        ASSERT_EQ(tab->leavingRows().size(), 1);
        EXPECT_TRUE(tab->leavingRows().first()->testAttribute(Qt::WA_TransparentForMouseEvents));
        const double duration = reduced ? 0.16 : 0.42;
        now = duration / 2;
        engine.tick();
        const double t = tab->listChange();
        ASSERT_GT(t, 0.1);
        ASSERT_LT(t, 0.9);
        const double pitch = ActivityCard::cardHeight + ActivityTab::rowSpacing;
        EXPECT_DOUBLE_EQ(tab->rowLook("c").dy, reduced ? 0 : pitch * (1 - t)) << "from the third place up to the second";
        EXPECT_DOUBLE_EQ(tab->rowLook("a").dy, reduced ? 0 : -2 * pitch * (1 - t)) << "from the top down to the third";
        EXPECT_DOUBLE_EQ(tab->rowLook("c").opacity, 1);
        const LayerEffect in = tab->rowLook("d");
        EXPECT_DOUBLE_EQ(in.opacity, t);
        EXPECT_DOUBLE_EQ(in.scaleX, reduced ? 1 : 0.96 + 0.04 * t);
        EXPECT_EQ(in.anchor, centre);
        const LayerEffect out = tab->rowLook("b");
        EXPECT_DOUBLE_EQ(out.opacity, 1 - t);
        EXPECT_DOUBLE_EQ(out.scaleY, reduced ? 1 : 1 - 0.04 * t);

        now = duration + 0.01;
        engine.tick();
        EXPECT_EQ(tab->listChange(), 1);
        EXPECT_TRUE(tab->leavingRows().isEmpty());
        for (const char* id : {"a", "c", "d"})
            EXPECT_EQ(tab->rowLook(id), LayerEffect{}) << id;

        // A change mid-way ends the earlier one first; emptying the list does not animate.
        tab->setLists({c}, {}, false);
        EXPECT_EQ(tab->leavingRows().size(), 2);
        tab->setLists({}, {}, false);
        EXPECT_TRUE(tab->leavingRows().isEmpty());
        EXPECT_EQ(tab->listChange(), 1);
    }
}

} // namespace vesk::test::activity_tab_test

namespace vesk::test::activity_tab_test {

// 300 activities: only the cards in and near view exist, each showing the activity at its place;
// an update keeps the scroll position and builds again only the changed card; a change while
// scrolled moves the built cards from their old places; the other list starts at the top.
TEST(ActivityTab, ALongListBuildsTheCardsInViewAndKeepsItsPlace)
{
    TabRig rig;
    double now = 0;
    AnimationEngine engine{[&now] { return now; }};
    rig.engine = &engine;
    QList<Activity> items;
    for (int i = 0; i < 300; ++i)
        items << activity(QStringLiteral("a%1").arg(i), ActivityKind::screenshot);
    auto tab = rig.make(items, {activity("old", ActivityKind::download)});
    const auto expectCardsInPlace = [&](const QList<Activity>& list) {
        const QList<ActivityCard*> cards = tab->cards();
        ASSERT_FALSE(cards.isEmpty());
        EXPECT_LE(cards.size(), ActivityTab::visibleRows + 2 * HomeUI::LazyStack::ahead + 1);
        QStringList ids;
        for (const auto& a : list)
            ids << a.id;
        const int top = tab->scrollArea()->verticalScrollBar()->value();
        bool inView = false;
        for (ActivityCard* card : cards) {
            const qsizetype i = ids.indexOf(card->activity().id);
            ASSERT_GE(i, 0);
            EXPECT_EQ(card->activity(), list[i]);
            QWidget* row = tab->stack()->builtRow(i);
            ASSERT_TRUE(row);
            EXPECT_TRUE(row == card || row->isAncestorOf(card));
            EXPECT_EQ(row->y(), int(i * (ActivityCard::cardHeight + ActivityTab::rowSpacing)));
            EXPECT_EQ(row->height(), ActivityCard::cardHeight) << "every row keeps its own height";
            inView = inView || (row->y() <= top && row->y() + row->height() > top);
        }
        EXPECT_TRUE(inView) << "the card at the top of the view is built";
    };
    expectCardsInPlace(items);
    EXPECT_EQ(tab->cards().first()->activity().id, "a0");

    QScrollBar* bar = tab->scrollArea()->verticalScrollBar();
    bar->setValue(150 * 66);
    settle();
    expectCardsInPlace(items);
    bar->setValue(bar->maximum());
    settle();
    expectCardsInPlace(items);
    EXPECT_EQ(tab->cards().last()->activity().id, "a299");

    // Seen flags change under the view: the place stays, only the changed card is new.
    bar->setValue(150 * 66);
    settle();
    const QList<ActivityCard*> before = tab->cards();
    items[151].seen = false;
    tab->setLists(items, {activity("old", ActivityKind::download)}, false);
    settle();
    EXPECT_EQ(bar->value(), 150 * 66);
    expectCardsInPlace(items);
    for (ActivityCard* card : tab->cards())
        EXPECT_EQ(before.contains(card), card->activity().id != "a151") << card->activity().id.toStdString();

    // One new on top and a151 gone: the built cards glide from their old places, a151 fades out.
    QList<Activity> changed = items;
    changed.removeAt(151);
    changed.prepend(activity("new", ActivityKind::screenshot));
    tab->setLists(changed, {activity("old", ActivityKind::download)}, false);
    ASSERT_EQ(tab->leavingRows().size(), 1);
    now = 0.21;
    engine.tick();
    const double t = tab->listChange();
    ASSERT_GT(t, 0.1);
    ASSERT_LT(t, 0.9);
    const double pitch = ActivityCard::cardHeight + ActivityTab::rowSpacing;
    EXPECT_DOUBLE_EQ(tab->rowLook("a150").dy, -pitch * (1 - t)) << "one place down";
    EXPECT_DOUBLE_EQ(tab->rowLook("a152").dy, 0) << "a152 took a151's place below the new one";
    EXPECT_DOUBLE_EQ(tab->rowLook("a151").opacity, 1 - t);
    // Scrolled away mid-change and back after it: the cards come back at rest.
    bar->setValue(0);
    settle();
    now = 1;
    engine.tick();
    EXPECT_TRUE(tab->leavingRows().isEmpty());
    bar->setValue(150 * 66);
    settle();
    expectCardsInPlace(changed);
    for (ActivityCard* card : tab->cards())
        EXPECT_EQ(tab->rowLook(card->activity().id), LayerEffect{}) << card->activity().id.toStdString();

    // The earlier list starts at its top.
    tab->setLists(changed, {activity("old", ActivityKind::download)}, true);
    settle();
    EXPECT_EQ(bar->value(), 0);
    ASSERT_EQ(tab->cards().size(), 1);
    EXPECT_EQ(tab->cards().first()->activity().id, "old");
}

} // namespace vesk::test::activity_tab_test
