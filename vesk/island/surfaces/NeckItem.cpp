/*
 * Paints the black neck and animates its width, height and opacity. NeckMotion::set() starts the
 * animations towards a pose, or fades the neck out when there is none, and presented() reads the
 * frame to draw at the moment, or none once a dropped neck has faded.
 */
#include "vesk/island/surfaces/NeckItem.h"

#include <QPainter>

namespace vesk {

NeckItem::NeckItem(QGraphicsItem* parent) : QGraphicsItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

void NeckItem::setRect(const QRectF& rect)
{
    if (rect == m_rect)
        return;
    prepareGeometryChange();
    m_rect = rect;
}

QPainterPath NeckItem::shape() const { return NeckShape{}.path(m_rect); }

void NeckItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_rect.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(NeckShape{}.path(m_rect), Qt::black);
}

NeckMotion::NeckMotion(AnimationEngine* engine) : m_width(engine, 0), m_height(engine, 0), m_opacity(engine, 0) {}

void NeckMotion::set(const std::optional<QString>& activityID, const std::optional<NeckPose>& pose,
                     const Animation& animation, bool reduced)
{
    const Animation fade = VeskMotion::choose(animation, reduced);
    if (!pose) {
        // Only the opacity moves here, so the neck fades at the size it was heading for; m_wanted
        // keeps repeated calls without a pose from restarting the fade.
        if (m_wanted) {
            m_wanted = false;
            m_opacity.animateTo(0, fade);
        }
        return;
    }
    // A neck of the same activity called back in mid-fade, say at opacity 0.4, goes on from its
    // current size and opacity instead of starting at 0.
    if (activityID != m_id || !m_wanted) {
        // A new neck: it takes its frame at once and fades in.
        const bool fresh = activityID != m_id || m_opacity.value() <= 0;
        m_id = activityID;
        if (fresh) {
            m_width.setImmediately(pose->size.width());
            m_height.setImmediately(pose->size.height());
            m_opacity.setImmediately(0);
        }
        m_wanted = true;
    }
    m_width.animateTo(pose->size.width(), fade);
    m_height.animateTo(pose->size.height(), fade);
    m_opacity.animateTo(pose->opacity, fade);
}

std::optional<NeckPose> NeckMotion::presented() const
{
    // A wanted neck is reported even at opacity 0, which is where a fresh one starts.
    if (!m_id || (!m_wanted && m_opacity.value() <= 0))
        return std::nullopt;
    return NeckPose{QSizeF(std::max(0.0, m_width.value()), std::max(0.0, m_height.value())),
                    std::clamp(m_opacity.value(), 0.0, 1.0)};
}

} // namespace vesk
