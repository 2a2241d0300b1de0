#pragma once

#include "vesk/platform/AccessibilityTree.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QDBusServiceWatcher;

namespace vesk {

class NotificationsAdaptor;

// vesk as the desktop's notification server (org.freedesktop.Notifications). Each live
// notification is shown as a banner element in an accessibility tree shaped like the one vesk reads
// banners from: an application "com.apple.notificationcenterui" (this process) with one window of
// subrole "AXSystemDialog" whose position may be set but is drawn by no one, holding one
// "AXNotificationCenterBanner" per notification, oldest first, with its texts, an "AXPress" (the
// client's default action), an "AXCancel" and a "Name:<label>" action per other client action.
//
// The bus name is requested without queueing; while another server owns it, banners cannot be read
// and the tree says why; when it frees, the name is requested again. Switched off, the name is
// released so another server can show what is sent meanwhile. Main thread.
class FreedesktopNotificationServer final : public QObject {
    Q_OBJECT
public:
    static constexpr auto serviceName = "org.freedesktop.Notifications";
    static constexpr auto objectPath = "/org/freedesktop/Notifications";
    // Closing reasons of the protocol.
    enum Reason : uint { expired = 1, dismissed = 2, closedByCall = 3 };

    // `desktopEntryName` gives the Name of a desktop entry by id (the "desktop-entry" hint). Made
    // switched off, the name is not requested until setEnabled(true).
    FreedesktopNotificationServer(AccessibilityTree& tree, QDBusConnection bus,
                                  std::function<std::optional<QString>(const QString&)> desktopEntryName = {},
                                  bool enabled = true, QObject* parent = nullptr);
    ~FreedesktopNotificationServer() override;

    // Requests the name (on) or releases it (off).
    void setEnabled(bool enabled);
    bool ownsName() const { return m_ownsName; }
    // Why banners cannot be read, or nothing.
    std::optional<QString> unavailableReason() const { return m_tree.unavailableReason(); }
    qsizetype liveCount() const { return m_live.size(); }

    // The protocol's methods (called by the adaptor).
    uint notify(const QString& appName, uint replacesID, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    void closeNotification(uint id);

    // Limits on what a client may send.
    static constexpr qsizetype maxTextLength = 4096;
    static constexpr qsizetype maxAppNameLength = 256;
    static constexpr qsizetype maxActions = 16;

    // The text without markup tags, with the protocol's entities decoded.
    static QString stripMarkup(const QString& text);

signals:
    void availabilityChanged();
    void notificationClosed(uint id, uint reason);
    void actionInvoked(uint id, const QString& actionKey);

private:
    struct Live {
        AXElement element;
        QStringList actionKeys; // "default" first when the client gave one
        std::unique_ptr<QTimer> timeout;
    };

    void requestName();
    void releaseName();
    void setUnavailable(std::optional<QString> reason);
    uint nextID();
    void fill(uint id, const QString& appName, const QString& summary, const QString& body, const QList<std::pair<QString, QString>>& actions);
    void close(uint id, uint reason);
    void invoke(uint id, const QString& key);

    AccessibilityTree& m_tree;
    QDBusConnection m_bus;
    std::function<std::optional<QString>(const QString&)> m_desktopEntryName;
    NotificationsAdaptor* m_adaptor = nullptr;
    QDBusServiceWatcher* m_watcher = nullptr;
    AXElement m_application;
    AXElement m_window;
    bool m_enabled = true;
    bool m_ownsName = false;
    uint m_lastID = 0;
    std::map<uint, Live> m_live;
};

} // namespace vesk
