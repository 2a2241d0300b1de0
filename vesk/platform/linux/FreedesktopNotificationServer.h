#pragma once

#include "vesk/platform/AccessibilityTree.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QDBusServiceWatcher;

namespace vesk {

class IconTheme;
class NotificationIntake;
class PostedCallApps;

// vesk as the desktop's notification server (org.freedesktop.Notifications). Each live
// notification is shown as a banner element in an accessibility tree shaped like the one vesk reads
// banners from: an application "com.apple.notificationcenterui" (this process) with one window of
// subrole "AXSystemDialog" whose position may be set but is drawn by no one, holding one
// "AXNotificationCenterBanner" per notification, oldest first, with its texts, the desktop entry
// the client named, an "AXPress" (the client's default action, described "open" when it gave one),
// an "AXCancel" and a "Name:<label>" action per other client action.
// A client that offers the "inline-reply" action gets "Name:Reply", which opens a reply field
// ("AXTextField") and a "Send" button in the banner; sending emits NotificationReplied.
//
// Call notifications (hint "category"): "call.incoming" is a call alert, an element identified
// "FACETIME_NOTIFICATION" holding the caller ("AXGenericElement" described "summary, body"), an
// "Accept", "Decline" or "End" button per answering, declining or hanging-up action, and one
// "AXPopUpButton" with the other actions as "Name:<label>"; "call" is the ongoing call's banner,
// with its End button only; "call.ended" takes the application's call element away;
// "call.unanswered" is an ordinary banner. Pressing a button invokes its action.
//
// The bus name is requested without queueing; while another server owns it, banners cannot be read
// and the tree says why; when it frees, the name is requested again. Switched off, the name is
// released so another server can show what is sent meanwhile.
//
// Calls from the bus are taken by the intake on a thread of its own, which answers each Notify with
// its id at once and hands the notification on to this object's thread a slice of time per turn of
// its loop (NotificationIntake). Everything else is on this object's thread (the main thread).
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

    // The protocol's methods, served at once on this thread (the bus's calls take the intake's way).
    uint notify(const QString& appName, uint replacesID, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int expireTimeout, const QString& appIcon = {});
    void closeNotification(uint id);

    // One Notify as any thread can make it from the call: its texts made plain and cut, its picture
    // (and an icon given as a file) read, its id still to be given.
    struct Call {
        uint id = 0;
        uint replacesID = 0;
        QString app; // may still be empty: the desktop entry names it on the server's thread
        QString desktopEntry;
        QString summary, body;
        QList<std::pair<QString, QString>> actions;
        QString category;
        bool critical = false;
        int expireTimeout = -1;
        QString appIcon;
        std::optional<QString> iconName; // an "image-path" naming an icon rather than a file
        QImage ownIcon; // read from a file the call named; a theme icon is looked up later
        QImage picture;
        QDateTime answeredAt;
        QUuid key; // names it in the archive until a reader takes it
        bool ending() const { return category == QLatin1String("call.ended"); }
    };
    static Call prepare(const QString& appName, uint replacesID, const QString& summary, const QString& body,
                        const QStringList& actions, const QVariantMap& hints, int expireTimeout, const QString& appIcon);
    // Shows a prepared call whose id was answered; answers that id. Its element is announced as
    // created by announceCreated(), once for all shown since the last announcement.
    uint present(Call call);
    void announceCreated();

    // A notification the server answered and no reader has taken yet.
    struct Unread {
        QUuid key;
        QString app, title, body;
        QDateTime answeredAt;
    };
    // Those waiting for a reader at one moment, shown or still held by the intake, oldest first (a
    // replacement keeps its place, a close applies at once). Call alerts are the call side's and are
    // left out. Kept as each call is answered, closed or taken, so taking it on this thread costs
    // nothing however many wait; it is read on any thread.
    class UnreadList {
    public:
        // Each application named, once (few, even in a flood).
        QStringList apps() const;
        QList<Unread> list() const;

        // An application by its own name, or, without one, by its desktop entry.
        using AppKey = std::pair<QString, QString>;
        static AppKey appKey(const Call& call) { return {call.app, call.app.isEmpty() ? call.desktopEntry : QString()}; }
        struct Entry {
            Unread unread; // its app may be empty: named by its key
            AppKey app;
        };
        QMap<quint64, Entry> entries; // by place
        QHash<AppKey, int> appCounts;
        QHash<AppKey, QString> names; // given when taken, for the keys without a name of their own
    };
    UnreadList unreadList() const;
    QList<Unread> unread() const { return unreadList().list(); }
    // Told on this thread whenever that list may have changed.
    std::function<void()> onUnreadChanged;
    // Answers no more calls (the app quits): what was answered stays in unread().
    void stopAnswering();

    // Limits on what a client may send.
    static constexpr qsizetype maxTextLength = 4096;
    static constexpr qsizetype maxAppNameLength = 256;
    static constexpr qsizetype maxActions = 16;
    // Of each field, the banner's description ("app, summary, body") holds at most this much.
    static constexpr qsizetype descriptionPartLength = 256;

    // The text without markup tags, with the protocol's entities decoded.
    static QString stripMarkup(QStringView text);
    // The same, at most `length` characters; of a longer text only the first `length` × markupMargin
    // characters are looked at.
    static QString plainText(const QString& text, qsizetype length);
    static constexpr qsizetype markupMargin = 8;

