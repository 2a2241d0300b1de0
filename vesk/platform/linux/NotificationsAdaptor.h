#pragma once

#include "vesk/platform/linux/FreedesktopNotificationServer.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>

namespace vesk {

// The interface as the bus sees it; everything it receives goes through the server's checks.
class NotificationsAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit NotificationsAdaptor(FreedesktopNotificationServer* server) : QDBusAbstractAdaptor(server), m_server(server)
    {
        connect(server, &FreedesktopNotificationServer::notificationClosed, this, &NotificationsAdaptor::NotificationClosed);
        connect(server, &FreedesktopNotificationServer::actionInvoked, this, &NotificationsAdaptor::ActionInvoked);
        connect(server, &FreedesktopNotificationServer::notificationReplied, this, &NotificationsAdaptor::NotificationReplied);
    }

public slots:
    uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int expire_timeout)
    {
        return m_server->notify(app_name, replaces_id, summary, body, actions, hints, expire_timeout, app_icon);
    }
    void CloseNotification(uint id) { m_server->closeNotification(id); }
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

private:
    FreedesktopNotificationServer* m_server;
};

} // namespace vesk
