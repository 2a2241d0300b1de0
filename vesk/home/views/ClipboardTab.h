#pragma once

#include "vesk/core/Clock.h"
#include "vesk/core/Published.h"
#include "vesk/home/ClipboardStore.h"
#include "vesk/island/motion/AnimationEngine.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace vesk {
class CardSwipe;
class Scheduler;
}

namespace vesk::HomeUI {

class ClipCard;
class Empty;
class Header;
class LazyStack;
class SearchField;

// The home panel's clipboard tab: the history as a searchable column of cards, the current list
// or the earlier one, with Clear, Earlier/Back and Restore All. It keeps no state of its own: the
// lists and the query live in the store, the earlier flag in the home model. Leaving the screen
// resets the search.
class ClipboardTab final : public QWidget {
    Q_OBJECT
public:
    static constexpr double maxListHeight = 318;
    static constexpr double noMatchesHeight = 56;
    static constexpr double emptyHeight = 96;
    static constexpr double chromeHeight = 76; // header 30, search 30, two gaps of 8

    // The earlier list only when asked for and not empty.
    static bool showsEarlier(const ClipboardStore& store, bool showingEarlier);
    // Height of the card list, at most 318.
    static double listHeight(const QList<ClipboardStore::Item>& items);
    // Height the panel gives the tab.
    static double height(const ClipboardStore& store, bool showingEarlier);

    ClipboardTab(ClipboardStore& store, bool showingEarlier, std::function<void()> toggleEarlier, Clock now,
                 Scheduler& scheduler, AnimationEngine* engine, QWidget* parent = nullptr);
    ~ClipboardTab() override;

    void setShowingEarlier(bool showingEarlier);
    // Draws the store's state now rather than on the next turn.
    void refresh();

    // For tests: the parts shown now.
    Header* header() const { return m_header; }
    Empty* empty() const { return m_empty; }
    SearchField* searchField() const { return m_search; }
    // The cards built now, in list order: those in or near the visible part of the list.
    QList<ClipCard*> cards() const;
    bool showsNoMatches() const;
    QScrollArea* scrollArea() const { return m_scroll; }
    LazyStack* stack() const { return m_stack; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void scheduleRefresh();
    void restoreAll();
    QWidget* row(const ClipboardStore::Item& item, bool earlierList);
    bool updateRow(QWidget* row, const ClipboardStore::Item& item);
    void showRows(QList<ClipboardStore::Item> shown, bool earlierList);
    static ClipCard* cardOf(QWidget* row);

    ClipboardStore& m_store;
    bool m_showingEarlier;
    std::function<void()> m_toggleEarlier;
    Clock m_now;
    AnimationEngine* m_engine;
    std::unique_ptr<CardSwipe> m_swipe;
    QVBoxLayout* m_column = nullptr;
    Header* m_header = nullptr;
    Empty* m_empty = nullptr;
    SearchField* m_search = nullptr;
    QScrollArea* m_scroll = nullptr;
    LazyStack* m_stack = nullptr;
    QList<ClipboardStore::Item> m_shown;
    bool m_shownEarlier = false;
    QLabel* m_noMatches = nullptr;
    bool m_refreshPending = false;
    Subscription m_items;
    Subscription m_earlier;
    Subscription m_justCopied;
    Subscription m_query;
};

} // namespace vesk::HomeUI
