#include "vesk/platform/linux/FreedesktopNotificationServer.h"

#include "vesk/platform/linux/NotificationsAdaptor.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QRegularExpression>

namespace vesk {

namespace {

const QString kService = QString::fromLatin1(FreedesktopNotificationServer::serviceName);
const QString kPath = QString::fromLatin1(FreedesktopNotificationServer::objectPath);

QString capped(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    qsizetype cut = length;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

} // namespace

FreedesktopNotificationServer::FreedesktopNotificationServer(AccessibilityTree& tree, QDBusConnection bus,
                                                             std::function<std::optional<QString>(const QString&)> desktopEntryName,
                                                             bool enabled, QObject* parent)
    : QObject(parent)
    , m_tree(tree)
    , m_bus(std::move(bus))
    , m_desktopEntryName(std::move(desktopEntryName))
    , m_enabled(enabled)
{
    m_tree.setReadingDescription(QStringLiteral("Read from the notifications applications send to vesk, the desktop's notification server"));
    m_application = m_tree.addApplication(QCoreApplication::applicationPid(), QStringLiteral("com.apple.notificationcenterui"));
    m_window = m_tree.addElement(m_application);
    m_tree.setValue(m_window, QStringLiteral("AXRole"), QStringLiteral("AXWindow"));
    m_tree.setValue(m_window, QStringLiteral("AXSubrole"), QStringLiteral("AXSystemDialog"));
    // Settable so vesk can move it out of sight and back; nothing draws it, so only the value changes.
    m_tree.setValue(m_window, QStringLiteral("AXPosition"), QPointF(0, 0), true);
    m_tree.setValue(m_window, QStringLiteral("AXSize"), QSizeF(0, 0));

    m_adaptor = new NotificationsAdaptor(this);
    m_watcher = new QDBusServiceWatcher(kService, m_bus, QDBusServiceWatcher::WatchForUnregistration, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        if (m_enabled && !m_ownsName)
            requestName();
    });
    if (!m_bus.isConnected()) {
        setUnavailable(QStringLiteral("no session bus to serve notifications on"));
        return;
    }
    m_bus.registerObject(kPath, this, QDBusConnection::ExportAdaptors);
    if (m_enabled)
        requestName();
}

FreedesktopNotificationServer::~FreedesktopNotificationServer()
{
    releaseName();
    m_bus.unregisterObject(kPath);
    m_tree.removeApplication(QCoreApplication::applicationPid());
}

void FreedesktopNotificationServer::setUnavailable(std::optional<QString> reason)
{
    if (m_tree.unavailableReason() == reason)
        return;
    m_tree.setUnavailableReason(std::move(reason));
    emit availabilityChanged();
}

void FreedesktopNotificationServer::requestName()
{
    if (!m_bus.isConnected() || m_ownsName)
        return;
    QDBusConnectionInterface* bus = m_bus.interface();
    const auto reply = bus->registerService(kService, QDBusConnectionInterface::DontQueueService,
                                            QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_ownsName = true;
        setUnavailable(std::nullopt);
        return;
    }
    const QString owner = bus->serviceOwner(kService).value();
    const auto because = [](const QString& name) {
        return QStringLiteral("another notification server owns org.freedesktop.Notifications (%1)").arg(name);
    };
    setUnavailable(because(owner.isEmpty() ? QStringLiteral("unknown") : owner));
    if (owner.isEmpty())
        return;
    // Name it by what it calls itself, without waiting on it here.
    QDBusMessage ask = QDBusMessage::createMethodCall(owner, kPath, kService, QStringLiteral("GetServerInformation"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, because, owner](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QString, QString, QString, QString> info = *w;
        if (!m_ownsName && info.isValid() && !info.argumentAt<0>().isEmpty()
            && m_tree.unavailableReason() == because(owner))
            setUnavailable(because(info.argumentAt<0>().left(64)));
    });
}

void FreedesktopNotificationServer::releaseName()
{
    if (!m_ownsName)
        return;
    m_bus.interface()->unregisterService(kService);
    m_ownsName = false;
}

void FreedesktopNotificationServer::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (enabled)
        requestName();
    else
        releaseName();
}

QString FreedesktopNotificationServer::stripMarkup(const QString& text)
{
    static const QRegularExpression tags(QStringLiteral("<[^<>]*>"));
    QString plain = text;
    plain.remove(tags);
    plain.replace(QLatin1String("&lt;"), QLatin1String("<"));
    plain.replace(QLatin1String("&gt;"), QLatin1String(">"));
    plain.replace(QLatin1String("&quot;"), QLatin1String("\""));
    plain.replace(QLatin1String("&apos;"), QLatin1String("'"));
    plain.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return plain;
}

uint FreedesktopNotificationServer::nextID()
{
    do {
        ++m_lastID;
    } while (m_lastID == 0 || m_live.count(m_lastID));
    return m_lastID;
}

