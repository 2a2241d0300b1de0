#include "vesk/platform/linux/FreedesktopNotificationServer.h"
#include "vesk/platform/linux/PostedCallApps.h"

#include "vesk/platform/linux/BusReadLimit.h"
#include "vesk/platform/linux/NotificationImageHints.h"
#include "vesk/platform/linux/NotificationIntake.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QThread>

#include <algorithm>

namespace vesk {

namespace {

const QString kService = QString::fromLatin1(FreedesktopNotificationServer::serviceName);
const QString kPath = QString::fromLatin1(FreedesktopNotificationServer::objectPath);

// An icon named by its file rather than by a theme.
bool isFileIcon(const QString& appIcon)
{
    return appIcon.startsWith(u'/') || appIcon.startsWith(QLatin1String("file:"));
}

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
    // A reader keeps what it read of banners that did not change: a scan then costs what changed,
    // not every live banner's texts.
    m_tree.countChanges();
    m_application = m_tree.addApplication(QCoreApplication::applicationPid(), QStringLiteral("com.apple.notificationcenterui"));
    m_window = m_tree.addElement(m_application);
    m_tree.setValue(m_window, QStringLiteral("AXRole"), QStringLiteral("AXWindow"));
    m_tree.setValue(m_window, QStringLiteral("AXSubrole"), QStringLiteral("AXSystemDialog"));
    // Settable so vesk can move it out of sight and back; nothing draws it, so only the value changes.
    m_tree.setValue(m_window, QStringLiteral("AXPosition"), QPointF(0, 0), true);
    m_tree.setValue(m_window, QStringLiteral("AXSize"), QSizeF(bannerWidth, 0));
    // Banner frames are kept as offsets in the window, so moving the window (vesk parks it out of
    // sight and back for every picture it takes) moves them all without touching one.
    m_tree.setOnClientWrite([this](const AXElement& element, const QString& attribute) {
        std::function<void()> work;
        if (attribute == QLatin1String(bannerTakenAttribute))
            work = [this, element] { takenByReader(element); };
        else
            return;
        if (QThread::currentThread() == thread())
            work();
        else
            QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
    });

    m_intake = std::make_unique<NotificationIntake>(*this, m_bus);
    m_watcher = new QDBusServiceWatcher(kService, m_bus, QDBusServiceWatcher::WatchForUnregistration, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        if (m_enabled && !m_ownsName)
            requestName();
    });
    if (!m_bus.isConnected()) {
        setUnavailable(QStringLiteral("no session bus to serve notifications on"));
        return;
    }
    liftBusReadLimit(m_bus);
    m_bus.registerObject(kPath, m_intake->front(), QDBusConnection::ExportAdaptors);
    m_intake->start();
    if (m_enabled)
        requestName();
}

FreedesktopNotificationServer::~FreedesktopNotificationServer()
{
    m_tree.setOnClientWrite({});
    releaseName();
    m_bus.unregisterObject(kPath);
    m_intake.reset();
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

QString FreedesktopNotificationServer::stripMarkup(QStringView text)
{
    // One pass each, so the work follows the text's length: a tag is "<" up to the next ">" with no
    // "<" between; what stays then has its entities decoded, "&amp;" last so nothing is decoded twice.
    QString untagged;
    untagged.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == u'<') {
            qsizetype end = i + 1;
            while (end < text.size() && text[end] != u'<' && text[end] != u'>')
                ++end;
            if (end < text.size() && text[end] == u'>') {
                i = end + 1;
                continue;
            }
        }
        untagged += text[i++];
    }
    static const std::pair<QLatin1StringView, QChar> entities[] = {
        {QLatin1StringView("&lt;"), u'<'},    {QLatin1StringView("&gt;"), u'>'},   {QLatin1StringView("&quot;"), u'"'},
        {QLatin1StringView("&apos;"), u'\''}, {QLatin1StringView("&amp;"), u'&'},
    };
    QString plain;
    plain.reserve(untagged.size());
    const QStringView rest(untagged);
    for (qsizetype i = 0; i < rest.size();) {
        if (rest[i] == u'&') {
            const QStringView here = rest.mid(i);
            const auto entity = std::find_if(std::begin(entities), std::end(entities),
                                             [&](const auto& e) { return here.startsWith(e.first); });
            if (entity != std::end(entities)) {
                plain += entity->second;
                i += entity->first.size();
                continue;
            }
        }
        plain += rest[i++];
    }
    return plain;
}

