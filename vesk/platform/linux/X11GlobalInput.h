#pragma once

#include "vesk/platform/GlobalInput.h"
#include "vesk/platform/linux/XcbConnection.h"

#include <QHash>

#include <array>
#include <vector>

namespace vesk {

// The pointer from XInput 2 raw events (motion, button press and release of the master pointers),
// selected on the root window of the backend's own X connection: they reach us whichever client
// gets the event or holds a grab. Raw events carry no position, so the pointer is queried once for
// all the events read in one turn of the event loop. A press over a window of this application
// (any window Qt created in this process, with its window manager frame) is left to that window.
// A pointer warped by a program (XWarpPointer) makes no raw event: it is seen at the next one.
class X11GlobalInput final : public GlobalInput {
    Q_OBJECT
public:
    explicit X11GlobalInput(QObject* parent = nullptr);
    ~X11GlobalInput() override;

    bool isAvailable() const override { return m_available; }
    QString unavailableReason() const override { return m_reason; }
    QPointF pointerLocation() const override { return m_location; }
    // Holds until the next raw event, whose turn queries the pointer again.
    void pointerSeen(QPointF location) override { m_location = location; }
    void pressSeen(quint64 time) override;
    Qt::MouseButtons pressedMouseButtons() const override { return m_buttons; }

    // Answered from memory after the first question about a device, until its settings change.
    ScrollDevice scrollDevice(qint64 deviceId) const override;
    // Pointer queries made so far (diagnostics and benchmarks: one per turn with raw events).
    quint64 pointerQueries() const { return m_queries; }

private:
    void handle(const xcb_generic_event_t& event);
    void flush();
    void queryPointer();
    bool overOwnWindow(quint32 rootChild);

    mutable XcbConnection m_x; // mutable: device queries cache their atoms
    bool m_available = false;
    QString m_reason;
    quint8 m_xiOpcode = 0;
    QPointF m_location;
    Qt::MouseButtons m_buttons;
    quint32 m_rootChild = 0;
    bool m_moved = false;
    struct Press {
        Qt::MouseButton button;
        quint32 time;
    };
    std::vector<Press> m_presses; // in arrival order, since the last flush
    // The server times of the latest presses this application's windows received.
    std::array<quint32, 8> m_ownPresses{};
    std::size_t m_ownPressNext = 0;
    bool m_flushPosted = false;
    quint64 m_queries = 0;
    // Scroll devices asked about, until a device property or the device list changes.
    mutable QHash<qint64, ScrollDevice> m_devices;
};

} // namespace vesk
