#pragma once

#include "vesk/core/Activity.h"
#include "vesk/core/Clock.h"
#include "vesk/home/HomeActions.h"
#include "vesk/home/views/ActivityCard.h"
#include "vesk/island/motion/AnimationEngine.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace vesk {
class CardSwipe;
class LayerGraphicsEffect;
class Scheduler;
struct LayerEffect;
}

namespace vesk::HomeUI {

class Empty;
class Header;
class LazyStack;

// The home panel's activity tab: what happened recently (notifications, calls, downloads,
// recordings, screenshots, file trays), newest first, as cards that open their activity and swipe
// away; or the earlier list, whose cards reopen and which restores all at once. Unseen activities
// are marked seen 1.2 s after the tab shows them. It keeps no state of its own. When the shown list
// changes, the cards that stay glide to their new places over 0.42 s while new cards grow in from
// 96 % and fade in and gone ones shrink and fade out; with reduced motion cards only fade.
class ActivityTab final : public QWidget {
    Q_OBJECT
public:
    static constexpr int visibleRows = 4;
    static constexpr double rowSpacing = 8;
    static constexpr double markReadDelay = 1.2;

    struct Environment {
        Clock now;
        Scheduler* scheduler = nullptr; // outlives the tab
        AnimationEngine* engine = nullptr;
        ActivityCard::IconLookup appIcon;
    };

    // The earlier list only when asked for and not empty.
    static bool showsEarlier(const QList<Activity>& earlier, bool showingEarlier);
    // Height of the card list: at most four cards show, the rest scroll.
    static double listHeight(qsizetype count);

    ActivityTab(QList<Activity> items, QList<Activity> earlier, bool showingEarlier, std::function<void()> toggleEarlier,
                HomeActions actions, Environment env, QWidget* parent = nullptr);
    ~ActivityTab() override;

    // New lists from the presenter and the model: redraws, and marks newly unseen items read later.
    void setLists(QList<Activity> items, QList<Activity> earlier, bool showingEarlier);

    // For tests: the parts shown now.
    Header* header() const { return m_header; }
    Empty* empty() const { return m_empty; }
    // The cards of the shown list built now, in order: those in or near the visible part (not those
    // fading out).
    QList<ActivityCard*> cards() const;
    // Progress of the list's last change, 0 to 1 (1 at rest).
    double listChange() const { return m_listChange.value(); }
    // How the row of `id` draws now (identity at rest); for a row fading out too.
    LayerEffect rowLook(const QString& id) const;
    // Rows still fading out after leaving the list.
    QList<QWidget*> leavingRows() const;
    QScrollArea* scrollArea() const { return m_scroll; }
    LazyStack* stack() const { return m_stack; }
    bool scrollingEnabled() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    static QStringList ids(const QList<Activity>& list);
    void refresh();
    void restoreAll();
    void scheduleMarkRead();
    QWidget* row(const Activity& activity, bool earlierList);
    static ActivityCard* cardOf(QWidget* row);
    void release(const QString& key, QWidget* row, bool gone);
    void drawListChange(double t);

    // A row while the list changes: where it came from, or that it is leaving.
    struct Row {
        enum class Change { stays, enters, leaves };
        QString id;
        QPointer<QWidget> widget;
        LayerGraphicsEffect* layer = nullptr; // owned by the widget
        Change change = Change::stays;
        double fromDy = 0;
    };
    // The list's rows built now, with how each moves in the change under way.
    QList<Row> shownRows() const;

    QList<Activity> m_items;
    QList<Activity> m_earlier;
    bool m_showingEarlier;
    std::function<void()> m_toggleEarlier;
    HomeActions m_actions;
    Environment m_env;
    std::unique_ptr<CardSwipe> m_swipe;
    QVBoxLayout* m_column = nullptr;
    Header* m_header = nullptr;
    Empty* m_empty = nullptr;
    QScrollArea* m_scroll = nullptr;
    LazyStack* m_stack = nullptr;
    QList<Activity> m_shown;
    bool m_shownEarlier = false;
    QStringList m_shownIds;
    // How the rows built for the change under way move, by identifier; rows built later stand still.
    QHash<QString, Row> m_moving;
    bool m_collectLeaving = false;
    QList<Row> m_leaving;
    bool m_reducedChange = false;
    AnimatedValue m_listChange;
};

} // namespace vesk::HomeUI