QString FreedesktopNotificationServer::plainText(const QString& text, qsizetype length)
{
    // Markup only ever shortens a text, so a stretch some times the kept length holds what any sane
    // text shows, and bounds the work for one that is not sane.
    QStringView head = QStringView(text).left(length * markupMargin);
    if (head.size() < text.size()) {
        if (!head.isEmpty() && head.back().isHighSurrogate())
            head.chop(1);
        // A tag cut in two is no text.
        const qsizetype open = head.lastIndexOf(u'<');
        if (open >= 0 && open > head.lastIndexOf(u'>'))
            head = head.left(open);
    }
    return capped(stripMarkup(head), length);
}

void FreedesktopNotificationServer::setDesktopEntryIcon(std::function<std::optional<QString>(const QString&, const QString&)> lookup)
{
    m_desktopEntryIcon = std::move(lookup);
}

QString FreedesktopNotificationServer::pictureSource(const QImage& image)
{
    // Equal pictures, whatever file or message they came in, are one icon.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QByteArrayView bytes(reinterpret_cast<const char*>(pixels.constBits()), pixels.sizeInBytes());
    const size_t digest = qHashBits(bytes.data(), size_t(bytes.size()), size_t(pixels.width()) * 65537u + size_t(pixels.height()));
    return QStringLiteral("#%1").arg(quint64(digest), 16, 16, QLatin1Char('0'));
}

QString FreedesktopNotificationServer::undrawnSource(const QString& named)
{
    // A path may run long; what names it stays short.
    if (named.size() <= maxIconSourceLength)
        return named;
    return QStringLiteral("named#%1").arg(quint64(qHash(named, 0x5eed)), 16, 16, QLatin1Char('0'));
}

FreedesktopNotificationServer::BannerIcon FreedesktopNotificationServer::iconFor(const Call& call, const QString& appName) const
{
    const int pixels = int(iconFrame.width() * 2);
    // What the notification brought comes first: an "image-path" naming an icon, before app_icon as
    // the protocol ranks them; each is named by what it is, so two notifications that brought the
    // same icon share it and two that brought different ones do not.
    if (call.iconName)
        if (QImage image = NotificationImageHints::icon(*call.iconName, pixels, m_icons); !image.isNull())
            return {std::move(image), *call.iconName};
    if (!call.ownIcon.isNull())
        return {call.ownIcon, pictureSource(call.ownIcon)};
    // A theme's icons are looked up here, on the thread that may use the theme.
    if (!isFileIcon(call.appIcon))
        if (QImage own = NotificationImageHints::icon(call.appIcon, pixels, m_icons); !own.isNull())
            return {std::move(own), call.appIcon};
    // It named an icon nothing here can draw (no theme holds it, no file reads): it is still its
    // own, and never its application's. Its picture, also its own, stands for it; else no image,
    // and the views show the bell.
    if (const QString named = call.iconName.value_or(call.appIcon); !named.isEmpty()) {
        if (!call.picture.isNull())
            return {call.picture, QStringLiteral("picture") + pictureSource(call.picture)};
        return {QImage(), undrawnSource(named)};
    }
    // No icon named: its application's, by its desktop entry, where it has one; else its picture
    // stands for it (and is still its picture).
    if (m_desktopEntryIcon)
        if (const auto name = m_desktopEntryIcon(appName, call.desktopEntry))
            if (QImage entry = NotificationImageHints::icon(*name, pixels, m_icons); !entry.isNull())
                return {std::move(entry), QString()};
    if (!call.picture.isNull())
        return {call.picture, QStringLiteral("picture") + pictureSource(call.picture)};
    return {};
}