    // The icon of an application that names no icon of its own: its desktop entry's Icon (a theme
    // name or an absolute path), by the app name and the "desktop-entry" hint.
    void setDesktopEntryIcon(std::function<std::optional<QString>(const QString& appName, const QString& desktopEntry)> lookup);

    // Applications that post call notifications are recorded here by name and desktop id.
    void setCallApps(PostedCallApps* apps) { m_callApps = apps; }

    // Where icon names (an "image-path" naming an icon, app_icon, a desktop entry's Icon) are looked
    // up; none: only icons given as files show.
    void setIconTheme(const IconTheme* theme) { m_icons = theme; }

    // What the banner window shows, for a picture of it: frames in accessibility coordinates.
    struct BannerPicture {
        QRectF frame;
        QString title, body;
        QRectF titleFrame, bodyFrame;
        QImage icon;
        QRectF iconFrame;
        QImage picture;
        QRectF pictureFrame;
        std::optional<QRectF> replyFrame;
    };
    QRectF windowFrame() const;
    // The banners whose frame overlaps `area` (all of them without one), in window order.
    std::vector<BannerPicture> bannerPictures(const std::optional<QRectF>& area = std::nullopt) const;

    // Banner geometry, in points.
    static constexpr double bannerWidth = 360;
    static constexpr double bannerHeight = 80;
    static constexpr double bannerGap = 8;
    static constexpr double replyRowHeight = 32;
    static inline const QRectF iconFrame{10, 9, 62, 62};
    static inline const QRectF pictureFrame{292, 12, 56, 56};
    static constexpr double textLeft = 84;
    // Up to this many live banners, a close moves the ones below it up at once.
    static constexpr std::size_t compactBelow = 256;
    // Largest picture a client may hand over, in pixels.
    static constexpr qint64 maxImagePixels = 4096LL * 4096;

signals:
    void availabilityChanged();
    void notificationClosed(uint id, uint reason);
    void actionInvoked(uint id, const QString& actionKey);
    void notificationReplied(uint id, const QString& text);

private:
    enum class CallKind { none, incoming, ongoing };
    struct Live {
        AXElement element;
        CallKind call = CallKind::none;
        QString app;
        QString desktopEntry; // as the client named it ("desktop-entry" hint)
        QStringList actionKeys; // "default" first when the client gave one
        bool inlineReply = false;
        AXElement replyField; // while the reply field is open
        AXElement replyButton;
        AXElement title, body, iconImage, pictureImage;
        QString summaryText, bodyText;
        QImage icon, picture;
        QString iconSource; // what the notification brought for its icon, if anything
        std::unique_ptr<QTimer> timeout;
        // The reader took it; until then it is never expired (the expiry starts at the take).
        bool taken = false;
        int expireAfter = 0; // milliseconds, 0 for never
    };

    void requestName();
    void releaseName();
    void setUnavailable(std::optional<QString> reason);
    QString appName(const Call& call) const;
    void fill(uint id, const QString& appName, const QString& summary, const QString& body, const QList<std::pair<QString, QString>>& actions);
    void fillCall(uint id, const QString& summary, const QString& body, const QList<std::pair<QString, QString>>& actions);
    // Performs `key` of notification `id` later, on the server's thread; an empty key closes it.
    std::function<std::int32_t()> later(uint id, const QString& key);
    // Sets every banner's frame from the window's position, oldest at the top.
    void layout();
    // Frames of one banner whose top-left is `at`; answers its height.
    // Sets the frames of a banner at `at`, an offset in the window; answers its height.
    double place(const Live& live, QPointF at);
    // Lays out a new last banner below the one before it, without touching the others.
    void placeLast(const AXElement& element);
    void takenByReader(const AXElement& element);
    void startExpiry(uint id, Live& live);
    // The banner's icon, and what the notification brought for it: an icon's name, an icon file's
    // digest ("#" and 16 hex digits), or, where its picture is its icon (it named none and its
    // desktop entry gives none, or what it named cannot be drawn), "picture" and the picture's
    // digest; empty where its desktop entry's icon stands in. A named icon that cannot be drawn:
    // no image, and what it named as the source.
    struct BannerIcon {
        QImage image;
        QString source;
    };
    BannerIcon iconFor(const Call& call, const QString& appName) const;
    static QString pictureSource(const QImage& image);
    // The source of a named icon that cannot be drawn: the name or path, else (a long one) "named#"
    // and its digest.
    static QString undrawnSource(const QString& named);
    static constexpr qsizetype maxIconSourceLength = 200;
    void close(uint id, uint reason);
    void invoke(uint id, const QString& key);
    void openReplyField(uint id);
    void sendReply(uint id);

    AccessibilityTree& m_tree;
    QDBusConnection m_bus;
    std::function<std::optional<QString>(const QString&)> m_desktopEntryName;
    std::function<std::optional<QString>(const QString&, const QString&)> m_desktopEntryIcon;
    PostedCallApps* m_callApps = nullptr;
    const IconTheme* m_icons = nullptr;
    QDBusServiceWatcher* m_watcher = nullptr;
    AXElement m_application;
    AXElement m_window;
    bool m_enabled = true;
    bool m_ownsName = false;
    std::map<uint, Live> m_live;
    QHash<quint64, uint> m_byElement; // banner element id → notification id
    AXElement m_created; // shown and not yet announced
    std::unique_ptr<NotificationIntake> m_intake; // gives the ids; stopped before the rest goes
};

} // namespace vesk
