/*
 * Carries bus calls to the intake and the server's signals back to the bus. A Notify is measured
 * first, then prepared and queued, and the id the intake gives is the reply; a CloseNotification
 * joins the same queue. As a child of the intake's front object, the adaptor moves to the intake's
 * thread with it, so its slots run there and not on the server's thread. A refused call is
 * answered with an error message in place of an id.
 */
#pragma once

#include "vesk/platform/linux/FreedesktopNotificationServer.h"
#include "vesk/platform/linux/NotificationIntake.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>

#include <algorithm>
#include <initializer_list>

namespace vesk {

// The interface as the bus sees it, served on the intake's thread; everything it receives goes
// through the server's checks. A call larger than any notification needs is refused with an error
// before anything is made of it.
class NotificationsAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    NotificationsAdaptor(NotificationIntake* intake, FreedesktopNotificationServer* server, QDBusConnection bus)
        : QDBusAbstractAdaptor(intake->front()), m_intake(intake), m_bus(std::move(bus))
    {
        // The server emits on its own thread while this object lives on the intake's, so these
        // automatic connections queue each signal and it leaves for the bus from the intake's
        // thread.
        connect(server, &FreedesktopNotificationServer::notificationClosed, this, &NotificationsAdaptor::NotificationClosed);
        connect(server, &FreedesktopNotificationServer::actionInvoked, this, &NotificationsAdaptor::ActionInvoked);
        connect(server, &FreedesktopNotificationServer::notificationReplied, this, &NotificationsAdaptor::NotificationReplied);
    }

public slots:
    uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int expire_timeout, const QDBusMessage& message)
    {
        if (tooLarge({app_name, app_icon, summary, body}, actions, hints))
            return refuse(message, QDBusError::LimitsExceeded, QStringLiteral("notification too large"));
        // Preparing happens before the intake takes its lock, so a slow picture holds up neither
        // the queue nor the server's thread.
        const uint id = m_intake->take(
            FreedesktopNotificationServer::prepare(app_name, replaces_id, summary, body, actions, hints, expire_timeout, app_icon));
        // The intake skips 0 when it counts up ids, so 0 can only mean that it has stopped.
        return id != 0 ? id : refuse(message, QDBusError::Failed, QStringLiteral("the notification server is quitting"));
    }
    void CloseNotification(uint id) { m_intake->takeClose(id); }
    QStringList GetCapabilities()
    {
        return {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("icon-static"), QStringLiteral("inline-reply")};
    }
    QString GetServerInformation(QString& vendor, QString& version, QString& spec_version)
    {
        vendor = QStringLiteral("vesk");
        version = QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral("1.0") : QCoreApplication::applicationVersion();
        spec_version = QStringLiteral("1.2");
        return QStringLiteral("vesk");
    }

signals:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString& action_key);
    void NotificationReplied(uint id, const QString& text);

public:
    // What no notification needs: a text of a mebibyte, or thousands of actions or hints. A picture's
    // bytes are not counted; the server bounds those by the picture's size.
    static constexpr qsizetype maxCallTextLength = 1024 * 1024;
    // Actions arrive as a flat list of key and label in turn, so 4096 entries are 2048 actions.
    static constexpr qsizetype maxCallEntries = 4096;
    static bool tooLarge(std::initializer_list<QStringView> texts, const QStringList& actions, const QVariantMap& hints)
    {
        if (actions.size() > maxCallEntries || hints.size() > maxCallEntries)
            return true;
        // Action texts are added up, while the other texts are each measured alone: two actions of
        // 600,000 characters are refused, a summary and a body of that length pass.
        qsizetype actionText = 0;
        for (const QString& action : actions)
            actionText += action.size();
        if (actionText > maxCallTextLength)
            return true;
        return std::any_of(texts.begin(), texts.end(), [](QStringView text) { return text.size() > maxCallTextLength; });
    }

private:
    uint refuse(const QDBusMessage& message, QDBusError::ErrorType type, const QString& why)
    {
        // Marks the call as answered by hand; without it Qt would also send the 0 returned below
        // as a normal reply.
        message.setDelayedReply(true);
        m_bus.send(message.createErrorReply(type, why));
        return 0;
    }

    // Not owned: the intake deletes the front object, and this adaptor with it.
    NotificationIntake* m_intake;
    QDBusConnection m_bus;
};

} // namespace vesk