FreedesktopNotificationServer::Call FreedesktopNotificationServer::prepare(const QString& appName, uint replacesID, const QString& summary,
                                                                           const QString& body, const QStringList& actions,
                                                                           const QVariantMap& hints, int expireTimeout, const QString& appIcon)
{
    Call call;
    call.answeredAt = QDateTime::currentDateTime();
    call.key = QUuid::createUuid();
    call.replacesID = replacesID;
    call.app = plainText(appName, maxAppNameLength).trimmed();
    const QVariant entry = hints.value(QStringLiteral("desktop-entry"));
    if (entry.metaType().id() == QMetaType::QString)
        call.desktopEntry = capped(entry.toString(), maxAppNameLength);
    const QVariant urgency = hints.value(QStringLiteral("urgency"));
    call.critical = urgency.metaType().id() == QMetaType::UChar && urgency.value<uchar>() == 2;
    // Actions come in (key, label) pairs; an unpaired last key is ignored.
    for (qsizetype i = 0; i + 1 < actions.size() && call.actions.size() < maxActions; i += 2)
        call.actions.append({capped(actions[i], maxAppNameLength), plainText(actions[i + 1], maxAppNameLength)});
    const QVariant categoryHint = hints.value(QStringLiteral("category"));
    if (categoryHint.metaType().id() == QMetaType::QString)
        call.category = capped(categoryHint.toString(), maxAppNameLength);
    call.summary = plainText(summary, maxTextLength);
    call.body = plainText(body, maxTextLength);
    call.expireTimeout = expireTimeout;
    call.appIcon = capped(appIcon, 4096);
    call.iconName = NotificationImageHints::iconName(hints);
    // A file is read here; a theme's icon is looked up on the server's thread.
    if (isFileIcon(call.appIcon))
        call.ownIcon = NotificationImageHints::icon(call.appIcon, int(iconFrame.width() * 2), nullptr);
    if (!call.ending())
        call.picture = NotificationImageHints::picture(hints);
    return call;
}

uint FreedesktopNotificationServer::notify(const QString& appName, uint replacesID, const QString& summary, const QString& body,
                                           const QStringList& actions, const QVariantMap& hints, int expireTimeout,
                                           const QString& appIcon)
{
    Call call = prepare(appName, replacesID, summary, body, actions, hints, expireTimeout, appIcon);
    m_intake->answer(call);
    const uint id = present(std::move(call));
    announceCreated();
    return id;
}

QString FreedesktopNotificationServer::appName(const Call& call) const
{
    if (call.app.isEmpty() && m_desktopEntryName && !call.desktopEntry.isEmpty())
        return capped(m_desktopEntryName(call.desktopEntry).value_or(QString()), maxAppNameLength);
    return call.app;
}

