// vesk's notification server on a private bus: the inline-reply extension, the pictures clients
// send (checked as the outside input they are) and the picture composed of the banner window.
#include "PrivateServices.h"

#include "vesk/platform/linux/ComposedBannerCapture.h"
#include "vesk/platform/linux/FreedesktopNotificationServer.h"
#include "vesk/platform/sim/SimAccessibility.h"
#include "vesk/platform/sim/SimIconTheme.h"

#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk::test::notification_server_replies_test {

using namespace vesk;
using namespace vesk::test;

namespace {

// Each test builds its own private bus, simulated accessibility tree and server in one object,
// sends notifications as an outside client would, and reads the outcome from the tree, the signals
// or the server's banner pictures. The server is not created until start(), so a test can first
// ask ready() and leave without touching a null pointer.
struct Rig {
    PrivateBus bus;
    QString gdbus = requireTool(QStringLiteral("gdbus"));
    SimAccessibility tree;
    std::unique_ptr<FreedesktopNotificationServer> server;
    // start() opens the connection under this name and the destructor closes it by the same name,
    // so the two must stay in step. QDBusConnection keeps named connections for the whole process,
    // which is why the name is released before the next test's rig takes it again.
    QString connectionName = QStringLiteral("vesk-server-replies");

    // An empty address or tool path means that the bus or gdbus is not available. The tests then
    // return early, since neither start() nor notify() could work.
    bool ready() const { return !bus.address.isEmpty() && !gdbus.isEmpty(); }
    void start() { server = std::make_unique<FreedesktopNotificationServer>(tree, QDBusConnection::connectToBus(bus.address, connectionName)); }
    ~Rig()
    {
        // The server goes first, while its connection, the tree and the bus are still there.
        // Members are destroyed after this body has run, so the bus also outlives the disconnect
        // below.
        server.reset();
        QDBusConnection::disconnectFromBus(connectionName);
    }
    // The server's window is looked up as the first child of this process's own application
    // element. With no window yet, value(0) gives a default element instead of reading past the
    // end of the list.
    AXElement window() const { return tree.children(tree.applicationElement(QCoreApplication::applicationPid())).value(0); }
    QList<AXElement> banners() const { return tree.children(window()); }
    // Sends one Notify call through gdbus, so the arguments cross the bus as a real client's
    // would. Actions and hints are written in GVariant text form: "[]" and "{}" stand for none.
    // The body is left empty.
    void notify(const QString& summary, const QString& actions, const QString& hints, const QString& icon = QString())
    {
        // The "0" after the application name is the id to replace. Zero asks for a new
        // notification, so each call adds a banner and the newest is found at the back of the
        // lists.
        bus.run(gdbus, {"call", "--address", bus.address, "--dest", "org.freedesktop.Notifications", "--object-path",
                        "/org/freedesktop/Notifications", "--method", "org.freedesktop.Notifications.Notify", "App", "0", icon,
                        summary, "", actions, hints, "int32 0"});
    }
    std::optional<AXElement> childWithRole(const AXElement& e, const char* role) const
    {
        // The first child with the role wins. A child without an AXRole compares unequal and is
        // passed over.
        for (const AXElement& c : tree.children(e))
            if (tree.value(c, QStringLiteral("AXRole")) == AXValue(QString::fromLatin1(role)))
                return c;
        return std::nullopt;
    }
};

} // namespace

