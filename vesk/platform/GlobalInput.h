#pragma once

#include <QObject>
#include <QPointF>
#include <QString>

namespace vesk {

// What a wheel event's device is, as the input system configures it.
struct ScrollDevice {
    bool isTouchpad = false; // scrolled with fingers: its events form gestures
    bool naturalScrolling = false; // content follows the fingers (deltas inverted from the device)

    bool operator==(const ScrollDevice&) const = default;
};

// The pointer on the whole screen, including what other applications receive: where it is, which
// buttons are down, its moves, and the mouse downs that go to windows of other applications.
// Locations are in the island's coordinates (origin at the bottom-left corner of the primary
// screen, y up). Signals are delivered on the main thread.
class GlobalInput : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~GlobalInput() override = default;

    // False when the backend cannot watch the pointer at all; `unavailableReason` says why.
    virtual bool isAvailable() const = 0;
    virtual QString unavailableReason() const = 0;

    // The pointer's location as of the latest pointer activity.
    virtual QPointF pointerLocation() const = 0;
    // A mouse event delivered to one of this application's windows says where the pointer is. A
    // backend that learns of pointer activity on its own channel may hear of it only after that
    // window's event has been handled, so the event's location is taken as the latest one.
    virtual void pointerSeen(QPointF location) = 0;
    // A press delivered to one of this application's windows, by the window system's time of it
    // (`QInputEvent::timestamp`). A backend that hears of presses on its own channel may read this
    // one only after the pointer has moved on, and must not then report it as a press outside.
    virtual void pressSeen(quint64 time) { Q_UNUSED(time); }
    // The mouse buttons held down as of the latest pointer activity (wheel buttons never count).
    virtual Qt::MouseButtons pressedMouseButtons() const = 0;

    // The device a wheel event came from, by its system identifier (`QPointingDevice::systemId`);
    // an unknown device is a plain wheel without natural scrolling.
    virtual ScrollDevice scrollDevice(qint64 deviceId) const = 0;

signals:
    // The pointer moved or dragged, anywhere (over this application's windows too); at most once
    // per turn of the event loop however many moves arrived.
    void pointerMoved(QPointF location);
    // A mouse button went down over a window of another application (or the desktop). Presses
    // over this application's own windows are not reported here: those windows receive them.
    // Wheel "buttons" are never mouse downs.
    void mouseDownOutside(Qt::MouseButton button, QPointF location);
    // The buttons held changed (over any window), as `pressedMouseButtons` now tells.
    void buttonsChanged(Qt::MouseButtons buttons);
};

} // namespace vesk