uint FreedesktopNotificationServer::present(Call call)
{
    const QString app = appName(call);
    const CallKind callKind = call.category == QLatin1String("call.incoming") ? CallKind::incoming
                            : call.category == QLatin1String("call")          ? CallKind::ongoing
                                                                              : CallKind::none;
    if (call.category.startsWith(QLatin1String("call")) && m_callApps)
        m_callApps->add(app, call.desktopEntry);
    if (call.ending()) {
        // The call is over: its alert or banner goes, and nothing new is shown.
        std::vector<uint> ended;
        for (const auto& [liveID, live] : m_live)
            if (live.call != CallKind::none && (live.app == app || liveID == call.replacesID))
                ended.push_back(liveID);
        for (const uint liveID : ended)
            close(liveID, closedByCall);
        QMetaObject::invokeMethod(this, [this, id = call.id] { emit notificationClosed(id, closedByCall); }, Qt::QueuedConnection);
        return call.id;
    }

    const uint id = call.id;
    bool replacing = m_live.count(id) > 0;
    // A call alert and a banner are different elements: a notification that changes between them
    // is shown anew under the same id.
    if (replacing && (m_live.at(id).call == CallKind::none) != (callKind == CallKind::none)) {
        m_byElement.remove(m_live.at(id).element.id());
        m_tree.removeElement(m_live.at(id).element);
        m_live.erase(id);
        replacing = false;
        layout();
    }
    if (!replacing) {
        // Closed while it was queued, its id still stands for what was answered.
        m_intake->keepID(id);
        Live live;
        live.element = m_tree.addElement(m_window);
        m_tree.setValue(live.element, QString::fromLatin1(bannerTakenAttribute), false, true);
        m_byElement.insert(live.element.id(), id);
        m_live.emplace(id, std::move(live));
    }
    const bool hadReplyRow = replacing && !m_live.at(id).replyField.isNull();
    {
        Live& live = m_live.at(id);
        BannerIcon icon = iconFor(call, app);
        live.icon = std::move(icon.image);
        live.iconSource = std::move(icon.source);
        live.picture = std::move(call.picture);
        live.desktopEntry = call.desktopEntry;
        live.call = callKind;
        live.app = app;
    }
    if (!replacing && callKind == CallKind::none)
        m_intake->shownAnew(call);
    if (callKind == CallKind::none)
        fill(id, app, call.summary, call.body, call.actions);
    else
        fillCall(id, call.summary, call.body, call.actions);

    Live& live = m_live.at(id);
    live.timeout.reset();
    // -1: the server's choice, as long as vesk keeps a banner's element; 0 or critical: until closed.
    const int milliseconds = call.expireTimeout < 0 ? 60000 : call.expireTimeout;
    live.expireAfter = milliseconds > 0 && !call.critical ? milliseconds : 0;
    // A banner is not expired before the reader took it (vesk keeps no other copy); a call alert is
    // the call side's, read while it rings.
    if (live.taken || live.call != CallKind::none)
        startExpiry(id, live);
    if (!replacing)
        placeLast(live.element);
    else if (hadReplyRow)
        layout();
    else {
        // Same place, same height: only its own frames are set again.
        const auto at = m_tree.value(live.element, QStringLiteral("AXPosition"));
        if (const QPointF* p = at ? std::get_if<QPointF>(&*at) : nullptr)
            place(live, *p - windowFrame().topLeft());
        else
            layout();
    }
    // Each live notification is one child of the window: the first makes the window appear.
    if (!replacing && m_live.size() == 1)
        m_tree.post(m_window, QStringLiteral("AXWindowCreated"));
    m_created = live.element;
    return id;
}

void FreedesktopNotificationServer::announceCreated()
{
    // One announcement for a batch: an observer looks at the window again, and finds them all.
    if (m_created.isNull())
        return;
    if (m_tree.contains(m_created))
        m_tree.post(m_created, QStringLiteral("AXCreated"));
    m_created = AXElement();
}

FreedesktopNotificationServer::UnreadList FreedesktopNotificationServer::unreadList() const
{
    UnreadList unread = m_intake->unread();
    // Those without a name of their own are named by their desktop entry here, once per entry.
    for (auto it = unread.appCounts.cbegin(); it != unread.appCounts.cend(); ++it)
        if (it.key().first.isEmpty()) {
            Call named;
            named.desktopEntry = it.key().second;
            unread.names.insert(it.key(), appName(named));
        }
    return unread;
}

QStringList FreedesktopNotificationServer::UnreadList::apps() const
{
    QStringList out;
    for (auto it = appCounts.cbegin(); it != appCounts.cend(); ++it)
        if (const QString name = it.key().first.isEmpty() ? names.value(it.key()) : it.key().first; !name.isEmpty() && !out.contains(name))
            out << name;
    return out;
}

QList<FreedesktopNotificationServer::Unread> FreedesktopNotificationServer::UnreadList::list() const
{
    QList<Unread> out;
    out.reserve(entries.size());
    for (const Entry& entry : entries) {
        out.append(entry.unread);
        if (out.last().app.isEmpty())
            out.last().app = names.value(entry.app);
    }
    return out;
}

void FreedesktopNotificationServer::stopAnswering()
{
    m_intake->stop();
}

void FreedesktopNotificationServer::startExpiry(uint id, Live& live)
{
    live.timeout.reset();
    if (live.expireAfter <= 0)
        return;
    live.timeout = std::make_unique<QTimer>();
    live.timeout->setSingleShot(true);
    connect(live.timeout.get(), &QTimer::timeout, this, [this, id] { close(id, expired); });
    live.timeout->start(live.expireAfter);
}

