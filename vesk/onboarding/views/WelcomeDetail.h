#pragma once

#ifndef Q_MOC_RUN // moc cannot parse <concepts>
#include "vesk/core/Published.h"
#include "vesk/onboarding/views/WelcomeUI.h"
#endif
#include "vesk/island/motion/LoopingValue.h"
#include "vesk/island/views/ActivityView.h"
#include "vesk/onboarding/scene/ShowcasePainter.h"
#include "vesk/onboarding/views/GestureDemoPlayer.h"

#include <QPointer>

#include <memory>
#include <vector>

class QLabel;
class QPainter;
class QPushButton;

namespace vesk {

class GlassButton;
class PermissionCenter;

namespace WelcomeUI {

// What moves the card: the scheduler and monotonic clock of the gesture demos, and the island's
// animation engine for the springs (none: changes are immediate). `reduceMotion` defaults to the
// app's display option.
struct Motion {
    Scheduler* scheduler = nullptr; // none: the demo shows its still phase
    std::function<double()> seconds;
    AnimationEngine* engine = nullptr;
    std::function<bool()> reduceMotion;
};

// The tour's expanded card, 480 × 372: the step's picture and text above a footer of progress,
// secondary and primary buttons. Everything shown comes from the tour and the permission center;
// every control calls one of their operations.
class Detail final : public ActivityView {
    Q_OBJECT
public:
    Detail(const ActivityViewInput& input, Onboarding& tour, PermissionCenter* permissions, Motion motion = {},
           QWidget* parent = nullptr);
    ~Detail() override;

    void update(const ActivityViewInput& input) override;
    using QWidget::update;

    FooterInput footerInput() const;
    QString secondaryText() const;
    QString primaryText() const;
    QString progress() const;
    // The "Relaunch" beside the primary button, shown while Screen Recording is guided.
    QPushButton* relaunchButton() const { return m_relaunch; }
    // The take-over switch of `choice` (the step `takeOver` only), in the card's coordinates.
    QRectF switchRect(Onboarding::TakeOver choice) const;

    // The demo playing now (none on steps without one), and the step column's change: 0 when the
    // step has just changed, 1 once the new column has settled.
    const GestureDemoPlayer* demo() const { return m_demo.get(); }
    double stepChange() const { return m_stepChange.value(); }
    // "Nice!" coming in (0 … 1), the permission badge coming in (0 … 1), and the opacity of
    // "Try it now".
    double niceProgress() const { return m_nice.value(); }
    double badgeProgress() const { return m_badge.value(); }
    // Where the current step's permission tile was last painted; empty on steps without one.
    QRectF tileRect() const { return m_tileRect; }
    double hintOpacity() const;
    // Starting or ending a guidance and a grant arriving move the card's layout under the spring:
    // the height the content is centred by, the card text giving way to the guided panel (0 … 1),
    // and the footer's buttons sliding to their new places (0 when the change begins, 1 settled).
    double shownContentHeight() const { return m_height.value(); }
    double guidedProgress() const { return m_guided.value(); }
    double footerChange() const { return m_footer.value(); }
    // Where the current step's title was last painted, and the font it was painted in.
    QRectF titleRect() const { return m_titleRect; }
    QFont titleFont() const;
    // The take-over rows' descriptions cut short, with the whole text their tooltip shows.
    const std::vector<std::pair<QRectF, QString>>& cutDescriptions() const { return m_tips; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void refreshLater();
    void secondaryPressed();
    void primaryPressed();
    QRectF columnRect() const;
    double contentHeight(Onboarding::Step step) const;
    QRectF switchRect(Onboarding::TakeOver choice, Onboarding::Step step) const;
    void paintColumn(QPainter& p, Onboarding::Step step, const GestureDemoPlayer* demo);
    std::unique_ptr<GestureDemoPlayer> makeDemo(Onboarding::Step step);
    bool reduced() const;
    void updateHint();
    void paintCardText(QPainter& p, Onboarding::Step step, double y);
    void paintGuidedPanel(QPainter& p, double y);
    double contentTop(Onboarding::Step step) const;
    double shownHeight(Onboarding::Step step) const;
    double rowTextWidth() const;
    void placeFooter();
    void mouseTried();
    void noteAtRest();
    bool mouseTriedAt(Onboarding::Step step) const { return m_mouseTriedAt == step; }
    double hintHeight(Onboarding::Step step) const;
    double rowHeight(Onboarding::TakeOver choice) const;
    QString rowDescription(Onboarding::TakeOver choice) const;

    Onboarding& m_tour;
    QPointer<PermissionCenter> m_permissions;
    QLabel* m_progress = nullptr;
    QPushButton* m_secondary = nullptr;
    GlassButton* m_primary = nullptr;
    QPushButton* m_plainPrimary = nullptr;
    QPushButton* m_relaunch = nullptr;
    std::vector<Subscription> m_subscriptions;
    Motion m_motion;
    ShowcasePainter m_demoPainter;
    Onboarding::Step m_shownStep;
    std::unique_ptr<GestureDemoPlayer> m_demo;
    std::optional<Onboarding::Step> m_leavingStep;
    std::unique_ptr<GestureDemoPlayer> m_leavingDemo;
    AnimatedValue m_stepChange;
    bool m_shownPracticed = false;
    AnimatedValue m_nice;
    bool m_shownGranted = false;
    AnimatedValue m_badge;
    LoopingValue m_hint;
    AnimatedValue m_height;
    bool m_shownGuided = false;
    std::optional<PermissionKind> m_shownGuiding;
    AnimatedValue m_guided;
    AnimatedValue m_footer;
    std::vector<std::pair<QPointer<QWidget>, QPoint>> m_footerFrom; // where the sliding buttons stood
    QRect m_demoRect; // where the current step's demo was last painted
    QRectF m_tileRect;
    QRect m_hintRect; // and its "Try it now"
    QRectF m_titleRect;
    std::vector<std::pair<QRectF, QString>> m_tips;
    // The step whose swipe was tried with the wheel or a drag, and where a drag began.
    std::optional<Onboarding::Step> m_mouseTriedAt;
    std::optional<Onboarding::Step> m_restingStep; // the last step traced at rest
    bool m_shownMouse = false;
    std::optional<QPointF> m_pressAt;
};

} // namespace WelcomeUI

} // namespace vesk
