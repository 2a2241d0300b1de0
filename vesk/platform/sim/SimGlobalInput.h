#pragma once

#include "vesk/platform/GlobalInput.h"

#include <QHash>

namespace vesk {

// The pointer driven by a test: moves, presses and releases over windows of other applications or
// of this one, and the devices wheel events come from.
class SimGlobalInput final : public GlobalInput {
    Q_OBJECT
public:
    using GlobalInput::GlobalInput;

    bool isAvailable() const override { return true; }
    QString unavailableReason() const override { return {}; }
    QPointF pointerLocation() const override { return m_location; }
    void pointerSeen(QPointF location) override { m_location = location; }
    Qt::MouseButtons pressedMouseButtons() const override { return m_buttons; }
    ScrollDevice scrollDevice(qint64 deviceId) const override { return m_devices.value(deviceId); }

    // Moves (or, with a button held, drags) the pointer and announces it.
    void moveTo(const QPointF& location);
    // Presses a button where the pointer is; announced as a mouse down outside unless the pointer
    // is over one of this application's windows.
    void press(Qt::MouseButton button, bool overOwnWindow = false);
    void release(Qt::MouseButton button);
    void setScrollDevice(qint64 deviceId, ScrollDevice device) { m_devices.insert(deviceId, device); }

private:
    QPointF m_location;
    Qt::MouseButtons m_buttons;
    QHash<qint64, ScrollDevice> m_devices;
};

} // namespace vesk