void FreedesktopNotificationServer::takenByReader(const AXElement& element)
{
    const auto found = m_byElement.constFind(element.id());
    if (found == m_byElement.cend())
        return;
    Live& live = m_live.at(*found);
    if (live.taken)
        return;
    live.taken = true;
    if (live.call == CallKind::none)
        m_intake->readerTook(*found);
    startExpiry(*found, live);
}

void FreedesktopNotificationServer::fill(uint id, const QString& appName, const QString& summary, const QString& body,
                                         const QList<std::pair<QString, QString>>& actions)
{
    Live& live = m_live.at(id);
    const AXElement e = live.element;
    for (const AXElement& child : m_tree.children(e))
        m_tree.removeElement(child);
    // The fields stand whole in the children below; the description says the beginning of each, so
    // a flood of long texts is not kept twice.
    QStringList description;
    for (const QString& part : {appName, summary, body})
        if (!part.isEmpty())
            description << capped(part, descriptionPartLength);
    m_tree.setValue(e, QStringLiteral("AXRole"), QStringLiteral("AXGroup"));
    m_tree.setValue(e, QStringLiteral("AXSubrole"), QStringLiteral("AXNotificationCenterBanner"));
    m_tree.setValue(e, QStringLiteral("AXDescription"), description.join(QStringLiteral(", ")));
    // Each field also stands alone, so no reader has to cut the description at its commas.
    const AXElement appElement = m_tree.addElement(e);
    m_tree.setValue(appElement, QStringLiteral("AXRole"), QStringLiteral("AXGenericElement"));
    m_tree.setValue(appElement, QStringLiteral("AXIdentifier"), QStringLiteral("app"));
    m_tree.setValue(appElement, QStringLiteral("AXValue"), appName);
    if (!live.desktopEntry.isEmpty()) {
        const AXElement entry = m_tree.addElement(e);
        m_tree.setValue(entry, QStringLiteral("AXRole"), QStringLiteral("AXGenericElement"));
        m_tree.setValue(entry, QStringLiteral("AXIdentifier"), QString::fromLatin1(bannerDesktopEntryIdentifier));
        m_tree.setValue(entry, QStringLiteral("AXValue"), live.desktopEntry);
    }
    live.iconImage = live.pictureImage = AXElement();
    const auto image = [&](const QString& label) {
        const AXElement i = m_tree.addElement(e);
        m_tree.setValue(i, QStringLiteral("AXRole"), QStringLiteral("AXImage"));
        m_tree.setValue(i, QStringLiteral("AXDescription"), label);
        return i;
    };
    // An icon it named that cannot be drawn is still named, on an element without a frame: nothing
    // shows where it would be.
    if (!live.icon.isNull() || !live.iconSource.isEmpty()) {
        live.iconImage = image(QStringLiteral("icon"));
        if (!live.iconSource.isEmpty()) {
            m_tree.setValue(live.iconImage, QStringLiteral("AXIdentifier"), QString::fromLatin1(bannerIconIdentifier));
            m_tree.setValue(live.iconImage, QStringLiteral("AXValue"), live.iconSource);
        }
    }
    for (const auto& [identifier, text] : {std::pair{QStringLiteral("title"), summary}, std::pair{QStringLiteral("body"), body}}) {
        const AXElement t = m_tree.addElement(e);
        m_tree.setValue(t, QStringLiteral("AXRole"), QStringLiteral("AXStaticText"));
        m_tree.setValue(t, QStringLiteral("AXIdentifier"), identifier);
        m_tree.setValue(t, QStringLiteral("AXValue"), text);
        (identifier == QLatin1String("title") ? live.title : live.body) = t;
    }
    if (!live.picture.isNull())
        live.pictureImage = image(QStringLiteral("picture"));
    live.summaryText = summary;
    live.bodyText = body;

    const auto later = [this, id](const QString& key) { return this->later(id, key); };
    live.actionKeys.clear();
    QList<AccessibilityTree::Action> treeActions;
    QString defaultKey;
    for (const auto& [key, label] : actions)
        if (key == QLatin1String("default"))
            defaultKey = key;
    // Without a default action a press only takes the notification away.
    treeActions.append({QStringLiteral("AXPress"),
                        defaultKey.isEmpty() ? QStringLiteral("press") : QString::fromLatin1(bannerOpensSenderDescription),
                        later(defaultKey)});
    treeActions.append({QStringLiteral("AXCancel"), QStringLiteral("close"), later(QString())});
    live.inlineReply = false;
    live.replyField = live.replyButton = AXElement();
    for (const auto& [key, label] : actions) {
        if (key == QLatin1String("inline-reply")) {
            if (!live.inlineReply)
                treeActions.append({QStringLiteral("Name:Reply"), QStringLiteral("Reply"), [this, id] {
                                        QMetaObject::invokeMethod(this, [this, id] { openReplyField(id); }, Qt::QueuedConnection);
                                        return AXError::success;
                                    }});
            live.inlineReply = true;
            continue;
        }
        live.actionKeys << key;
        if (key != QLatin1String("default") && !key.isEmpty())
            treeActions.append({QStringLiteral("Name:") + label, label, later(key)});
    }
    m_tree.setActions(e, treeActions);
}

