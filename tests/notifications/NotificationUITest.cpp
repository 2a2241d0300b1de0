// The notification views' decisions: pills (ordinary, festive, retry), the inline reply field, action
// chips and the ambient colour with its icon tint cache.
#include "NotificationTestSupport.h"

#include "vesk/core/PreferenceKeys.h"
#include "vesk/notifications/AttachmentStore.h"
#include "vesk/notifications/NotificationUI.h"
#include "vesk/notifications/ReplyStatus.h"
#include "vesk/notifications/ReplySuggestions.h"
#include "vesk/platform/sim/SimLanguageModel.h"

#include <gtest/gtest.h>

namespace vesk::test::notification_ui_test {

using namespace vesk;

namespace {

// Title and body are stored twice, as the activity's own texts and inside the payload record.
// Tests that leave the payload out check what happens when the activity's texts are all there is.
// The default id "n1" is the key under which a reply status is set.
Activity notification(NotificationInfo info, const QString& id = QStringLiteral("n1"))
{
    Activity a;
    a.id = id;
    a.kind = ActivityKind::notification;
    a.title = info.title;
    a.subtitle = info.body;
    a.payload = info;
    return a;
}

// The defaults give a message without a festive phrase, so a celebration or a tint in a test comes
// from the text that test passes in. Fields such as `fromPhone`, `ownIcon` and `appActions` keep
// their defaults until a test sets them.
NotificationInfo info(std::optional<QString> bundleID, bool canReply, QString title = QStringLiteral("Ann"),
                      QString body = QStringLiteral("Did you reach home?"))
{
    NotificationInfo i;
    i.appName = QStringLiteral("Chat");
    i.bundleID = std::move(bundleID);
    i.title = std::move(title);
    i.body = std::move(body);
    i.canReply = canReply;
    return i;
}

// Members are built in declaration order and destroyed in reverse. `suggestions` takes the model's
// address and `ui` is built from the three objects above it, so moving `ui` or `model` down would
// use objects that do not exist yet.
struct Rig {
    ScopedDefaults defaults;
    ReplyStatus status;
    SimLanguageModel model;
    ReplySuggestions suggestions{&model};
    AttachmentStore attachments;
    NotificationUI ui{status, suggestions, attachments};
};

} // namespace

TEST(NotificationUI, PillsShowTheMessageOrTheFailedReply)
{
    Rig r;
    // The body ends in the web page's address. The pill must drop " · web.whatsapp.com" and keep
    // "Happy birthday!", which also picks the birthday celebration.
    NotificationInfo web = info(QStringLiteral("com.google.Chrome"), true, QStringLiteral("Ann"),
                                QStringLiteral("Happy birthday! · web.whatsapp.com"));
    const Activity a = notification(web);
    PillContent pill = r.ui.pillContent(a);
    EXPECT_EQ(pill.title, "Ann");
    EXPECT_EQ(pill.subtitle, "Happy birthday!");
    EXPECT_EQ(pill.celebrate, Celebration::Kind::birthday);
    EXPECT_EQ(pill.lead, PillContent::Lead::appIcon(QStringLiteral("com.google.Chrome")));
    EXPECT_FALSE(pill.trailing);

    // The status is looked up by activity id, so the same activity now gives another pill: the
    // failure text replaces the message, and the celebration goes although the body is still
    // festive.
    r.status.setState(a.id, ReplyStatus::Failed{QStringLiteral("Couldn’t send it through the notification")});
    pill = r.ui.pillContent(a);
    EXPECT_EQ(pill.title, "Not sent to Ann");
    EXPECT_EQ(pill.subtitle, "Couldn’t send it through the notification");
    EXPECT_EQ(pill.ambient, QColor(255, 69, 58));
    EXPECT_EQ(pill.trailing, (PillTrailingButton{QStringLiteral("arrow.clockwise"), QStringLiteral("Try again")}));
    EXPECT_EQ(pill.trailingActionID, "retry");
    EXPECT_FALSE(pill.celebrate);
    // A sent reply leaves no mark on the pill; the message comes back as it was before the
    // failure.
    r.status.setState(a.id, ReplyStatus::Sent{});
    EXPECT_EQ(r.ui.pillContent(a).title, "Ann");

    // Without a notification record the pill is the activity's own, with no icon key.
    Activity plain;
    plain.id = QStringLiteral("p");
    plain.kind = ActivityKind::notification;
    plain.title = QStringLiteral("Note");
    // With no record attached, this subtitle is the one festive text, so the confetti below must
    // come from the activity's own words.
    plain.subtitle = QStringLiteral("Congrats");
    pill = r.ui.pillContent(plain);
    EXPECT_EQ(pill.title, "Note");
    EXPECT_EQ(pill.lead, PillContent::Lead::appIcon(std::nullopt));
    EXPECT_EQ(pill.celebrate, Celebration::Kind::confetti);
    // Without a bundle id the icon key is built from the application's name: "Chat" becomes
    // "banner:Chat".
    NotificationInfo banner = info(std::nullopt, false);
    EXPECT_EQ(NotificationUI::iconKey(banner), "banner:Chat");
}

// The icon a notification brought leads its pill once it is at hand (the bell until then), never
// its application's; a picture that is its icon is not shown a second time beside it.
TEST(NotificationUI, APillLeadsWithTheIconItsNotificationBrought)
{
    Rig r;
    QHash<QString, QImage> atHand;
    // The lookup captures `atHand` by reference, so changing the hash between cases changes what
    // the same `ui` finds. An empty optional, not a null image, says that no icon is there.
    r.ui.appIcon = [&](const QString& key) { return atHand.contains(key) ? std::optional(atHand.value(key)) : std::nullopt; };
    QImage icon(8, 8, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    const QString name = QStringLiteral("icon:dialog-warning"), picture = QStringLiteral("icon:picture#0123456789abcdef");
    // `lead` is the expected icon key, empty where the bell stands in. The two keys differ once
    // their image is at hand: "icon:dialog-warning" leads and leaves the attachment on, while the
    // "icon:picture#" key leads and turns it off, since the same picture would appear twice.
    const struct {
        QString own;
        bool atHand;
        std::optional<QString> lead;
        bool attachment;
    } cases[] = {
        {name, false, std::nullopt, true},
        {name, true, name, true},
        {picture, false, std::nullopt, true},
        {picture, true, picture, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.own.toStdString() + (c.atHand ? ", at hand" : ""));
        atHand.clear();
        if (c.atHand)
            atHand.insert(c.own, icon);
        // The bundle id is set so that a fall back to the application's icon would show up as a
        // wrong lead.
        NotificationInfo brought = info(QStringLiteral("org.chat"), false);
        brought.ownIcon = c.own;
        // The key is the notification's own icon whether or not its image is there; the pill's
        // lead below is what depends on that.
        EXPECT_EQ(NotificationUI::iconKey(brought), c.own) << "the card and the row look it up, the bell until it is there";
        const PillContent pill = r.ui.pillContent(notification(brought));
        EXPECT_EQ(pill.lead, PillContent::Lead::appIcon(c.lead));
        EXPECT_EQ(pill.showsAttachment, c.attachment);
    }
}

TEST(NotificationUI, InlineReplyEligibility)
{
    Rig r;
    // Chrome is put on the list so that a later row can show a script route winning over it.
    r.defaults->write(Pref::replyNoInlineApps, QStringList{QStringLiteral("com.google.Chrome"), QStringLiteral("org.listed")});
    // The record passes on every other count (a known application, `canReply` set, scripts on), so
    // `fromPhone` alone can cause the refusal.
    NotificationInfo phone = info(QStringLiteral("com.apple.MobileSMS"), true);
    phone.fromPhone = true;
    struct Case {
        const char* name;
        NotificationInfo info;
        bool scripts;
        bool expected;
    };
    // The rows show which rule wins. Messages is answerable through scripts even without
    // `canReply`. A listed browser is answerable when the title names the messenger and scripts
    // run, and refused when they do not. Teams is refused although the list written above does not
    // hold it, and a "banner:" id is refused although `canReply` is set.
    const std::vector<Case> cases{
        {"relayed from the phone", phone, true, false},
        {"no bundle id follows canReply", info(std::nullopt, true), false, true},
        {"no bundle id, no reply", info(std::nullopt, false), true, false},
        {"known only by its banner", info(QStringLiteral("banner:Chat"), true), true, false},
        {"Messages without canReply", info(QStringLiteral("com.apple.MobileSMS"), false), true, true},
        {"Messages with no script runner", info(QStringLiteral("com.apple.MobileSMS"), false), false, false},
        {"an app that can reply", info(QStringLiteral("org.chat"), true), false, true},
        {"Teams", info(QStringLiteral("com.microsoft.teams2"), true), true, false},
        {"a listed app", info(QStringLiteral("org.listed"), true), true, false},
        {"a listed browser naming the messenger", info(QStringLiteral("com.google.Chrome"), true, "WhatsApp", "Hi"), true, true},
        {"the same without a script runner", info(QStringLiteral("com.google.Chrome"), true, "WhatsApp", "Hi"), false, false},
        {"a browser not in the table", info(QStringLiteral("org.mozilla.firefox"), false, "WhatsApp", "Hi"), true, false},
    };
    for (const Case& c : cases) {
        // All cases share one `ui`, so the flag has to be set before each call; otherwise a case
        // would run with the value of the row before it. The last row leaves it on for the checks
        // after the loop.
        r.ui.scriptRoutes = c.scripts;
        EXPECT_EQ(r.ui.canReplyInline(notification(c.info)), c.expected) << c.name;
    }
    // A wrongly typed list reads as empty.
    r.defaults->set(Pref::keyName(Pref::replyNoInlineApps.name), QStringLiteral("org.listed"));
    EXPECT_TRUE(r.ui.canReplyInline(notification(info(QStringLiteral("org.listed"), true))));
    Activity plain;
    plain.kind = ActivityKind::notification;
    // Without a notification record there is nothing to answer.
    EXPECT_FALSE(r.ui.canReplyInline(plain));
}

TEST(NotificationUI, ChipsLinksAndSizes)
{
    Rig r;
    const std::vector<std::pair<QString, std::optional<QUrl>>> links{
        {"write to ann@example.org", QUrl("mailto:ann@example.org")},
        {"see www.example.org today", QUrl("http://www.example.org")},
        {"ftp://files.example.org then https://example.org", std::nullopt},
        {"no link", std::nullopt},
    };
    for (const auto& [body, link] : links) {
        EXPECT_EQ(NotificationUI::bodyLink(info(std::nullopt, false, "T", body)), link) << body.toStdString();
        // With no application actions, a link by itself is enough to count as an action.
        EXPECT_EQ(NotificationUI::hasActions(info(std::nullopt, false, "T", body)), link.has_value()) << body.toStdString();
    }
    NotificationInfo withActions = info(QStringLiteral("org.chat"), true, "T", "no link");
    withActions.appActions = {QStringLiteral("Mark as Read")};
    EXPECT_TRUE(NotificationUI::hasActions(withActions));
    // The height is 200 plus 38 for the reply field and 38 for the chips, 276 in all. The next
    // check has neither row and stays at 200.
    EXPECT_EQ(r.ui.detailSize(notification(withActions), 0), QSizeF(368, 276));
    EXPECT_EQ(r.ui.detailSize(notification(info(QStringLiteral("org.chat"), false, "T", "x")), 0), QSizeF(368, 200));
    // Level 1 has a fixed size, whatever rows the card has and even with no picture stored.
    EXPECT_EQ(r.ui.detailSize(notification(withActions), 1), QSizeF(560, 420));
}

TEST(NotificationUI, AmbientTintFromTheOccasionOrTheIcon)
{
    Rig r;
    // The two counters show which step was answered from the cache: `lookups` counts requests for
    // an icon, `averages` counts colour computations.
    int lookups = 0;
    int averages = 0;
    QHash<QString, QImage> icons;
    r.ui.appIcon = [&](const QString& key) -> std::optional<QImage> {
        ++lookups;
        return icons.contains(key) ? std::optional(icons.value(key)) : std::nullopt;
    };
    // The icons used here are one solid colour, so the first pixel stands for the average. A
    // transparent pixel gives no colour, which is how an icon without one is played.
    r.ui.averageColor = [&](const QByteArray& png) -> std::optional<QColor> {
        ++averages;
        QImage decoded;
        decoded.loadFromData(png, "PNG");
        const QColor c = decoded.pixelColor(0, 0);
        return c.alpha() == 0 ? std::nullopt : std::optional(c);
    };
    // The occasion's colour comes first and no icon is asked for: the count of 2 checked below
    // belongs entirely to the two calls for `chat`.
    EXPECT_EQ(r.ui.ambientTint(notification(info(QStringLiteral("org.chat"), false, "Ann", "Happy Holi!"))), QColor(0xE040FB));

    const Activity chat = notification(info(QStringLiteral("org.chat"), false, "Ann", "Hi"));
    EXPECT_EQ(r.ui.ambientTint(chat), std::nullopt) << "no icon yet";
    EXPECT_EQ(r.ui.ambientTint(chat), std::nullopt);
    EXPECT_EQ(lookups, 2) << "a missing icon is looked up again";
    QImage green(4, 4, QImage::Format_ARGB32);
    green.fill(QColor(0, 200, 0));
    // The icon arrives after two misses. The third lookup finds it, and the fourth call is
    // answered from the cache, so the count stops at 3.
    icons.insert(QStringLiteral("org.chat"), green);
    EXPECT_EQ(r.ui.ambientTint(chat), QColor(0, 200, 0));
    EXPECT_EQ(r.ui.ambientTint(chat), QColor(0, 200, 0));
    EXPECT_EQ(lookups, 3);
    QImage clear(4, 4, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    icons.insert(QStringLiteral("org.clear"), clear);
    const Activity other = notification(info(QStringLiteral("org.clear"), false, "Ben", "Hi"));
    EXPECT_EQ(r.ui.ambientTint(other), std::nullopt);
    EXPECT_EQ(r.ui.ambientTint(other), std::nullopt);
    // One average was taken for the green icon and one for the clear one. A cache that kept
    // colours but not "none" would average the clear icon again and reach 3.
    EXPECT_EQ(averages, 2) << "an icon without a colour is remembered as none";
}

} // namespace vesk::test::notification_ui_test
