// The clipboard tab over a long history: only the cards in and near view exist, a card scrolled
// into view shows its own entry at its own place, a search narrows and widens the list keeping the
// cards that stay, and the copy mark moves between cards without building them again.
#include "vesk/home/views/ClipboardTab.h"
#include "support/TestSupport.h"
#include "tests/home/ClipboardTestSupport.h"
#include "vesk/home/views/ClipCard.h"
#include "vesk/home/views/LazyStack.h"
#include "vesk/home/views/SearchField.h"
#include "vesk/island/views/ClearableRow.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace vesk::test::clipboard_tab_test {

using HomeUI::ClipboardTab;
using HomeUI::ClipCard;
using Item = ClipboardStore::Item;

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// 120 texts, newest first; every third one mentions an apple.
QList<Item> history()
{
    QList<Item> items;
    for (int i = 0; i < 120; ++i) {
        const QString text = i % 3 == 0 ? QStringLiteral("apple %1").arg(i) : QStringLiteral("entry %1").arg(i);
        items << Item{QUuid::createUuid(), Item::Text(text), ClipboardRig::noon().addSecs(-i), std::nullopt, false};
    }
    return items;
}

struct TabRig {
    ClipboardRig clip;
    std::unique_ptr<ClipboardTab> tab;

    explicit TabRig(bool showingEarlier = false)
    {
        clip.store->items.set(history());
        tab = std::make_unique<ClipboardTab>(
            *clip.store, showingEarlier, [] {}, clip.scheduler.clockFrom(ClipboardRig::noon()), clip.scheduler,
            nullptr);
        tab->resize(392, 394);
        tab->show();
        settle();
    }

    // Every built card shows the entry of the shown list at its index, placed where that index
    // stands, and the built cards are one run of neighbours.
    void expectCardsMatchTheList() const
    {
        const QList<Item> shown = clip.store->filtered(false);
        const HomeUI::LazyStack& stack = *tab->stack();
        ASSERT_EQ(stack.count(), shown.size());
        const QList<ClipCard*> cards = tab->cards();
        ASSERT_FALSE(cards.isEmpty());
        qsizetype first = -1;
        for (qsizetype i = 0; i < shown.size() && first < 0; ++i)
            if (cards.first()->item().id == shown[i].id)
                first = i;
        ASSERT_GE(first, 0);
        for (qsizetype k = 0; k < cards.size(); ++k) {
            const qsizetype i = first + k;
            ASSERT_LT(i, shown.size());
            EXPECT_EQ(cards[k]->item(), shown[i]) << "card " << k;
            QWidget* row = stack.builtRow(i);
            ASSERT_TRUE(row);
            EXPECT_EQ(row->y(), int(stack.rowTop(i))) << "card " << k;
            EXPECT_EQ(row->height(), int(std::ceil(ClipCard::contentHeight(shown[i]) + 41))) << "card " << k;
            EXPECT_TRUE(row->isVisible());
        }
    }

    // The indices of the shown list whose cards lie at least partly inside the viewport.
    QList<qsizetype> inView() const
    {
        QList<qsizetype> out;
        const int top = tab->scrollArea()->verticalScrollBar()->value();
        const int bottom = top + tab->scrollArea()->viewport()->height();
        for (qsizetype i = 0; i < tab->stack()->count(); ++i) {
            const double y = tab->stack()->rowTop(i);
            if (y < bottom && y + tab->stack()->row(i).height > top)
                out << i;
        }
        return out;
    }

    void expectViewBuilt() const
    {
        for (qsizetype i : inView())
            EXPECT_TRUE(tab->stack()->builtRow(i)) << "row " << i << " is in view";
    }
};

} // namespace

TEST(ClipboardTab, ALongHistoryBuildsTheCardsInViewAndScrollsToTheRightEntries)
{
    TabRig rig;
    EXPECT_EQ(rig.tab->scrollArea()->height(), 318);
    EXPECT_LT(rig.tab->cards().size(), 15) << "a handful of the 120 cards";
    EXPECT_EQ(rig.tab->cards().first()->item(), rig.clip.items().first());
    rig.expectCardsMatchTheList();
    rig.expectViewBuilt();

    QScrollBar* bar = rig.tab->scrollArea()->verticalScrollBar();
    ASSERT_TRUE(bar->isEnabled());
    EXPECT_EQ(bar->maximum(), int(std::ceil(rig.tab->stack()->contentHeight())) - 318);
    for (const int value : {bar->maximum() / 2, bar->maximum(), 37, 0}) {
        bar->setValue(value);
        settle();
        SCOPED_TRACE(value);
        rig.expectCardsMatchTheList();
        rig.expectViewBuilt();
        EXPECT_LT(rig.tab->cards().size(), 15);
    }
    bar->setValue(bar->maximum());
    settle();
    EXPECT_EQ(rig.tab->cards().last()->item(), rig.clip.items().last());
    // The last card is drawn at the bottom of the list.
    const QImage image = renderOnBlack(*rig.tab);
    ClipCard* last = rig.tab->cards().last();
    const QPoint onLast = last->mapTo(rig.tab.get(), QPoint(4, last->height() / 2));
    EXPECT_GT(qGray(image.pixel(onLast)), 0);

    // Scrolling a little away and back finds the same cards.
    bar->setValue(0);
    settle();
    const QList<ClipCard*> atTop = rig.tab->cards();
    bar->setValue(400);
    settle();
    EXPECT_FALSE(rig.tab->cards().contains(atTop.first()));
    bar->setValue(0);
    settle();
    EXPECT_EQ(rig.tab->cards(), atTop);

    // A row out of view can be brought into view.
    rig.tab->stack()->scrollToRow(60);
    settle();
    EXPECT_TRUE(rig.inView().contains(60));
    rig.expectCardsMatchTheList();
}