std::function<std::int32_t()> FreedesktopNotificationServer::later(uint id, const QString& key)
{
    // Performed from any thread; the work happens on the server's thread.
    return [this, id, key] {
        QMetaObject::invokeMethod(this, [this, id, key] { key.isEmpty() ? close(id, dismissed) : invoke(id, key); },
                                  Qt::QueuedConnection);
        return AXError::success;
    };
}

void FreedesktopNotificationServer::fillCall(uint id, const QString& summary, const QString& body,
                                             const QList<std::pair<QString, QString>>& actions)
{
    Live& live = m_live.at(id);
    const AXElement e = live.element;
    for (const AXElement& child : m_tree.children(e))
        m_tree.removeElement(child);
    live.title = live.body = live.iconImage = live.pictureImage = AXElement();
    live.inlineReply = false;
    live.replyField = live.replyButton = AXElement();
    live.summaryText = summary;
    live.bodyText = body;
    m_tree.setValue(e, QStringLiteral("AXRole"), QStringLiteral("AXGroup"));
    m_tree.setValue(e, QStringLiteral("AXIdentifier"), QStringLiteral("FACETIME_NOTIFICATION"));
    m_tree.setValue(e, QStringLiteral("AXDescription"), summary);

    const AXElement caller = m_tree.addElement(e);
    m_tree.setValue(caller, QStringLiteral("AXRole"), QStringLiteral("AXGenericElement"));
    m_tree.setValue(caller, QStringLiteral("AXDescription"),
                    body.isEmpty() ? summary : summary + QStringLiteral(", ") + body);
    // The caller and the detail apart as well: a name with a comma is not cut.
    m_tree.setValue(caller, QStringLiteral("AXIdentifier"), QStringLiteral("caller"));
    for (const auto& [identifier, text] : {std::pair{QStringLiteral("name"), summary}, std::pair{QStringLiteral("detail"), body}}) {
        const AXElement part = m_tree.addElement(caller);
        m_tree.setValue(part, QStringLiteral("AXRole"), QStringLiteral("AXStaticText"));
        m_tree.setValue(part, QStringLiteral("AXIdentifier"), identifier);
        m_tree.setValue(part, QStringLiteral("AXValue"), text);
    }

    const auto button = [&](const QString& title, const QString& key) {
        const AXElement b = m_tree.addElement(e);
        m_tree.setValue(b, QStringLiteral("AXRole"), QStringLiteral("AXButton"));
        m_tree.setValue(b, QStringLiteral("AXTitle"), title);
        m_tree.setActions(b, {{QStringLiteral("AXPress"), title, later(id, key)}});
    };
    live.actionKeys.clear();
    QList<AccessibilityTree::Action> options;
    for (const auto& [key, label] : actions) {
        const QString k = key.toLower();
        live.actionKeys << key;
        if (k == QLatin1String("end") || k == QLatin1String("hangup")) {
            button(QStringLiteral("End"), key);
        } else if (live.call == CallKind::ongoing || key.isEmpty() || k == QLatin1String("default")
                   || k == QLatin1String("inline-reply")) {
            continue; // the ongoing call's banner offers nothing but End
        } else if (k == QLatin1String("accept") || k == QLatin1String("answer")) {
            button(QStringLiteral("Accept"), key);
        } else if (k == QLatin1String("decline") || k == QLatin1String("reject")) {
            button(QStringLiteral("Decline"), key);
        } else {
            options.append({QStringLiteral("Name:") + label, label, later(id, key)});
        }
    }
    if (!options.isEmpty()) {
        const AXElement menu = m_tree.addElement(e);
        m_tree.setValue(menu, QStringLiteral("AXRole"), QStringLiteral("AXPopUpButton"));
        m_tree.setValue(menu, QStringLiteral("AXTitle"), QStringLiteral("Options"));
        m_tree.setActions(menu, options);
    }
    m_tree.setActions(e, {{QStringLiteral("AXCancel"), QStringLiteral("close"), later(id, QString())}});
}