uint FreedesktopNotificationServer::notify(const QString& appName, uint replacesID, const QString& summary, const QString& body,
                                           const QStringList& actions, const QVariantMap& hints, int expireTimeout)
{
    QString app = capped(stripMarkup(appName), maxAppNameLength).trimmed();
    if (app.isEmpty() && m_desktopEntryName) {
        const QVariant entry = hints.value(QStringLiteral("desktop-entry"));
        if (entry.metaType().id() == QMetaType::QString && !entry.toString().isEmpty())
            app = capped(m_desktopEntryName(capped(entry.toString(), maxAppNameLength)).value_or(QString()), maxAppNameLength);
    }
    const QVariant urgency = hints.value(QStringLiteral("urgency"));
    const bool critical = urgency.metaType().id() == QMetaType::UChar && urgency.value<uchar>() == 2;

    // Actions come in (key, label) pairs; an unpaired last key is ignored.
    QList<std::pair<QString, QString>> pairs;
    for (qsizetype i = 0; i + 1 < actions.size() && pairs.size() < maxActions; i += 2)
        pairs.append({capped(actions[i], maxAppNameLength), capped(stripMarkup(actions[i + 1]), maxAppNameLength)});

    uint id = replacesID;
    const bool replacing = replacesID != 0 && m_live.count(replacesID);
    if (!replacing) {
        id = nextID();
        Live live;
        live.element = m_tree.addElement(m_window);
        m_live.emplace(id, std::move(live));
    }
    fill(id, app, capped(stripMarkup(summary), maxTextLength), capped(stripMarkup(body), maxTextLength), pairs);

    Live& live = m_live.at(id);
    live.timeout.reset();
    // -1: the server's choice, as long as vesk keeps a banner's element; 0 or critical: until closed.
    const int milliseconds = expireTimeout < 0 ? 60000 : expireTimeout;
    if (milliseconds > 0 && !critical) {
        live.timeout = std::make_unique<QTimer>();
        live.timeout->setSingleShot(true);
        connect(live.timeout.get(), &QTimer::timeout, this, [this, id] { close(id, expired); });
        live.timeout->start(milliseconds);
    }
    if (!replacing && m_tree.children(m_window).size() == 1)
        m_tree.post(m_window, QStringLiteral("AXWindowCreated"));
    m_tree.post(live.element, QStringLiteral("AXCreated"));
    return id;
}

void FreedesktopNotificationServer::fill(uint id, const QString& appName, const QString& summary, const QString& body,
                                         const QList<std::pair<QString, QString>>& actions)
{
    Live& live = m_live.at(id);
    const AXElement e = live.element;
    for (const AXElement& child : m_tree.children(e))
        m_tree.removeElement(child);
    QStringList description;
    for (const QString& part : {appName, summary, body})
        if (!part.isEmpty())
            description << part;
    m_tree.setValue(e, QStringLiteral("AXRole"), QStringLiteral("AXGroup"));
    m_tree.setValue(e, QStringLiteral("AXSubrole"), QStringLiteral("AXNotificationCenterBanner"));
    m_tree.setValue(e, QStringLiteral("AXDescription"), description.join(QStringLiteral(", ")));
    for (const auto& [identifier, text] : {std::pair{QStringLiteral("title"), summary}, std::pair{QStringLiteral("body"), body}}) {
        const AXElement t = m_tree.addElement(e);
        m_tree.setValue(t, QStringLiteral("AXRole"), QStringLiteral("AXStaticText"));
        m_tree.setValue(t, QStringLiteral("AXIdentifier"), identifier);
        m_tree.setValue(t, QStringLiteral("AXValue"), text);
    }

    // Performed from any thread; the work happens on the server's thread.
    const auto later = [this, id](QString key) {
        return [this, id, key] {
            QMetaObject::invokeMethod(this, [this, id, key] { key.isEmpty() ? close(id, dismissed) : invoke(id, key); },
                                      Qt::QueuedConnection);
            return AXError::success;
        };
    };
    live.actionKeys.clear();
    QList<AccessibilityTree::Action> treeActions;
    QString defaultKey;
    for (const auto& [key, label] : actions)
        if (key == QLatin1String("default"))
            defaultKey = key;
    treeActions.append({QStringLiteral("AXPress"), QStringLiteral("open"), later(defaultKey)});
    treeActions.append({QStringLiteral("AXCancel"), QStringLiteral("close"), later(QString())});
    for (const auto& [key, label] : actions) {
        live.actionKeys << key;
        if (key != QLatin1String("default") && !key.isEmpty())
            treeActions.append({QStringLiteral("Name:") + label, label, later(key)});
    }
    m_tree.setActions(e, treeActions);
}

void FreedesktopNotificationServer::invoke(uint id, const QString& key)
{
    const auto it = m_live.find(id);
    if (it == m_live.end() || !it->second.actionKeys.contains(key))
        return;
    emit actionInvoked(id, key);
    close(id, dismissed);
}

void FreedesktopNotificationServer::closeNotification(uint id)
{
    close(id, closedByCall);
}

void FreedesktopNotificationServer::close(uint id, uint reason)
{
    const auto it = m_live.find(id);
    if (it == m_live.end())
        return;
    const AXElement element = it->second.element;
    m_live.erase(it);
    m_tree.removeElement(element);
    emit notificationClosed(id, reason);
}

} // namespace vesk
