// Reading banners and call alerts out of Notification Center's element tree, and the text helpers.
#include "NotificationTestSupport.h"

#include "vesk/notifications/AccessibilityHelpers.h"
#include "vesk/notifications/BannerParser.h"
#include "vesk/notifications/NotificationText.h"

#include <gtest/gtest.h>

namespace vesk::test::banner_parser_test {

using namespace vesk;
using namespace vesk::test;

namespace {

struct ParserRig {
    NotificationCenterTree nc;
    BannerParser parser{nc.ax};

    BannerScan scan()
    {
        BannerScan s;
        parser.collectBanners(nc.window, 0, s);
        return s;
    }
    AXElement described(const QString& description)
    {
        return nc.element(nc.window, QStringLiteral("AXGroup"),
                          {{"AXSubrole", "AXNotificationCenterBanner"}, {"AXDescription", description}});
    }
};

std::string str(const std::optional<QString>& s) { return s ? s->toStdString() : "<none>"; }

} // namespace

TEST(BannerParser, BannersFromDescriptionsTextsAndLabels)
{
    ParserRig r;
    r.described(QStringLiteral("Messages, Anna, See you"));
    r.described(QStringLiteral("Anna, See you"));
    r.described(QStringLiteral("no separator"));
    const AXElement texts = r.nc.element(r.nc.window, QStringLiteral("AXGroup"),
                                         {{"AXSubrole", "AXNotificationCenterAlert"}, {"AXDescription", "Anna, Hi"}});
    for (const char* t : {"Anna", " Hi\n", "there", ""})
        r.nc.element(texts, QStringLiteral("AXStaticText"), {{"AXValue", t}});
    const AXElement labelled = r.nc.element(r.nc.window, QStringLiteral("AXGroup"), {{"AXSubrole", "AXNotificationCenterBanner"}});
    r.nc.element(labelled, QStringLiteral("AXStaticText"), {{"AXIdentifier", "body"}, {"AXValue", "the body"}});
    r.nc.element(labelled, QStringLiteral("AXStaticText"), {{"AXIdentifier", "subtitle"}, {"AXValue", ""}});
    r.nc.element(labelled, QStringLiteral("AXStaticText"), {{"AXIdentifier", "title"}, {"AXValue", "the title"}});

    const BannerScan s = r.scan();
    ASSERT_EQ(s.banners.size(), 4);
    EXPECT_EQ(str(s.banners[0].appName), "Messages");
    EXPECT_EQ(s.banners[0].title, "Anna");
    EXPECT_EQ(s.banners[0].body, "See you");
    EXPECT_EQ(str(s.banners[1].appName), "<none>");
    EXPECT_EQ(s.banners[1].title, "Anna");
    EXPECT_EQ(s.banners[2].title, "Anna");
    EXPECT_EQ(s.banners[2].body, "Hi · there");
    EXPECT_EQ(str(s.banners[2].appName), "<none>") << "the description's first part is one of the texts";
    EXPECT_EQ(s.banners[3].title, "the title");
    EXPECT_EQ(s.banners[3].body, "the body");
    EXPECT_EQ(s.banners[3].element, labelled);
}

TEST(BannerParser, StacksAreExpandedOnceAndWalksAreDepthBounded)
{
    ParserRig r;
    int expanded = 0;
    const AXElement stack = r.nc.element(r.nc.window, QStringLiteral("AXGroup"), {{"AXSubrole", "AXNotificationCenterStack"}});
    r.nc.ax.setActions(stack, {{QStringLiteral("Name:Show Details\ntarget"), {}, [&] { ++expanded; return AXError::failure; }}});
    r.nc.banner(QStringLiteral("Mail"), QStringLiteral("Invoice"), QStringLiteral("Due"), &stack);
    // A banner twelve levels down is beyond the walk.
    AXElement deep = r.nc.window;
    for (int i = 0; i < 11; ++i)
        deep = r.nc.element(deep, QStringLiteral("AXGroup"));
    r.nc.banner(QStringLiteral("Deep"), QStringLiteral("x"), QStringLiteral("y"), &deep);

    EXPECT_EQ(r.scan().banners.size(), 1);
    EXPECT_EQ(r.scan().banners.size(), 1);
    EXPECT_EQ(expanded, 1) << "a stack is expanded on the first look only, even when that failed";
}

TEST(BannerParser, CallAlerts)
{
    struct Case {
        const char* what;
        std::function<void(NotificationCenterTree&, const AXElement&)> build;
        bool readable;
        std::string name, detail;
        bool unreadable, answer;
        std::string answerAction;
    };
    const std::vector<Case> cases{
        {"description names the caller",
         [](NotificationCenterTree& t, const AXElement& a) { t.ax.setValue(a, "AXDescription", QStringLiteral("FaceTime, Anna, Audio")); },
         true, "Anna", "Audio", true, false, "AXPress"},
        {"answer button only",
         [](NotificationCenterTree& t, const AXElement& a) { t.element(a, "AXButton", {{"AXDescription", "Accept"}}); },
         true, "Incoming call", "<none>", false, true, "AXPress"},
        {"generic description, nothing else",
         [](NotificationCenterTree& t, const AXElement& a) { t.ax.setValue(a, "AXDescription", QStringLiteral("Incoming FaceTime Audio")); },
         false, "", "", false, false, ""},
        {"answer through the options menu",
         [](NotificationCenterTree& t, const AXElement& a) {
             const AXElement menu = t.element(a, "AXPopUpButton", {{"AXDescription", "Options"}});
             t.ax.setActions(menu, {{"Name:Answer", {}, {}}, {"Name:Message", {}, {}}});
             t.element(a, "AXGenericElement", {{"AXDescription", "Bob, mobile"}});
         },
         true, "Bob", "mobile", false, true, "Name:Answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParserRig r;
        const AXElement alert = r.nc.element(r.nc.window, QStringLiteral("AXGroup"), {{"AXIdentifier", "FACETIME_NOTIFICATION"}});
        c.build(r.nc, alert);
        EXPECT_EQ(r.scan().callAlert, alert);
        const auto call = r.parser.readCallBanner(alert);
        ASSERT_EQ(call.has_value(), c.readable);
        if (!call)
            continue;
        EXPECT_EQ(call->name.toStdString(), c.name);
        EXPECT_EQ(str(call->detail), c.detail);
        EXPECT_EQ(call->unreadable, c.unreadable);
        EXPECT_EQ(call->alert.has_value(), c.unreadable);
        EXPECT_EQ(call->answer.has_value(), c.answer);
        EXPECT_EQ(call->answerAction.toStdString(), c.answerAction);
    }
}

TEST(BannerParser, AlertPicturesAreKeyedByDescriptionElseByTheirOwnElement)
{
    ParserRig r;
    QStringList keys;
    r.parser.setReadAlertPicture([&](const AXElement&, const QString& key) -> std::optional<CallAlertReading> {
        keys << key;
        return CallAlertReading{QStringLiteral("Anna"), std::nullopt, QPointF(10, 10), std::nullopt};
    });
    const auto alert = [&](std::optional<QString> description) {
        QHash<QString, QString> values{{"AXIdentifier", "FACETIME_NOTIFICATION"}};
        if (description)
            values.insert("AXDescription", *description);
        return r.nc.element(r.nc.window, QStringLiteral("AXGroup"), values);
    };
    const AXElement first = alert(std::nullopt), second = alert(std::nullopt), described = alert(QStringLiteral("Incoming Call"));
    for (const AXElement& a : {first, second, first, described}) {
        const auto call = r.parser.readCallBanner(a);
        ASSERT_TRUE(call);
        EXPECT_EQ(call->name, "Anna");
        EXPECT_EQ(call->acceptPoint, QPointF(10, 10));
    }
    // Two alerts without a description never share a reading.
    ASSERT_EQ(keys.size(), 4);
    EXPECT_NE(keys[0], keys[1]);
    EXPECT_EQ(keys[0], keys[2]);
    EXPECT_EQ(keys[3], "Incoming Call");
}

TEST(BannerParser, CallDescriptionAndControlsAreTracedOncePerCall)
{
    ScopedTrace trace;
    ParserRig r;
    const AXElement alert = r.nc.element(r.nc.window, QStringLiteral("AXGroup"),
                                         {{"AXIdentifier", "FACETIME_NOTIFICATION"}, {"AXDescription", "FaceTime, 0170 555, Audio"}});
    const AXElement button = r.nc.element(alert, QStringLiteral("AXButton"), {{"AXDescription", "Accept"}});
    r.nc.ax.setActions(button, {{"AXPress", {}, {}}, {"Name:Secret label", {}, {}}});
    r.nc.ax.setActions(alert, {{"Name:Private\nline two", {}, {}}});
    r.parser.readCallBanner(alert);
    r.parser.readCallBanner(alert);
    EXPECT_EQ(trace->starting("call alert description: "),
              QStringList{"call alert description: 2 parts [\"8ch\", \"5ch\"], a caller (digits)"});
    EXPECT_EQ(trace->starting("call alert controls: "),
              QStringList{"call alert controls: AXButton[Accept] [\"AXPress\"] | banner [\"Name:Private\"]"});
    r.parser.clearCallDescriptionTraced();
    r.parser.readCallBanner(alert);
    EXPECT_EQ(trace->starting("call alert description: ").size(), 2);
}

TEST(BannerText, MissedCallsAndTextHelpers)
{
    const auto banner = [](const char* app, const char* title, const char* body) {
        Banner b;
        b.appName = QString::fromUtf8(app);
        b.title = QString::fromUtf8(title);
        b.body = QString::fromUtf8(body);
        return b;
    };
    EXPECT_EQ(str(missedCallName(banner("FaceTime", "Missed FaceTime Audio", "Anna · 2 min ago"))), "Anna");
    EXPECT_EQ(str(missedCallName(banner("FaceTime", "Anna", "Missed Call"))), "Anna");
    EXPECT_EQ(str(missedCallName(banner("Phone", "Missed Call", ""))), "Unknown caller");
    EXPECT_EQ(str(missedCallName(banner("Mail", "Missed Call", "Anna"))), "<none>");

    EXPECT_EQ(visibleScalars(QStringLiteral("He\u200Bllo\n")), QStringLiteral("Hello "));
    EXPECT_EQ(actionLabel(QStringLiteral("Name:\u200B Reply \ntarget")), QStringLiteral("reply"));
    EXPECT_EQ(actionLabel(QStringLiteral("AXPress")), QStringLiteral("axpress"));
    EXPECT_EQ(alphanumericsOnly(QStringLiteral("Anna-Lena (Work) 😀")), QStringLiteral("AnnaLenaWork"));
    EXPECT_EQ(alphanumericsOnly(QString()), QString());
    EXPECT_EQ(matchKey(QStringLiteral(" José\u200D ")), QStringLiteral("josé").normalized(QString::NormalizationForm_C));
    EXPECT_TRUE(isAnswerLabel(QStringLiteral(" Accept call")));
    EXPECT_TRUE(isAnswerLabel(QStringLiteral("JOIN")));
    EXPECT_FALSE(isAnswerLabel(QStringLiteral("joining")));
    EXPECT_FALSE(isAnswerLabel(std::nullopt));
}

// A song banner comes from the player the island shows, named by its id or by its name.
TEST(BannerText, SongBannersComeFromThePlayerShown)
{
    const std::optional<QString> id = QStringLiteral("org.gnome.Rhythmbox3");
    const std::optional<QString> name = QStringLiteral("Rhythmbox");
    const struct {
        std::optional<QString> app;
        std::optional<QString> playerID, playerName;
        bool player;
    } cases[] = {
        {QStringLiteral("Rhythmbox"), id, name, true},
        {QStringLiteral("rhythmbox "), id, name, true},
        {QStringLiteral("org.gnome.Rhythmbox3"), id, std::nullopt, true},
        {QStringLiteral("Lollypop"), id, name, false},
        {QStringLiteral("Rhythmbox"), std::nullopt, std::nullopt, false},
        {std::nullopt, id, name, false},
        {QStringLiteral(" "), id, QStringLiteral(""), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BannerWords::isPlayerApp(c.app, c.playerID, c.playerName), c.player) << c.app.value_or("-").toStdString();
}

TEST(AccessibilityHelpers, WindowsPositionsControlsAndEdges)
{
    NotificationCenterTree nc;
    const AXElement second = nc.makeWindow(QStringLiteral("AXSystemDialog"), QPointF(5, 5));
    EXPECT_EQ(findBannerWindow(nc.ax), nc.window) << "the first such window wins";
    nc.ax.setTrusted(false);
    EXPECT_FALSE(findBannerWindow(nc.ax));
    nc.ax.setTrusted(true);

    const AXElement level1 = nc.element(second, "AXGroup");
    const AXElement level2 = nc.element(level1, "AXGroup");
    const AXElement level3 = nc.element(level2, "AXGroup");
    EXPECT_FALSE(showsNotificationCenter(nc.ax, second));
    nc.element(level3, "AXButton", {{"AXIdentifier", "AXShowHistoryButton"}});
    EXPECT_FALSE(showsNotificationCenter(nc.ax, second)) << "four levels down is not looked at";
    nc.element(level2, "AXButton", {{"AXIdentifier", "widget-editor-button"}});
    EXPECT_TRUE(showsNotificationCenter(nc.ax, second));

    nc.ax.removeElement(second);
    EXPECT_EQ(axPosition(nc.ax, second), QPointF(0, 0));
    const AXElement sizeless = nc.element(nc.window, "AXGroup");
    nc.ax.setValue(sizeless, "AXPosition", QPointF(1, 2));
    EXPECT_FALSE(axFrame(nc.ax, sizeless));

    EXPECT_FALSE(isCallControl(nc.ax, nc.element(nc.window, "AXGenericElement", {{"AXDescription", ""}})));
    EXPECT_TRUE(isCallControl(nc.ax, nc.element(nc.window, "AXGenericElement", {{"AXDescription", "Anna"}})));

    SimScreens screens;
    screens.setScreens({SimScreens::plainScreen(1, QRectF(0, 0, 1512, 982))});
    EXPECT_EQ(screensRightEdge(screens), 1511);
    screens.setScreens({SimScreens::plainScreen(1, QRectF(0, 0, 1512, 982)), SimScreens::plainScreen(2, QRectF(1512, 0, 1920, 1080))});
    EXPECT_EQ(screensRightEdge(screens), 3431);
    screens.setScreens({});
    EXPECT_EQ(screensRightEdge(screens), -1);

    ScopedDefaults defaults;
    defaults->set(QStringLiteral("notifications.onlyInVesk"), QStringLiteral("true"));
    EXPECT_FALSE(notificationsOnlyInVesk());
    defaults->set(QStringLiteral("notifications.onlyInVesk"), true);
    EXPECT_TRUE(notificationsOnlyInVesk());
}

} // namespace vesk::test::banner_parser_test