void FreedesktopNotificationServer::invoke(uint id, const QString& key)
{
    const auto it = m_live.find(id);
    if (it == m_live.end() || !it->second.actionKeys.contains(key))
        return;
    emit actionInvoked(id, key);
    close(id, dismissed);
}

void FreedesktopNotificationServer::openReplyField(uint id)
{
    const auto it = m_live.find(id);
    if (it == m_live.end() || !it->second.inlineReply || !it->second.replyField.isNull())
        return;
    Live& live = it->second;
    // The reply timer must not close the notification under the user's typing.
    live.timeout.reset();
    const auto send = [this, id] {
        QMetaObject::invokeMethod(this, [this, id] { sendReply(id); }, Qt::QueuedConnection);
        return AXError::success;
    };
    live.replyField = m_tree.addElement(live.element);
    m_tree.setValue(live.replyField, QStringLiteral("AXRole"), QStringLiteral("AXTextField"));
    m_tree.setValue(live.replyField, QStringLiteral("AXValue"), QString(), true);
    m_tree.setValue(live.replyField, QStringLiteral("AXFocused"), false, true);
    m_tree.setActions(live.replyField, {{QStringLiteral("AXConfirm"), QStringLiteral("send"), send}});
    const AXElement button = live.replyButton = m_tree.addElement(live.element);
    m_tree.setValue(button, QStringLiteral("AXRole"), QStringLiteral("AXButton"));
    m_tree.setValue(button, QStringLiteral("AXTitle"), QStringLiteral("Send"));
    m_tree.setActions(button, {{QStringLiteral("AXPress"), QStringLiteral("send"), send}});
    layout();
}

void FreedesktopNotificationServer::sendReply(uint id)
{
    const auto it = m_live.find(id);
    if (it == m_live.end() || it->second.replyField.isNull())
        return;
    const auto value = m_tree.value(it->second.replyField, QStringLiteral("AXValue"));
    const QString* text = value ? std::get_if<QString>(&*value) : nullptr;
    if (!text || text->isEmpty())
        return;
    emit notificationReplied(id, capped(*text, maxTextLength));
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
    const bool unreadGoes = !it->second.taken && it->second.call == CallKind::none;
    m_byElement.remove(element.id());
    m_live.erase(it);
    m_intake->closed(id);
    m_tree.removeElement(element);
    // Closing the banners above moves the ones below up; with many live that costs the whole list
    // per close, so the gap stays (frames stay apart) until few are left.
    if (m_live.size() <= compactBelow)
        layout();
    emit notificationClosed(id, reason);
    if (unreadGoes && onUnreadChanged)
        onUnreadChanged();
}

namespace {
// `frame` is in the coordinates of the element's parent.
void setFrame(AccessibilityTree& tree, const AXElement& element, const QRectF& frame)
{
    if (element.isNull())
        return;
    tree.setPositionInParent(element, frame.topLeft());
    tree.setValue(element, QStringLiteral("AXSize"), frame.size());
}
} // namespace

QRectF FreedesktopNotificationServer::windowFrame() const
{
    const auto position = m_tree.value(m_window, QStringLiteral("AXPosition"));
    const auto size = m_tree.value(m_window, QStringLiteral("AXSize"));
    const QPointF* p = position ? std::get_if<QPointF>(&*position) : nullptr;
    const QSizeF* z = size ? std::get_if<QSizeF>(&*size) : nullptr;
    return QRectF(p ? *p : QPointF(), z ? *z : QSizeF());
}

