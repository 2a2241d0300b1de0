#pragma once

#include "vesk/platform/SessionEvents.h"

#include <QDBusConnection>
#include <QStringList>
#include <QVariantMap>

namespace vesk {

// Session events from D-Bus: systemd-logind on the system bus (the manager's PrepareForSleep, the
// session's Lock and Unlock and its Active and LockedHint properties) and the screen saver on the
// session bus (ActiveChanged of org.freedesktop.ScreenSaver and of GNOME's org.gnome.ScreenSaver).
// The displays count as asleep while the system prepares for sleep or the screen saver is active.
// Nothing is polled: every state comes from a signal.
class LogindSessionEvents final : public SessionEvents {
    Q_OBJECT
public:
    // `sessionPath`: the logind session object to follow; empty asks logind for this process's
    // session (by process id, then by $XDG_SESSION_ID).
    explicit LogindSessionEvents(QDBusConnection systemBus = QDBusConnection::systemBus(),
                                 QDBusConnection sessionBus = QDBusConnection::sessionBus(),
                                 QString sessionPath = {}, QObject* parent = nullptr);
    ~LogindSessionEvents() override;

    bool isAvailable() const override;
    QString unavailableReason() const override;

    // The logind session followed, once known.
    QString sessionPath() const { return m_sessionPath; }

private slots:
    void onPrepareForSleep(bool start);
    void onLock();
    void onUnlock();
    void onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void onScreenSaverActiveChanged(bool active);

private:
    void resolveSession();
    void followSession(const QString& path);
    void updateAsleep();
    void setLocked(bool locked);
    void setActive(bool active);

    QDBusConnection m_system;
    QDBusConnection m_session;
    QString m_sessionPath;
    bool m_preparingForSleep = false;
    bool m_screenSaverActive = false;
    bool m_asleep = false;
    bool m_locked = false;
    bool m_active = true;
};

} // namespace vesk
