#pragma once

#ifndef Q_MOC_RUN // moc cannot parse <concepts>
#include "vesk/core/Published.h"
#include "vesk/onboarding/views/WelcomeUI.h"
#endif
#include "vesk/island/views/ActivityView.h"

#include <QPointer>

#include <vector>

class QLabel;
class QPushButton;

namespace vesk {

class GlassButton;
class PermissionCenter;

namespace WelcomeUI {

// The tour's expanded card, 480 × 372: the step's picture and text above a footer of progress,
// secondary and primary buttons. Everything shown comes from the tour and the permission center;
// every control calls one of their operations.
class Detail final : public ActivityView {
    Q_OBJECT
public:
    Detail(const ActivityViewInput& input, Onboarding& tour, PermissionCenter* permissions, QWidget* parent = nullptr);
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

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void refreshLater();
    void secondaryPressed();
    void primaryPressed();
    QRectF columnRect() const;
    double contentHeight() const;

    Onboarding& m_tour;
    QPointer<PermissionCenter> m_permissions;
    QLabel* m_progress = nullptr;
    QPushButton* m_secondary = nullptr;
    GlassButton* m_primary = nullptr;
    QPushButton* m_plainPrimary = nullptr;
    QPushButton* m_relaunch = nullptr;
    std::vector<Subscription> m_subscriptions;
};

} // namespace WelcomeUI

} // namespace vesk