double FreedesktopNotificationServer::place(const Live& live, QPointF at)
{
    const bool replying = !live.replyField.isNull();
    const QRectF banner(at, QSizeF(bannerWidth, bannerHeight + (replying ? replyRowHeight : 0)));
    setFrame(m_tree, live.element, banner);
    const double textRight = live.pictureImage.isNull() ? bannerWidth - 12 : pictureFrame.left() - 8;
    setFrame(m_tree, live.title, QRectF(textLeft, 12, textRight - textLeft, 22));
    setFrame(m_tree, live.body, QRectF(textLeft, 38, textRight - textLeft, 30));
    if (!live.icon.isNull())
        setFrame(m_tree, live.iconImage, iconFrame);
    setFrame(m_tree, live.pictureImage, pictureFrame);
    setFrame(m_tree, live.replyField, QRectF(textLeft, bannerHeight, 200, 24));
    setFrame(m_tree, live.replyButton, QRectF(pictureFrame.left(), bannerHeight, pictureFrame.width(), 24));
    return banner.height();
}

void FreedesktopNotificationServer::placeLast(const AXElement& element)
{
    const QRectF window = windowFrame();
    // The window's height ends at the last banner's bottom: the new one goes below it.
    const double y = window.height() > 0 ? window.height() + bannerGap : 0;
    const auto found = m_byElement.constFind(element.id());
    if (found == m_byElement.cend())
        return;
    const double height = place(m_live.at(*found), QPointF(0, y));
    m_tree.setValue(m_window, QStringLiteral("AXSize"), QSizeF(bannerWidth, y + height), false);
}

void FreedesktopNotificationServer::layout()
{
    double y = 0;
    for (const AXElement& element : m_tree.children(m_window)) {
        const auto found = m_byElement.constFind(element.id());
        if (found == m_byElement.cend())
            continue;
        y += place(m_live.at(*found), QPointF(0, y)) + bannerGap;
    }
    m_tree.setValue(m_window, QStringLiteral("AXSize"), QSizeF(bannerWidth, std::max(0.0, y - bannerGap)), false);
}

std::vector<FreedesktopNotificationServer::BannerPicture> FreedesktopNotificationServer::bannerPictures(const std::optional<QRectF>& area) const
{
    const auto frameOf = [this](const AXElement& e) -> QRectF {
        if (e.isNull())
            return {};
        const auto p = m_tree.value(e, QStringLiteral("AXPosition"));
        const auto z = m_tree.value(e, QStringLiteral("AXSize"));
        if (!p || !z || !std::get_if<QPointF>(&*p) || !std::get_if<QSizeF>(&*z))
            return {};
        return QRectF(std::get<QPointF>(*p), std::get<QSizeF>(*z));
    };
    std::vector<BannerPicture> pictures;
    const QList<AXElement> children = m_tree.children(m_window);
    auto first = children.cbegin();
    if (area) {
        // Banners are stacked downwards in child order: skip those ending above the area.
        first = std::partition_point(children.cbegin(), children.cend(),
                                     [&](const AXElement& e) { return frameOf(e).bottom() < area->top(); });
    }
    for (auto it = first; it != children.cend(); ++it) {
        const auto found = m_byElement.constFind(it->id());
        if (found == m_byElement.cend())
            continue;
        const Live& live = m_live.at(*found);
        BannerPicture picture;
        picture.frame = frameOf(live.element);
        if (area && picture.frame.top() > area->bottom())
            break;
        if (area && !picture.frame.intersects(*area))
            continue;
        picture.title = live.summaryText;
        picture.body = live.bodyText;
        picture.titleFrame = frameOf(live.title);
        picture.bodyFrame = frameOf(live.body);
        picture.icon = live.icon;
        picture.iconFrame = frameOf(live.iconImage);
        picture.picture = live.picture;
        picture.pictureFrame = frameOf(live.pictureImage);
        if (!live.replyField.isNull())
            picture.replyFrame = frameOf(live.replyField);
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

} // namespace vesk
