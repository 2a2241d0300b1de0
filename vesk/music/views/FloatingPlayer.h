#pragma once

#include "vesk/core/Published.h"
#include "vesk/core/Scheduler.h"
#include "vesk/core/SystemEventRecords.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/music/views/FloatingPlayerView.h"
#include "vesk/music/views/MusicUI.h"
#include "vesk/platform/PanelWindow.h"
#include "vesk/platform/ScrollPhases.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

namespace vesk {

class Defaults;
class GlobalInput;
class Screens;

// The now-playing card outside the notch: a 408 × 144 panel above every window on every desktop
// that never takes the keyboard. It comes up from the menu ("Float player", at the saved or default
// place) or when the music is plucked out of the island (centred on the pointer). Dragged near the
// notch it pulls the notch toward it and docks on release; a two-finger swipe up docks it, a
// sideways one skips. While it floats the island leaves the music out. Coordinates are screen
// points with y up. One for the whole run, main thread only. No Q_OBJECT: no signals, and moc
// cannot read the published-value header.
class FloatingPlayer final : public QObject {
public:
    static constexpr QSizeF windowSize{408, 144};

    struct Setup {
        PanelWindowFactory makePanel;
        const Published<std::optional<NowPlayingInfo>>* music = nullptr; // the presenter's music
        std::function<void(const QString& action)> perform;                // an action of "music"
        std::function<QRectF()> notchRect;                                  // screen points, y up
        MusicUI::Environment env;
        Scheduler* scheduler = nullptr;
        Defaults* defaults = nullptr;     // the saved place; none: the standard store
        const Screens* screens = nullptr; // none: a saved place is taken as it is
        GlobalInput* input = nullptr;     // tells touchpads from wheels; none: every scroll is a wheel
    };

    explicit FloatingPlayer(Setup setup, QObject* parent = nullptr);
    ~FloatingPlayer() override;

    const Published<bool>& isFloating() const { return m_floating; }
    // (pull 0…1, dx, dy) while the card is dragged, (1, 0, 0) as it docks, (0, 0, 0) to reset.
    std::function<void(double pull, double dx, double dy)> onPull;

    void show();
    void popOut(QPointF at);
    void released();
    void dock();
    void moved();
    // The pluck drag moves the window itself; false without a window.
    bool moveWindow(QPointF origin);
    // One scroll over the panel; true when it was taken (a wheel without gesture phases never is).
    bool handleScroll(const ScrollEvent& event);

    PanelWindow* window() const { return m_window.get(); }
    FloatingPlayerView* view() const { return m_view.get(); }
    bool isDocking() const { return m_docking; }

    // How strongly a frame pulls toward the notch, and whether it docks if released there.
    static double pull(double dx, double dy);
    static bool nearDock(double dx, double dy);
    // The saved place's text form, "{x, y}", and its reading (anything else reads as (0, 0)).
    static QString originText(QPointF origin);
    static QPointF parseOrigin(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeWindow();
    void placeWindow(QPointF origin);
    void fadeIn();
    void hide();
    void reportPull(double pull, double dx, double dy);
    std::pair<double, double> measure() const;
    QPointF keptOnScreen(QPointF origin) const;
    void updateRegions();

    Setup m_setup;
    Published<bool> m_floating{false};
    // The panel does not own its content: the view goes after the panel.
    std::unique_ptr<FloatingPlayerView> m_view;
    std::unique_ptr<PanelWindow> m_window;
    bool m_docking = false;
    bool m_scrollMonitor = false;
    QSizeF m_swipe;
    bool m_swipeFired = false;
    QPointF m_dragWindowStart;
    AnimatedValue m_alpha;
    AnimatedValue m_rise; // the dock: 0 → 1 over 0.24 s
    QPointF m_dockFrom;
    ScheduledWork m_dockDone;
    ScrollPhases m_phases;
    ScheduledWork m_gestureEnd;
};

} // namespace vesk