TEST(NotificationServerReplies, InlineReplyOpensAFieldAndSendsOnce)
{
    Rig r;
    if (!r.ready())
        return;
    r.start();
    // The spies are connected before the notification is sent, so the counts below cover its whole
    // life, including signals that should not come.
    QSignalSpy replied(r.server.get(), &FreedesktopNotificationServer::notificationReplied);
    QSignalSpy invoked(r.server.get(), &FreedesktopNotificationServer::actionInvoked);
    QSignalSpy closed(r.server.get(), &FreedesktopNotificationServer::notificationClosed);
    // The list alternates keys and labels, so this is one key given twice with different labels.
    // Neither label reaches the banner's action names checked below.
    r.notify("Anna", "['inline-reply', 'Answer', 'inline-reply', 'Again']", "{}");
    ASSERT_EQ(r.banners().size(), 1);
    const AXElement banner = r.banners().first();
    EXPECT_EQ(*r.tree.actionNames(banner).value, (QStringList{"AXPress", "AXCancel", "Name:Reply"})) << "one reply action, by its fixed name";

    EXPECT_EQ(r.tree.performAction(banner, QStringLiteral("Name:Reply")), AXError::success);
    // The field does not have to be there when performAction returns, so it is waited for. The
    // assertion matters because the next line dereferences the lookup.
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.childWithRole(banner, "AXTextField").has_value(); }, patienceMs));
    const AXElement field = *r.childWithRole(banner, "AXTextField");
    const AXElement send = *r.childWithRole(banner, "AXButton");
    EXPECT_EQ(r.tree.value(send, QStringLiteral("AXTitle")), AXValue(QStringLiteral("Send")));
    EXPECT_TRUE(*r.tree.isAttributeSettable(field, QStringLiteral("AXValue")).value);
    EXPECT_TRUE(*r.tree.isAttributeSettable(field, QStringLiteral("AXFocused")).value);
    const QRectF bannerFrame(std::get<QPointF>(*r.tree.value(banner, "AXPosition")), std::get<QSizeF>(*r.tree.value(banner, "AXSize")));
    // Opening the reply makes the banner taller by exactly one reply row. The frame is put
    // together from the position and size the tree reports, so this checks what an accessibility
    // client sees.
    EXPECT_EQ(bannerFrame.height(), FreedesktopNotificationServer::bannerHeight + FreedesktopNotificationServer::replyRowHeight);

    // An empty field sends nothing.
    r.tree.performAction(send, QStringLiteral("AXPress"));
    // Without this wait the count of zero would prove nothing, as the press might not have been
    // handled yet.
    ASSERT_TRUE(queuedCallsRan(r.server.get())); // the press is handled on the server's turn
    EXPECT_EQ(replied.size(), 0);
    r.tree.setAttribute(field, QStringLiteral("AXValue"), QStringLiteral("Soon"));
    // Confirming in the field sends the text just as the Send button would, so both ways of
    // sending are tried in this test: the button with an empty field, the field with text.
    r.tree.performAction(field, QStringLiteral("AXConfirm"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return replied.size() == 1; }, patienceMs));
    EXPECT_EQ(replied.first().at(1).toString(), "Soon");
    r.tree.performAction(send, QStringLiteral("AXPress")); // gone with its banner
    // Again the queue is run out first, so that a second reply caused by the late press would have
    // been counted.
    ASSERT_TRUE(queuedCallsRan(r.server.get()));
    EXPECT_EQ(replied.size(), 1);
    EXPECT_EQ(invoked.size(), 0) << "the reply is not an action";
    // Sending the reply closes the banner by itself: one close signal arrives though the test
    // never performed AXCancel.
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed.first().at(1).toUInt(), 2u);
    EXPECT_FALSE(r.tree.contains(field));
}

