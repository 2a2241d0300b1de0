/*
 * Turns D-Bus signals into session events. The constructor subscribes on whichever buses are
 * connected; the session object is given or looked up asynchronously, and its signals are
 * subscribed to once its path is known. Lock, activity and display state then pass through
 * setLocked, setActive and updateAsleep, which compare with the stored value and emit only on a
 * change, so two sources reporting the same thing give one event.
 */
#include "vesk/platform/linux/LogindSessionEvents.h"
#include "vesk/platform/linux/DBusProperties.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

#include <unistd.h>

namespace vesk {

namespace {

const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString login1Path = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");

} // namespace

LogindSessionEvents::LogindSessionEvents(QDBusConnection systemBus, QDBusConnection sessionBus, QString sessionPath,
                                         QObject* parent)
    : SessionEvents(parent)
    , m_system(std::move(systemBus))
    , m_session(std::move(sessionBus))
{
    if (m_system.isConnected()) {
        m_system.connect(login1, login1Path, managerInterface, QStringLiteral("PrepareForSleep"), this,
                         SLOT(onPrepareForSleep(bool)));
        if (sessionPath.isEmpty())
            resolveSession();
        else
            followSession(sessionPath);
    }
    if (m_session.isConnected()) {
        m_session.connect(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
                          QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"), this,
                          SLOT(onScreenSaverActiveChanged(bool)));
        // Both screen savers feed the same slot and flag. Where a desktop announces one change
        // under both names, the second signal alters nothing and is dropped in updateAsleep.
        m_session.connect(QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("/org/gnome/ScreenSaver"),
                          QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("ActiveChanged"), this,
                          SLOT(onScreenSaverActiveChanged(bool)));
    }
}

LogindSessionEvents::~LogindSessionEvents() = default;

bool LogindSessionEvents::isAvailable() const
{
    // One bus is enough: without the system bus the screen saver still reports, and without the
    // session bus logind does.
    return m_system.isConnected() || m_session.isConnected();
}

QString LogindSessionEvents::unavailableReason() const
{
    if (isAvailable())
        return {};
    return QStringLiteral("neither the D-Bus system bus (logind) nor the session bus (screen saver) is reachable");
}

void LogindSessionEvents::resolveSession()
{
    // Asynchronous, so a slow or missing logind never holds up the start.
    QPointer<LogindSessionEvents> self(this);
    // Asks the manager for a session path and follows it. An error, an empty path or no reply
    // within 2 seconds runs `otherwise`, if there is one.
    auto ask = [self](const QString& method, const QVariant& argument, std::function<void()> otherwise) {
        if (!self)
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(login1, login1Path, managerInterface, method);
        call << argument;
        auto* watcher = new QDBusPendingCallWatcher(self->m_system.asyncCall(call, 2000), self);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, self,
                         [self, otherwise = std::move(otherwise)](QDBusPendingCallWatcher* w) {
                             w->deleteLater();
                             QDBusPendingReply<QDBusObjectPath> reply = *w;
                             if (!self)
                                 return;
                             if (reply.isValid() && !reply.value().path().isEmpty())
                                 self->followSession(reply.value().path());
                             else if (otherwise)
                                 otherwise();
                         });
    };
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    // The session id is tried only after the process id has failed. That second call has no
    // fallback, so if it fails too, no session is followed and only sleep and screen saver signals
    // arrive.
    ask(QStringLiteral("GetSessionByPID"), QVariant::fromValue(uint(::getpid())), [ask, id] {
        if (!id.isEmpty())
            ask(QStringLiteral("GetSession"), id, {});
    });
}

void LogindSessionEvents::followSession(const QString& path)
{
    // The first path wins. Following a second one would feed two sessions' signals into the same
    // slots and mix their states.
    if (!m_sessionPath.isEmpty())
        return;
    m_sessionPath = path;
    m_system.connect(login1, path, sessionInterface, QStringLiteral("Lock"), this, SLOT(onLock()));
    m_system.connect(login1, path, sessionInterface, QStringLiteral("Unlock"), this, SLOT(onUnlock()));
    m_system.connect(login1, path, dbusPropertiesInterface(), QStringLiteral("PropertiesChanged"), this,
                     SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList)));
}

void LogindSessionEvents::onPrepareForSleep(bool start)
{
    m_preparingForSleep = start;
    // The order is mirrored: listeners hear systemWillSleep before the displays go to sleep, and
    // systemDidWake after they are awake again.
    if (start)
        emit systemWillSleep();
    updateAsleep();
    if (!start)
        emit systemDidWake();
}

void LogindSessionEvents::onLock()
{
    setLocked(true);
}

void LogindSessionEvents::onUnlock()
{
    setLocked(false);
}

void LogindSessionEvents::onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                     const QStringList&)
{
    // This signal is shared by all interfaces of the object, so a property of the same name on
    // another one must not be taken for the session's.
    if (interface != sessionInterface)
        return;
    if (const auto it = changed.find(QStringLiteral("Active")); it != changed.end())
        setActive(it->toBool());
    if (const auto it = changed.find(QStringLiteral("LockedHint")); it != changed.end())
        setLocked(it->toBool());
}

void LogindSessionEvents::onScreenSaverActiveChanged(bool active)
{
    m_screenSaverActive = active;
    updateAsleep();
}

void LogindSessionEvents::updateAsleep()
{
    // Either cause is enough. If the screen saver starts, then the system sleeps and wakes, the
    // result stays true throughout, and false is emitted only when the screen saver ends.
    const bool asleep = m_preparingForSleep || m_screenSaverActive;
    // The new value is stored before the signal goes out, so a listener that triggers another
    // update is compared with the current state.
    if (std::exchange(m_asleep, asleep) != asleep)
        emit displaysAsleepChanged(asleep);
}

void LogindSessionEvents::setLocked(bool locked)
{
    if (std::exchange(m_locked, locked) != locked)
        emit lockedChanged(locked);
}

void LogindSessionEvents::setActive(bool active)
{
    if (std::exchange(m_active, active) != active)
        emit sessionActiveChanged(active);
}

} // namespace vesk
