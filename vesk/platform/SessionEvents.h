#pragma once

#include <QObject>
#include <QString>

namespace vesk {

// Whether anybody can see the screen: the displays sleeping, the user's session handed to
// another user or the login screen, the screen locked; and the whole system going to sleep and
// waking. Signals are delivered on the main thread, each only when its state actually changed.
class SessionEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SessionEvents() override = default;

    // False when the backend cannot observe the session at all; `unavailableReason` says why.
    virtual bool isAvailable() const = 0;
    virtual QString unavailableReason() const = 0;

signals:
    void displaysAsleepChanged(bool asleep);
    void sessionActiveChanged(bool active);
    void lockedChanged(bool locked);
    void systemWillSleep();
    void systemDidWake();
};

} // namespace vesk