TEST(NotificationServerReplies, PicturesAreCheckedAndFramesFollowTheWindow)
{
    Rig r;
    if (!r.ready())
        return;
    r.start();
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("p.png"));
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(png));

    // Sixteen bytes are exactly one 2 × 2 picture of 4 channels: 2 × 4 = 8 bytes a row, times 2
    // rows. The word "byte" before the first element gives the whole array its type.
    const QString rgba = "[byte " + QStringList(16, QStringLiteral("255")).join(", ") + "]";
    struct Case {
        const char* name;
        QString hints;
        bool picture;
    };
    // The image-data fields are width, height, rowstride, alpha, bits per sample, channels and
    // bytes. The first case fits its 16 bytes, and the broken ones each contradict them: a
    // rowstride of 4 is below the 8 a row needs, 4 rows of 16 need 64 bytes, and 100000 rows of
    // 400000 come to 40,000,000,000, more than 32 bits can hold.
    const std::vector<Case> cases{
        {"image-data", "{'image-data': <(2, 2, 8, true, 8, 4, " + rgba + ")>}", true},
        {"rowstride too small", "{'image-data': <(2, 2, 4, true, 8, 4, " + rgba + ")>}", false},
        {"bytes too few", "{'image-data': <(4, 4, 16, true, 8, 4, " + rgba + ")>}", false},
        {"16 bits", "{'image-data': <(2, 2, 8, true, 16, 4, " + rgba + ")>}", false},
        {"channels against alpha", "{'image-data': <(2, 2, 8, false, 8, 4, " + rgba + ")>}", false},
        {"huge", "{'image-data': <(100000, 100000, 400000, true, 8, 4, " + rgba + ")>}", false},
        {"wrong type", "{'image-data': <'nope'>}", false},
        {"image-path", "{'image-path': <'" + png + "'>}", true},
        {"file URI", "{'image-path': <'file://" + png + "'>}", true},
        {"a device", "{'image-path': <'/dev/zero'>}", false},
        {"a folder", "{'image-path': <'" + dir.path() + "'>}", false},
        {"the network", "{'image-path': <'https://example.org/p.png'>}", false},
        {"a relative path", "{'image-path': <'p.png'>}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r.notify(QString::fromLatin1(c.name), "[]", c.hints);
        // Checked first because back() on an empty list is undefined.
        ASSERT_FALSE(r.server->bannerPictures().empty());
        const auto last = r.server->bannerPictures().back();
        // The title shows that the last entry belongs to this case. Banners of earlier cases are
        // still listed, and one of those could otherwise satisfy the picture checks.
        EXPECT_EQ(last.title, QString::fromLatin1(c.name));
        EXPECT_EQ(!last.picture.isNull(), c.picture);
        EXPECT_EQ(!last.pictureFrame.isEmpty(), c.picture) << "the picture's image element exists exactly with a picture";
    }

    // An icon name is a theme name or a local file, never a way out of the theme's folders.
    for (const QString& icon : {QStringLiteral("../../../") + png.mid(1), QStringLiteral("http://example.org/i.png"), QStringLiteral("/dev/zero")}) {
        // The first name climbs with "../" towards the PNG saved above, whose leading slash mid(1)
        // drops, so it points at a picture that does exist. The names go in as app_icon, not as a
        // hint.
        r.notify("Odd icon", "[]", "{}", icon);
        EXPECT_TRUE(r.server->bannerPictures().back().icon.isNull()) << icon.toStdString();
    }

    // Moving the window moves every banner and its parts with it; the capture composes the same frames.
    r.notify("Icon", "[]", "{}", png);
    const auto before = r.server->bannerPictures().back();
    // The constant is the icon's place inside a banner, so it is moved by the banner's top left
    // corner to give the reported frame.
    EXPECT_EQ(before.iconFrame, FreedesktopNotificationServer::iconFrame.translated(before.frame.topLeft()));
    r.tree.setAttribute(r.window(), QStringLiteral("AXPosition"), QPointF(1000, 40));
    const auto after = r.server->bannerPictures().back();
    // The banner moves by the difference between the window's new and old position. That equals
    // the whole target (1000, 40) because the window stood at (0, 0) before.
    EXPECT_EQ(after.frame.topLeft() - before.frame.topLeft(), QPointF(1000, 40));
    EXPECT_EQ(after.iconFrame.topLeft() - before.iconFrame.topLeft(), QPointF(1000, 40));
    ComposedBannerCapture capture(*r.server);
    // Both results are variants. std::get throws if one holds its other alternative, which fails
    // the test here.
    const auto windows = std::get<std::vector<CapturableWindow>>(capture.shareableWindows());
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].frame, r.server->windowFrame());
    const auto shot = std::get<WindowPicture>(capture.capture(windows[0]));
    EXPECT_EQ(shot.image.size(), r.server->windowFrame().size().toSize());
    // Frames are in desktop coordinates while the picture starts at the window's corner, so the
    // window's origin is subtracted before a pixel is read. This works without scaling because the
    // picture has one pixel per unit, as checked above.
    const QPointF iconCentre = after.iconFrame.center() - windows[0].frame.topLeft();
    EXPECT_EQ(shot.image.pixelColor(iconCentre.toPoint()), QColor(Qt::red));
    // Four units in from the left edge at mid height lies on the tile but outside the red icon,
    // which is drawn smaller than its frame.
    const QPointF tileEdge = QPointF(after.iconFrame.left() + 4, after.iconFrame.center().y()) - windows[0].frame.topLeft();
    EXPECT_EQ(shot.image.pixelColor(tileEdge.toPoint()), ComposedBannerCapture::iconTile) << "every icon stands on its tile";
    // A point near the banner's right edge and above its bottom corner, clear of the icon, where
    // the plain background shows.
    const QPointF material = QPointF(after.frame.right() - 4, after.frame.bottom() - 20) - windows[0].frame.topLeft();
    EXPECT_EQ(shot.image.pixelColor(material.toPoint()), ComposedBannerCapture::material);
}

