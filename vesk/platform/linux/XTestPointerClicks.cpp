#include "vesk/platform/linux/XTestPointerClicks.h"

#include "vesk/platform/Accessibility.h"

#include <xcb/xtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace vesk {

XTestPointerClicks::XTestPointerClicks(Accessibility* ownTree)
    : m_ownTree(ownTree), m_x([](const xcb_generic_event_t&) {})
{
    if (!m_x.isConnected()) {
        m_reason = m_x.unavailableReason();
        return;
    }
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(m_x.get(), &xcb_test_id);
    if (!xtest || !xtest->present)
        m_reason = QStringLiteral("The X server has no XTest extension");
}

XTestPointerClicks::~XTestPointerClicks() = default;

bool XTestPointerClicks::pressInOwnTree(QPointF point)
{
    if (!m_ownTree)
        return false;
    const AXResult<AXElement> hit = m_ownTree->elementAtPosition(AXElement(), point);
    if (!hit.ok() || hit.value->isNull())
        return false;
    // The point is ours: a click there reaches the element under it or nothing, never an X window.
    const auto actions = m_ownTree->actionNames(*hit.value);
    if (actions.ok() && actions.value->contains(QStringLiteral("AXPress")))
        m_ownTree->performAction(*hit.value, QStringLiteral("AXPress"));
    return true;
}

bool XTestPointerClicks::click(QPointF point)
{
    if (pressInOwnTree(point))
        return true;
    if (!isAvailable())
        return false;
    xcb_connection_t* c = m_x.get();
    const xcb_window_t root = m_x.root();
    std::optional<std::pair<int, int>> before;
    if (auto* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr)) {
        before = std::pair<int, int>(reply->root_x, reply->root_y);
        std::free(reply);
    }
    const auto x = static_cast<std::int16_t>(std::lround(point.x()));
    const auto y = static_cast<std::int16_t>(std::lround(point.y()));
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, x, y, 0);
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    if (before)
        xcb_warp_pointer(c, XCB_NONE, root, 0, 0, 0, 0, static_cast<std::int16_t>(before->first),
                         static_cast<std::int16_t>(before->second));
    // One round trip: the server has taken all of it before we answer.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return !xcb_connection_has_error(c);
}

} // namespace vesk
