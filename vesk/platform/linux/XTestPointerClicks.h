#pragma once

#include "vesk/platform/PointerClicks.h"
#include "vesk/platform/linux/XcbConnection.h"

#include <QString>

namespace vesk {

class Accessibility;

// Clicks through the XTest extension on the backend's own X connection: the pointer moves, the
// left button goes down and up, and the pointer is warped back. A point inside a window of our own
// accessibility tree (the notification server's banners, which no X window draws) presses the
// element under it in the tree instead, so no X event reaches whatever application lies there.
// Accessibility points are X root pixels.
class XTestPointerClicks final : public PointerClicks {
public:
    // `ownTree` (may be null) is the tree our notification server feeds; it outlives this object.
    explicit XTestPointerClicks(Accessibility* ownTree = nullptr);
    ~XTestPointerClicks() override;

    bool isAvailable() const { return m_reason.isEmpty(); }
    QString unavailableReason() const { return m_reason; }

    bool click(QPointF point) override;

private:
    bool pressInOwnTree(QPointF point);

    Accessibility* m_ownTree;
    XcbConnection m_x;
    QString m_reason;
};

} // namespace vesk