TEST(ClipboardTab, SearchNarrowsAndWidensKeepingTheCardsThatStay)
{
    TabRig rig;
    ClipCard* top = rig.tab->cards().first();
    ASSERT_EQ(textOf(top->item()), "apple 0");
    QTest::keyClicks(rig.tab->searchField()->edit(), QStringLiteral("appl"));
    settle();
    ASSERT_EQ(rig.tab->stack()->count(), 40);
    for (ClipCard* card : rig.tab->cards())
        EXPECT_TRUE(textOf(card->item()).startsWith(QStringLiteral("apple"))) << textOf(card->item()).toStdString();
    rig.expectCardsMatchTheList();
    EXPECT_EQ(rig.tab->cards().first(), top) << "the first entry stays first: its card is kept";

    // Scrolled down the narrowed list, then a wider query: the cards still match their entries.
    rig.tab->scrollArea()->verticalScrollBar()->setValue(600);
    settle();
    rig.expectCardsMatchTheList();
    QTest::keyClick(rig.tab->searchField()->edit(), Qt::Key_Backspace);
    QTest::keyClick(rig.tab->searchField()->edit(), Qt::Key_Backspace);
    QTest::keyClick(rig.tab->searchField()->edit(), Qt::Key_Backspace);
    QTest::keyClick(rig.tab->searchField()->edit(), Qt::Key_Backspace);
    settle();
    EXPECT_EQ(rig.tab->stack()->count(), 120);
    rig.expectCardsMatchTheList();
    rig.expectViewBuilt();

    // Nothing matches, then everything again.
    QTest::keyClicks(rig.tab->searchField()->edit(), QStringLiteral("zzz"));
    settle();
    EXPECT_TRUE(rig.tab->showsNoMatches());
    EXPECT_TRUE(rig.tab->cards().isEmpty());
    rig.tab->searchField()->edit()->clear();
    rig.clip.store->query.set(QString());
    settle();
    EXPECT_FALSE(rig.tab->showsNoMatches());
    rig.expectCardsMatchTheList();
    rig.expectViewBuilt();
}

TEST(ClipboardTab, TheCopyMarkMovesBetweenCardsInPlace)
{
    TabRig rig;
    const QList<ClipCard*> before = rig.tab->cards();
    ClipCard* second = before[1];
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(second->width() / 3, 12));
    settle();
    EXPECT_EQ(rig.tab->cards(), before) << "no card is built again for a copy mark";
    for (ClipCard* card : rig.tab->cards())
        EXPECT_EQ(card->copied(), card == second);
    rig.clip.scheduler.advance(1.6);
    settle();
    EXPECT_EQ(rig.tab->cards(), before);
    for (ClipCard* card : rig.tab->cards())
        EXPECT_FALSE(card->copied());

    // An entry marked while out of view shows the mark once scrolled to, whether its card is new
    // or one kept from an earlier visit.
    const Item far = rig.clip.items()[100];
    rig.tab->stack()->scrollToRow(100);
    settle();
    ASSERT_TRUE(rig.tab->stack()->builtRow(100));
    rig.tab->scrollArea()->verticalScrollBar()->setValue(0);
    settle();
    ASSERT_FALSE(rig.tab->stack()->builtRow(100));
    rig.clip.store->copy(far);
    settle();
    rig.tab->stack()->scrollToRow(100);
    settle();
    bool found = false;
    for (ClipCard* card : rig.tab->cards()) {
        EXPECT_EQ(card->copied(), card->item().id == far.id);
        found = found || card->item().id == far.id;
    }
    EXPECT_TRUE(found);

    // Pinning changes the entry: its card is built anew, pinned, at the top.
    rig.clip.scheduler.advance(1.6);
    rig.tab->scrollArea()->verticalScrollBar()->setValue(0);
    const Item third = rig.clip.items()[2];
    rig.clip.store->togglePin(third);
    settle();
    ASSERT_EQ(rig.tab->cards().first()->item().id, third.id);
    EXPECT_TRUE(rig.tab->cards().first()->item().pinned);
    rig.expectCardsMatchTheList();
}

TEST(ClipboardTab, EntriesRestoredFromTheEarlierListComeBackAsSwipeableRows)
{
    TabRig rig(true);
    rig.clip.store->clear();
    settle();
    ASSERT_EQ(rig.clip.earlier().size(), 120);
    ASSERT_FALSE(rig.tab->cards().isEmpty());
    for (ClipCard* card : rig.tab->cards())
        EXPECT_TRUE(card->pointerGlow()) << "earlier cards glow themselves";
    rig.clip.store->restoreAll();
    rig.tab->setShowingEarlier(false);
    settle();
    ASSERT_FALSE(rig.tab->cards().isEmpty());
    for (ClipCard* card : rig.tab->cards()) {
        EXPECT_FALSE(card->pointerGlow());
        EXPECT_TRUE(qobject_cast<CardUI::ClearableRow*>(card->parentWidget())) << "current cards sit in clearable rows";
    }
    rig.expectCardsMatchTheList();
}

} // namespace vesk::test::clipboard_tab_test