// Icon names go to the desktop's theme: an "image-path" that names an icon before app_icon, then
// the desktop entry's Icon, then the picture it sent; a symbolic icon comes in white; a name the
// theme lacks gives none. The banner's icon names what the notification brought (an icon's name,
// a picture's digest), and nothing where its application's icon stands in. An icon it named that
// nothing draws is still named, and drawn nowhere: its picture stands for it, never its
// application's icon.
TEST(NotificationServerReplies, IconNamesAreLookedUpInTheThemeImagePathFirst)
{
    Rig r;
    if (!r.ready())
        return;
    SimIconTheme theme;
    // Each source has one solid colour, so a single pixel tells which was drawn: green for the
    // application's icon, blue for the named image, black for the symbolic one and red for the
    // sent picture.
    const auto square = [](QColor colour) {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        return image;
    };
    theme.icons.insert("app-icon", square(Qt::green));
    theme.icons.insert("named-image", square(Qt::blue));
    // This icon exists under its symbolic name alone. The case asking for "glyph" therefore has to
    // find it by the suffix, and white in place of black shows it was recoloured.
    theme.icons.insert("glyph-symbolic", square(Qt::black));
    r.start();
    r.server->setIconTheme(&theme);
    // The desktop entry gives an icon's name, not an image, so it still goes through the theme:
    // "some.app" becomes "app-icon" and is drawn green.
    r.server->setDesktopEntryIcon([](const QString&, const QString& entry) -> std::optional<QString> {
        return entry == "some.app" ? std::optional<QString>("app-icon") : std::nullopt;
    });
    // With no icon this gives an invalid QColor, which is what the table's QColor() rows compare
    // against.
    const auto centre = [&] {
        const QImage icon = r.server->bannerPictures().back().icon;
        return icon.isNull() ? QColor() : icon.pixelColor(icon.width() / 2, icon.height() / 2);
    };
    const auto iconElement = [&]() -> std::optional<AXElement> {
        for (const AXElement& child : r.tree.children(r.banners().back()))
            if (r.tree.value(child, QStringLiteral("AXIdentifier")) == AXValue(QStringLiteral("icon")))
                return child;
        return std::nullopt;
    };
    // An icon element that is absent and one without an AXValue both give an empty string, so ""
    // in the table means that nothing is named.
    const auto brought = [&]() -> QString {
        if (const auto icon = iconElement())
            if (const auto value = r.tree.value(*icon, QStringLiteral("AXValue")))
                return std::get<QString>(*value);
        return {};
    };
    const QString red = "[byte " + QStringList(4, QStringLiteral("255, 0, 0, 255")).join(", ") + "]";
    // Kept without its braces so that a case can add further hints to the same dictionary.
    const QString redPicture = "'image-data': <(2, 2, 8, true, 8, 4, " + red + ")>";
    // What is drawn and what is named are separate columns. With app_icon "app-icon" and an
    // unknown image-path, app_icon is drawn and named. If neither can be drawn, the image-path's
    // name is reported, since it ranks first, and the colour is invalid.
    const struct {
        const char* name;
        const char* icon;
        QString hints;
        QColor centre;
        const char* brought; // "picture#": the picture's digest
    } cases[] = {
        {"app_icon", "app-icon", "{}", Qt::green, "app-icon"},
        {"image-path names an icon", "app-icon", "{'image-path': <'named-image'>}", Qt::blue, "named-image"},
        {"image-path names none", "app-icon", "{'image-path': <'no-such-icon'>}", Qt::green, "app-icon"},
        {"symbolic only", "glyph", "{}", Qt::white, "glyph"},
        {"a picture and an app_icon", "app-icon", "{" + redPicture + "}", Qt::green, "app-icon"},
        {"a picture and a desktop entry", "", "{" + redPicture + ", 'desktop-entry': <'some.app'>}", Qt::green, ""},
        {"a picture alone", "", "{" + redPicture + "}", Qt::red, "picture#"},
        {"desktop entry", "", "{'desktop-entry': <'some.app'>}", Qt::green, ""},
        {"an app_icon nothing draws", "no-such-icon", "{}", QColor(), "no-such-icon"},
        {"an image-path and an app_icon nothing draws", "no-such-icon", "{'image-path': <'no-such-image'>}", QColor(), "no-such-image"},
        {"an icon nothing draws, and a desktop entry", "no-such-icon", "{'desktop-entry': <'some.app'>}", QColor(), "no-such-icon"},
        {"an icon file that cannot be read", "/no/such/icon.png", "{'desktop-entry': <'some.app'>}", QColor(), "/no/such/icon.png"},
        {"an icon nothing draws, and a picture", "no-such-icon", "{" + redPicture + "}", Qt::red, "picture#"},
        {"nothing named", "", "{}", QColor(), ""},
    };
    // Kept beyond the loop to compare with later notifications. Both rows that set it send the
    // same red picture.
    QString pictureDigest;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        r.notify(QString::fromLatin1(c.name), "[]", c.hints, c.icon);
        EXPECT_EQ(centre(), c.centre);
        if (QString::fromLatin1(c.brought) == QLatin1String("picture#")) {
            pictureDigest = brought();
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^picture#[0-9a-f]{16}$")).match(pictureDigest).hasMatch()) << pictureDigest.toStdString();
        } else {
            EXPECT_EQ(brought(), QString::fromLatin1(c.brought));
        }
        EXPECT_EQ(r.server->bannerPictures().back().picture.isNull(), !c.hints.contains(QLatin1String("image-data")))
            << "an icon is no attached picture";
        // An icon is drawn where its element stands; one that cannot be drawn has no frame.
        const auto icon = iconElement();
        // *c.brought is the first character, so it is false for an empty name. The element has a
        // size when something is both named and drawn: "app-icon" has one, "no-such-icon" is named
        // without a size, and a desktop entry's icon is drawn but not named.
        EXPECT_EQ(icon && r.tree.value(*icon, QStringLiteral("AXSize")), c.centre.isValid() && *c.brought);
        // The banner's own icon frame depends on drawing alone, so the desktop entry's icon has
        // one here even though it failed the condition above.
        EXPECT_EQ(r.server->bannerPictures().back().iconFrame.isEmpty(), !c.centre.isValid());
    }
    // A long path that cannot be read is named short.
    r.notify(QStringLiteral("a long path"), "[]", "{}", "/" + QString(300, u'x') + ".png");
    // The path has 305 characters and comes back as a prefix and 16 hex digits, while the short
    // unreadable path in the table was reported in full.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^named#[0-9a-f]{16}$")).match(brought()).hasMatch()) << brought().toStdString();
    // The same picture again is the same icon; another is another.
    r.notify(QStringLiteral("the same picture"), "[]", "{" + redPicture + "}");
    // The title differs from the earlier notification's, so equal digests show that the title
    // plays no part in them.
    EXPECT_EQ(brought(), pictureDigest);
    const QString green = "[byte " + QStringList(4, QStringLiteral("0, 255, 0, 255")).join(", ") + "]";
    // Size, rowstride and format are the same as the red picture's, so the pixel bytes must make
    // the difference.
    r.notify(QStringLiteral("another picture"), "[]", "{'image-data': <(2, 2, 8, true, 8, 4, " + green + ")>}");
    EXPECT_NE(brought(), pictureDigest);
    // The inequality alone would also hold for an empty string, so the prefix confirms that a
    // digest was reported.
    EXPECT_TRUE(brought().startsWith(QStringLiteral("picture#")));
}

} // namespace vesk::test::notification_server_replies_test
