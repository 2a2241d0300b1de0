#pragma once

#include "vesk/core/Activity.h"
#include "vesk/core/Clock.h"
#include "vesk/core/HomeModel.h"
#include "vesk/core/Published.h"
#include "vesk/home/HomeActions.h"
#include "vesk/home/views/ActivityCard.h"
#include "vesk/home/views/HomeUI.h"
#include "vesk/home/views/MusicTab.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/views/IslandSurfaceView.h"
#include "vesk/system/views/TimerUI.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <set>

class QAbstractButton;

namespace vesk {
class ClipboardStore;
class Scheduler;
}

namespace vesk::HomeUI {

class ActivityTab;
class ClipboardTab;
class TabTransition;
class TimerTab;

// The home panel: a header of round tab buttons in two glass groups (music and timer leading,
// activity and clipboard trailing) with the settings button, and below it the view of the model's
// tab. Only tabs this panel has a view for get a button; "home.hiddenSections" hides more.
class Home final : public IslandSurfaceView {
    Q_OBJECT
public:
    struct Inputs {
        HomeModel* model = nullptr;           // outlives the view
        ClipboardStore* clipboard = nullptr;  // outlives the view; none: no clipboard tab
        const Published<QList<Activity>>* notifications = nullptr;
        const Published<QList<Activity>>* earlier = nullptr;   // with notifications: the activity tab
        const Published<std::optional<Activity>>* timer = nullptr; // the running timer
        ActivityCard::IconLookup appIcon;
        HomeActions actions;
        Scheduler* scheduler = nullptr;
        Clock now;
        AnimationEngine* engine = nullptr;
        // "home.hiddenSections" now.
        std::function<QString()> hiddenSections;
        // What plays and what played last; none: no music tab.
        std::optional<MusicTab::Inputs> music;
    };

    static constexpr double headerHeight = 32;
    static constexpr double headerOffset = 4;
    static constexpr double buttonSide = 28;
    // The header is drawn 4 points low without taking more room: what follows starts under its
    // 32 points, so the tabs get the whole height the island sizes the panel for (their own + 60).
    static constexpr double contentTop = headerHeight + 10;
    static constexpr double contentSide = 18;
    static constexpr double contentBottom = 18;

    // Loads the faces and symbol outlines the panel's first paint needs (they stay cached).
    static void warmUp();

    static const QList<TabEntry>& leadingTabs();
    // The activity entry carries the badge while any notification is unseen.
    static QList<TabEntry> trailingTabs(const QList<Activity>& notifications);
    // The tabs a panel over `inputs` has a view for.
    static std::set<HomeTab> tabsWithViews(const Inputs& inputs);

    Home(Inputs inputs, const SurfaceViewInput& input, QWidget* parent = nullptr);
    ~Home() override;

    void update(const SurfaceViewInput& input) override;
    using IslandSurfaceView::update;

    // What the header shows now, for tests.
    QList<TabEntry> shownLeading() const { return m_leading; }
    QList<TabEntry> shownTrailing() const { return m_trailing; }
    QAbstractButton* tabButton(HomeTab tab) const;
    // The current accent of a tab: the music tab's is the tint of what plays or played last.
    QColor accentOf(HomeTab tab) const;
    QAbstractButton* settingsButton() const { return m_settings; }
    ClipboardTab* clipboardTab() const;
    ActivityTab* activityTab() const;
    TimerTab* timerTab() const;
    TimerUI::Running* runningTimer() const { return m_runningTimer; }
    TabTransition& transition() const { return *m_transition; }
    MusicTab* musicTab() const { return m_musicTab; }
    // The glass group behind each visible list of buttons.
    QRectF leadingGroupRect() const;
    QRectF trailingGroupRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class TabButton;

    void rebuildHeader();
    void layoutHeader();
    void showContent();
    QWidget* showActivity();
    QWidget* showTimer();
    QWidget* showClipboard();
    QWidget* showMusic();
    QRectF contentRect() const;
    void paintGroup(QPainter& painter, const QRectF& rect, const QList<TabEntry>& entries) const;

    Inputs m_in;
    std::set<HomeTab> m_withViews;
    QList<TabEntry> m_leading;
    QList<TabEntry> m_trailing;
    QList<TabButton*> m_buttons;
    QAbstractButton* m_settings = nullptr;
    QPointer<ClipboardTab> m_clipboardTab;
    QPointer<ActivityTab> m_activityTab;
    QPointer<TimerTab> m_timerTab;
    QPointer<TimerUI::Running> m_runningTimer;
    std::optional<HomeTab> m_shownTab;
    std::unique_ptr<TabTransition> m_transition;
    Subscription m_tab;
    Subscription m_earlier;
    Subscription m_notifications;
    Subscription m_earlierList;
    Subscription m_timer;
    QPointer<MusicTab> m_musicTab;
    QPointer<QWidget> m_paintWatch; // the tab that slid in, until its first paint in place
    Subscription m_musicLive;
    Subscription m_lastArtwork;
};

} // namespace vesk::HomeUI
