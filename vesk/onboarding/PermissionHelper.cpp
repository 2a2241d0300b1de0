/*
 * Shows a small floating card next to the system settings window and keeps it there. show creates
 * the panel on first use, puts a fresh card for the requested kind into it, places it and starts a
 * repeating timer that places it again as the settings window moves. hide stops the timer and
 * takes the panel off screen but keeps it for the next show. All frames use y-up coordinates, so
 * top() of a rectangle is its lower edge on screen.
 */
#include "vesk/onboarding/PermissionHelper.h"

#include "vesk/onboarding/OnboardingTrace.h"
#include "vesk/onboarding/views/HelperCard.h"
#include "vesk/platform/PrivacySettings.h"
#include "vesk/platform/Screens.h"
#include "vesk/platform/WindowList.h"

#include <QPainterPath>
#include <QPointer>
#include <QRegion>

#include <cmath>

namespace vesk {

PermissionHelper::PermissionHelper(Setup setup, QObject* parent) : QObject(parent), m_setup(std::move(setup)) {}

PermissionHelper::~PermissionHelper()
{
    // The card belongs to m_card, so the panel lets go of it before the members are destroyed.
    if (m_panel)
        m_panel->setContent(nullptr);
}

void PermissionHelper::show(PermissionKind kind)
{
    m_kind = kind;
    // A factory that returns null is tried again on the next show; until then the panel steps are
    // skipped.
    if (!m_panel && m_setup.makePanel) {
        m_panel = m_setup.makePanel();
        if (m_panel) {
            m_panel->setStaysOnTop(true);
            m_panel->setAcceptsKeyboard(false);
            m_panel->setClickThrough(false);
            m_panel->setFrame(QRectF(QPointF(), panelSize));
        }
    }
    QPointer<PermissionHelper> self(this);
    HelperCard::Callbacks callbacks;
    callbacks.close = m_setup.close;
    callbacks.dragBegan = [self] {
        if (self && self->m_panel)
            self->m_dragStart = self->m_panel->frame().topLeft();
    };
    callbacks.dragged = [self](QPointF movedBy) {
        // The offset is added to the position saved when the drag began, so movedBy is the total
        // movement and not a step. Its y is negated for the y-up frame: from (100, 200), a move of
        // (10, 30) gives (110, 170).
        if (self && self->m_panel)
            self->m_panel->setFrame(QRectF(self->m_dragStart + QPointF(movedBy.x(), -movedBy.y()), panelSize));
    };
    // The assignment below destroys the previous card, so the panel must drop its pointer first.
    if (m_panel)
        m_panel->setContent(nullptr);
    m_card = std::make_unique<HelperCard>(kind, m_setup.icon, m_setup.executablePath, m_setup.scheduler, std::move(callbacks));
    if (m_panel) {
        m_panel->setContent(m_card.get());
        const QRectF whole(QPointF(), panelSize);
        m_panel->setInputRegion(QRegion(whole.toRect()));
        // Without a compositor only the rounded card may show: the corners would be black.
        QPainterPath shape;
        shape.addRoundedRect(whole, 22, 22);
        m_panel->setVisibleRegion(QRegion(shape.toFillPolygon().toPolygon()));
    }
    // Placed before being raised, so the card does not come to the front at its old position.
    place();
    if (m_panel)
        m_panel->raise();
    follow();
    Trace::permissionHelperShown(kind);
}

void PermissionHelper::follow()
{
    if (!m_setup.scheduler)
        return;
    m_follow = m_setup.scheduler->schedule(followInterval, [this] {
        follow();
        place();
    });
}

void PermissionHelper::hide()
{
    // Cancelled first, so that no later tick moves a panel that is hidden.
    m_follow.cancel();
    if (m_card)
        m_card->stopDemo();
    if (m_panel)
        m_panel->orderOut();
    m_kind.reset();
}

void PermissionHelper::place()
{
    if (!m_panel)
        return;
    std::optional<QRectF> visible;
    if (m_setup.screens)
        if (const auto main = m_setup.screens->mainScreen())
            visible = main->visibleFrame;
    // When neither the settings window nor a main screen is known, the panel stays where it is.
    if (const auto origin = placement(settingsWindowFrame(), visible, m_panel->frame().size()))
        m_panel->setFrame(QRectF(*origin, m_panel->frame().size()));
}

std::optional<QRectF> PermissionHelper::settingsWindowFrame() const
{
    if (!m_setup.settings || !m_setup.windows || !m_setup.windows->isAvailable())
        return std::nullopt;
    const auto pid = m_setup.settings->pid();
    if (!pid)
        return std::nullopt;
    // The frames are already in y-up points from the primary screen; without one they mean nothing.
    if (!m_setup.screens || m_setup.screens->screens().empty())
        return std::nullopt;
    for (const WindowInfo& window : m_setup.windows->windows()) {
        // Layer 0 holds ordinary windows; menus and other floating windows of the same process are
        // passed over. The first match in list order wins.
        if (window.pid != *pid || window.layer != 0)
            continue;
        if (!window.frame.isValid())
            return std::nullopt; // no later window is tried
        return window.frame;
    }
    return std::nullopt;
}

std::optional<QPointF> PermissionHelper::placement(const std::optional<QRectF>& settingsFrame,
                                                   const std::optional<QRectF>& mainVisibleFrame, QSizeF size)
{
    if (settingsFrame) {
        const double x = settingsFrame->center().x() - size.width() / 2;
        const double floor = (mainVisibleFrame ? mainVisibleFrame->top() : 0) + 8; // top(): the y-up bottom
        // The card overlaps the window's lower edge by 18 points but stays 8 above the visible
        // bottom. With a card height of 120 and a window bottom at 300, y is 198; with the bottom
        // at 50 the result would be -52, so a floor of 8 applies.
        const double y = std::max(settingsFrame->top() - size.height() + 18, floor);
        return QPointF(std::round(x), std::round(y));
    }
    // Without a settings window the card is centred on the main screen, 60 points above its
    // visible bottom.
    if (mainVisibleFrame)
        return QPointF(mainVisibleFrame->center().x() - size.width() / 2, mainVisibleFrame->top() + 60);
    return std::nullopt;
}

} // namespace vesk
