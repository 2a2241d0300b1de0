// The X11 backends of the pointer, window list, hot key and drag ports on a real X server with a
// real window manager: the test starts Xvfb and openbox and runs the checks in a child copy of this
// program on that display (this process is bound to the offscreen platform). xdotool and wmctrl
// play the user; fixture programs play the other applications.
#include "PlatformTestSupport.h"
#include "support/TraceTail.h"

#include "vesk/platform/linux/X11DragSensing.h"
#include "vesk/platform/linux/X11GlobalHotKey.h"
#include "vesk/platform/linux/X11GlobalInput.h"
#include "vesk/platform/linux/X11WindowList.h"
#include "vesk/platform/linux/XTestPointerClicks.h"
#include "vesk/platform/AccessibilityTree.h"

#include <QCursor>
#include <QFile>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <memory>

#include <xcb/xinput.h>

namespace vesk::test::x11_desktop_ports_test {

using namespace vesk;
using namespace vesk::test;

namespace {

const QString childSwitch = QStringLiteral("VESK_X11_DESKTOP_CHILD");
constexpr double screenHeight = 982;

// xdotool's coordinates (top-left origin) in the island's.
QPointF island(double x, double y)
{
    return QPointF(x, screenHeight - y);
}

bool inChild()
{
    return !qEnvironmentVariableIsEmpty(childSwitch.toLatin1().constData());
}

std::optional<WindowInfo> windowOf(const WindowList& list, qint64 pid)
{
    for (const WindowInfo& w : list.windows())
        if (w.pid == pid)
            return w;
    return std::nullopt;
}

// Waits until a window with exactly this title is on screen.
bool mapped(const QString& title)
{
    return xdotool({"search", "--sync", "--onlyvisible", "--name", QStringLiteral("^") + title + QStringLiteral("$")});
}

QString hex(quint64 id)
{
    return QStringLiteral("0x") + QString::number(id, 16);
}

} // namespace

TEST(X11Desktop, PortsOnXvfbWithOpenbox)
{
    if (inChild())
        GTEST_SKIP() << "the desktop's own child";
    if (requiredProgram(QStringLiteral("xdotool")).isEmpty() || requiredProgram(QStringLiteral("wmctrl")).isEmpty())
        GTEST_SKIP() << "xdotool or wmctrl is not installed";
    VirtualDesktop desktop;
    if (!desktop.start()) {
        if (underCi())
            FAIL() << "Xvfb with openbox did not start";
        GTEST_SKIP() << "no Xvfb with openbox";
    }
    desktop.runTests(QStringLiteral("DISABLED_X11OnDesktop.*"), childSwitch);
}

// Everything below runs only inside the child started above.

TEST(DISABLED_X11OnDesktop, PointerMovesPressesAndButtons)
{
    if (!inChild())
        GTEST_SKIP() << "runs inside X11Desktop.PortsOnXvfbWithOpenbox";
    X11GlobalInput input;
    ASSERT_TRUE(input.isAvailable()) << input.unavailableReason().toStdString();
    QSignalSpy moves(&input, &GlobalInput::pointerMoved);
    QSignalSpy downs(&input, &GlobalInput::mouseDownOutside);

    // xdotool's absolute move warps the pointer, which no device reports; its relative move is
    // a device's move.
    ASSERT_TRUE(xdotool({"mousemove", "300", "200", "mousemove_relative", "1", "1"}));
    ASSERT_TRUE(waitFor([&] { return !moves.isEmpty() && moves.last().at(0).toPointF() == island(301, 201); }));
    EXPECT_EQ(input.pointerLocation(), island(301, 201));

    // Raw events carry no position: the pointer is asked once for all the moves read together
    // (xdotool runs to its end while this test's event loop waits).
    QStringList twenty;
    for (int i = 0; i < 20; ++i)
        twenty << QStringLiteral("mousemove_relative") << QStringLiteral("1") << QStringLiteral("0");
    const quint64 queries = input.pointerQueries();
    ASSERT_TRUE(xdotool(twenty));
    ASSERT_TRUE(waitFor([&] { return input.pointerLocation() == island(321, 201); }));
    EXPECT_LT(input.pointerQueries() - queries, 20u);

    // Another application's window takes the press.
    FixtureProcess other(QStringLiteral("x11_window"), {"vesk other", "60", "300"});
    ASSERT_TRUE(mapped(QStringLiteral("vesk other")));
    ASSERT_TRUE(xdotool({"mousemove", "--sync", "200", "450", "click", "1"}));
    ASSERT_TRUE(waitFor([&] { return downs.size() == 1; }));
    EXPECT_EQ(downs[0].at(0).value<Qt::MouseButton>(), Qt::LeftButton);
    EXPECT_EQ(downs[0].at(1).toPointF(), island(200, 450));
    EXPECT_TRUE(other.waitForLine(QStringLiteral("press 200 450")));

    // Wheel turns are no clicks; a right click is a mouse down of the right button.
    ASSERT_TRUE(xdotool({"click", "4", "click", "5", "click", "3"}));
    ASSERT_TRUE(waitFor([&] { return downs.size() == 2; }));
    EXPECT_EQ(downs[1].at(0).value<Qt::MouseButton>(), Qt::RightButton);

    // Our own window (client area and window-manager title bar) keeps its presses.
    QWidget own;
    own.setWindowTitle(QStringLiteral("own"));
    own.setGeometry(900, 300, 300, 200);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    ASSERT_TRUE(waitFor([&] { return own.frameGeometry() != own.geometry(); })) << "openbox framed it";
    const QPoint inside = own.geometry().center();
    const QPoint titleBar(own.frameGeometry().center().x(), own.frameGeometry().top() + 3);
    for (const QPoint p : {inside, titleBar}) {
        // The test waits for xdotool without running the event loop: let each click be read
        // (and the pointer queried) on its own, as it would be live.
        const quint64 queriesBefore = input.pointerQueries();
        ASSERT_TRUE(xdotool({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y()), "click", "1"}));
        ASSERT_TRUE(waitFor([&] { return input.pointerQueries() > queriesBefore; }));
    }
    // A press outside afterwards shows the two before it were not reported.
    ASSERT_TRUE(xdotool({"mousemove", "--sync", "150", "400", "click", "1"}));
    ASSERT_TRUE(waitFor([&] { return downs.size() >= 3; }));
    ASSERT_EQ(downs.size(), 3); // read in order: a reported own press would come before it
    EXPECT_EQ(downs[2].at(1).toPointF(), island(150, 400));

    // Buttons held.
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    EXPECT_TRUE(waitFor([&] { return input.pressedMouseButtons() == Qt::LeftButton; }));
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    EXPECT_TRUE(waitFor([&] { return input.pressedMouseButtons() == Qt::NoButton; }));
}

TEST(DISABLED_X11OnDesktop, ScrollDevicesFromLibinputProperties)
{
    if (!inChild())
        GTEST_SKIP() << "runs inside X11Desktop.PortsOnXvfbWithOpenbox";
    X11GlobalInput input;
    ASSERT_TRUE(input.isAvailable());

    // Xvfb's test pointer plays a touchpad: the properties libinput's driver puts on one.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    xcb_input_xi_query_device_reply_t* devices =
        xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr);
    ASSERT_TRUE(devices);
    int testPointer = 0;
    for (auto it = xcb_input_xi_query_device_infos_iterator(devices); it.rem; xcb_input_xi_device_info_next(&it)) {
        const QByteArray name(xcb_input_xi_device_info_name(it.data), xcb_input_xi_device_info_name_length(it.data));
        if (it.data->type == XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER && name.contains("XTEST"))
            testPointer = it.data->deviceid;
    }
    std::free(devices);
    ASSERT_NE(testPointer, 0);
    EXPECT_EQ(input.scrollDevice(testPointer), ScrollDevice{}) << "a plain pointer";

    auto set = [&](const char* property, quint8 value) {
        const quint8 items[4] = {value}; // requests are padded to 4 bytes
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(property)), property), nullptr);
        xcb_generic_error_t* error = xcb_request_check(
            c, xcb_input_xi_change_property_checked(c, xcb_input_device_id_t(testPointer), XCB_PROP_MODE_REPLACE,
                                                    XCB_INPUT_PROPERTY_FORMAT_8_BITS, atom->atom, XCB_ATOM_INTEGER, 1, items));
        EXPECT_EQ(error, nullptr);
        std::free(error);
        std::free(atom);
    };
    // Known answers are kept until the device's settings change.
    set("libinput Tapping Enabled", 0);
    EXPECT_TRUE(waitFor([&] { return input.scrollDevice(testPointer) == ScrollDevice{true, false}; }));
    set("libinput Natural Scrolling Enabled", 1);
    EXPECT_TRUE(waitFor([&] { return input.scrollDevice(testPointer) == ScrollDevice{true, true}; }));
    set("libinput Natural Scrolling Enabled", 0);
    EXPECT_TRUE(waitFor([&] { return input.scrollDevice(testPointer) == ScrollDevice{true, false}; }));
    EXPECT_EQ(input.scrollDevice(4242), ScrollDevice{}) << "an unknown device";
    xcb_disconnect(c);
}

TEST(DISABLED_X11OnDesktop, WindowListFollowsTheWindowManager)
{
    if (!inChild())
        GTEST_SKIP() << "runs inside X11Desktop.PortsOnXvfbWithOpenbox";
    X11WindowList list;
    ASSERT_TRUE(list.isAvailable());
    QSignalSpy activated(&list, &WindowList::applicationActivated);
    QSignalSpy desktops(&list, &WindowList::activeDesktopChanged);

    FixtureProcess a(QStringLiteral("x11_window"), {"vesk a", "60", "100"});
    FixtureProcess b(QStringLiteral("x11_window"), {"vesk b", "700", "100"});
    const auto aId = a.waitForLine(QStringLiteral("window "));
    const auto bId = b.waitForLine(QStringLiteral("window "));
    ASSERT_TRUE(aId && bId && mapped(QStringLiteral("vesk a")) && mapped(QStringLiteral("vesk b")));
    const RunningApplication appA{a.pid(), aId->toULongLong()};
    const RunningApplication appB{b.pid(), bId->toULongLong()};
    ASSERT_TRUE(waitFor([&] { return windowOf(list, a.pid()) && windowOf(list, b.pid()); }));
    const WindowInfo infoA = *windowOf(list, a.pid());
    EXPECT_EQ(infoA.id, appA.window);
    EXPECT_EQ(infoA.layer, 0);
    EXPECT_FALSE(infoA.fullScreen);
    EXPECT_GT(infoA.frame.width(), 400) << "the frame includes the decorations";
    EXPECT_GT(infoA.frame.height(), 300);

    ASSERT_TRUE(xdotool({"windowactivate", "--sync", hex(appB.window)}));
    ASSERT_TRUE(waitFor([&] { return !activated.isEmpty() && activated.last().at(0).value<RunningApplication>() == appB; }));
    EXPECT_EQ(list.frontmostApplication(), appB);
    EXPECT_EQ(list.windows().front().id, appB.window) << "front to back";

    // Activating a window gives it the keyboard.
    ASSERT_TRUE(list.activate(appA));
    EXPECT_TRUE(a.waitForLine(QStringLiteral("active")));
    ASSERT_TRUE(waitFor([&] { return list.frontmostApplication() == appA; }));
    EXPECT_TRUE(waitFor([&] { return activated.last().at(0).value<RunningApplication>() == appA; }));

    // Full screen.
    ASSERT_TRUE(runClient(QStandardPaths::findExecutable(QStringLiteral("wmctrl")),
                          {"-i", "-r", hex(appA.window), "-b", "add,fullscreen"}));
    EXPECT_TRUE(waitFor([&] {
        const auto w = windowOf(list, a.pid());
        return w && w->fullScreen && w->frame == QRectF(0, 0, 1512, screenHeight);
    }));

    // Another desktop: its windows are not on screen.
    ASSERT_TRUE(runClient(QStandardPaths::findExecutable(QStringLiteral("wmctrl")), {"-s", "1"}));
    EXPECT_TRUE(waitFor([&] { return !desktops.isEmpty(); }));
    EXPECT_TRUE(waitFor([&] { return !windowOf(list, a.pid()) && !windowOf(list, b.pid()); }));
    ASSERT_TRUE(runClient(QStandardPaths::findExecutable(QStringLiteral("wmctrl")), {"-s", "0"}));
    EXPECT_TRUE(waitFor([&] { return desktops.size() >= 2 && windowOf(list, a.pid()); }));

    // Our own window counts as this application.
    QWidget own;
    own.setGeometry(300, 500, 200, 100);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    own.activateWindow();
    EXPECT_TRUE(waitFor([&] {
        const auto front = list.frontmostApplication();
        return front && front->pid == list.ownProcessId();
    }));

    // An application that quit is not running and is not activated; neither is a window whose
    // number now names another process.
    EXPECT_FALSE(list.isRunning(RunningApplication{appB.pid + 1, appB.window}));
    b.stop();
    EXPECT_TRUE(waitFor([&] { return !list.isRunning(appB); }));
    EXPECT_FALSE(list.activate(appB));
    EXPECT_FALSE(list.isRunning(RunningApplication{}));
}

TEST(DISABLED_X11OnDesktop, HotKeyGrabbedAndTakenElsewhere)
{
    if (!inChild())
        GTEST_SKIP() << "runs inside X11Desktop.PortsOnXvfbWithOpenbox";
    X11GlobalHotKey hotKey;
    QSignalSpy pressed(&hotKey, &GlobalHotKey::pressed);
    const HotKeyCombination ctrlOptSpace{0x20, Qt::ControlModifier | Qt::AltModifier};
    ASSERT_EQ(hotKey.registerHotKey(ctrlOptSpace), GlobalHotKey::ok);
    EXPECT_TRUE(hotKey.isRegistered());

    ASSERT_TRUE(xdotool({"key", "ctrl+alt+space"}));
    EXPECT_TRUE(waitFor([&] { return pressed.size() == 1; }));
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+space"}));
    EXPECT_TRUE(waitFor([&] { return pressed.size() == 2; }));
    // Num Lock on does not stop it.
    ASSERT_TRUE(xdotool({"key", "Num_Lock", "key", "ctrl+alt+space", "key", "Num_Lock"}));
    EXPECT_TRUE(waitFor([&] { return pressed.size() == 3; }));

    // Released, the combination reaches the window with the keyboard again: a grab would have
    // taken the press from it.
    hotKey.unregisterHotKey();
    EXPECT_FALSE(hotKey.isRegistered());
    FixtureProcess focused(QStringLiteral("x11_window"), {"vesk keys", "60", "300"});
    const auto focusedId = focused.waitForLine(QStringLiteral("window "));
    ASSERT_TRUE(focusedId && mapped(QStringLiteral("vesk keys")));
    ASSERT_TRUE(xdotool({"windowactivate", "--sync", hex(focusedId->toULongLong())}));
    ASSERT_TRUE(focused.waitForLine(QStringLiteral("active")));
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+space"}));
    EXPECT_TRUE(focused.waitForLine(QStringLiteral("key Ctrl+Alt+Space")));
    EXPECT_EQ(pressed.size(), 3);

    // Another application holds control-option-N with Num Lock on (4 Control + 8 Alt + 16 NumLock).
    FixtureProcess grabber(QStringLiteral("key_grabber"), {"6e", "28"});
    ASSERT_TRUE(grabber.waitForLine(QStringLiteral("grabbed")));
    const HotKeyCombination optCtrlN{0x6e, Qt::ControlModifier | Qt::AltModifier};
    EXPECT_EQ(hotKey.registerHotKey(optCtrlN), GlobalHotKey::taken);
    EXPECT_FALSE(hotKey.isRegistered());
    // The combinations that did succeed were released: another client can take them now.
    FixtureProcess second(QStringLiteral("key_grabber"), {"6e", "12"});
    EXPECT_TRUE(second.waitForLine(QStringLiteral("grabbed")));
    EXPECT_EQ(hotKey.registerHotKey(HotKeyCombination{0x1008ff00, Qt::ControlModifier}), GlobalHotKey::unavailable)
        << "a keysym no key makes";
}

TEST(DISABLED_X11OnDesktop, DragSensingSeesFilesNotText)
{
    if (!inChild())
        GTEST_SKIP() << "runs inside X11Desktop.PortsOnXvfbWithOpenbox";
    ScopedTrace trace;
    X11DragSensing sensing;
    ASSERT_TRUE(sensing.isAvailable());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report 100%.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // A file: its URL arrives while the drag goes on.
    {
        const int before = sensing.changeCount();
        FixtureProcess source(QStringLiteral("drag_source"), {"file", path});
        ASSERT_TRUE(mapped(QStringLiteral("vesk drag source")));
        ASSERT_TRUE(xdotool({"mousemove", "--sync", "140", "700", "mousedown", "1"}));
        ASSERT_TRUE(source.waitForLine(QStringLiteral("drag started")));
        ASSERT_TRUE(xdotool({"mousemove", "--sync", "300", "600", "mousemove", "--sync", "500", "300"}));
        EXPECT_TRUE(waitFor([&] { return sensing.draggedFiles() == QList<QUrl>{QUrl::fromLocalFile(path)}; }));
        EXPECT_GT(sensing.changeCount(), before);
        ASSERT_TRUE(xdotool({"mouseup", "1"}));
        EXPECT_TRUE(source.waitForLine(QStringLiteral("drag ended")));
    }
    // Text, even text that reads like a file URL, is no file.
    {
        const int before = sensing.changeCount();
        FixtureProcess source(QStringLiteral("drag_source"), {"text", QUrl::fromLocalFile(path).toString()});
        ASSERT_TRUE(mapped(QStringLiteral("vesk drag source")));
        ASSERT_TRUE(xdotool({"mousemove", "--sync", "140", "700", "mousedown", "1"}));
        ASSERT_TRUE(source.waitForLine(QStringLiteral("drag started")));
        ASSERT_TRUE(waitFor([&] { return sensing.changeCount() > before; }));
        // The last step is a device's move (the warps make no raw event): its time is one the
        // sensing has not asked with yet.
        ASSERT_TRUE(xdotool({"mousemove", "--sync", "300", "600", "mousemove", "--sync", "500", "300",
                             "mousemove_relative", "--sync", "1", "1"}));
        // Its raw event is read now (the loop stood still while xdotool ran): the sensing asks again
        // with its time, and traces once it has asked with every time there was.
        sensing.changeCountAtPress();
        trace->clear();
        EXPECT_TRUE(waitFor([&] { return !trace->starting(QStringLiteral("drag sensing: stopped asking, no files")).isEmpty(); }));
        EXPECT_TRUE(sensing.draggedFiles().isEmpty());
        ASSERT_TRUE(xdotool({"mouseup", "1"}));
        EXPECT_TRUE(source.waitForLine(QStringLiteral("drag ended")));
    }
}

namespace {

// A drag source on its own connection that takes the drag selection and answers each request for
// its URI list only after `delayMs` (later requests have gone out by then); requests at "now" it
// never answers, as sources that check drag times do.
class SlowDragSource {
public:
    SlowDragSource(const QByteArray& uriList, int delayMs)
        : m_list(uriList), m_delayMs(delayMs), m_c(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_c))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_selection = atom("XdndSelection");
        xcb_set_selection_owner(m_c, m_window, m_selection, XCB_CURRENT_TIME);
        xcb_flush(m_c);
        m_events = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_c), QSocketNotifier::Read);
        QObject::connect(m_events.get(), &QSocketNotifier::activated, [this] { read(); });
    }
    ~SlowDragSource()
    {
        m_events.reset();
        xcb_disconnect(m_c);
    }
    int requests = 0;
    int answered = 0;

private:
    xcb_atom_t atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : XCB_ATOM_NONE;
        std::free(reply);
        return a;
    }
    void read()
    {
        while (xcb_generic_event_t* e = xcb_poll_for_event(m_c)) {
            if ((e->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                const auto request = *reinterpret_cast<xcb_selection_request_event_t*>(e);
                ++requests;
                if (request.time != XCB_CURRENT_TIME)
                    QTimer::singleShot(m_delayMs, &m_answers, [this, request] { answer(request); });
            }
            std::free(e);
        }
    }
    void answer(const xcb_selection_request_event_t& request)
    {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, request.requestor, request.property, request.target, 8,
                            uint32_t(m_list.size()), m_list.constData());
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = request.property;
        xcb_send_event(m_c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
        xcb_flush(m_c);
        ++answered;
    }

    QByteArray m_list;
    int m_delayMs;
    xcb_connection_t* m_c;
    xcb_window_t m_window = 0;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    std::unique_ptr<QSocketNotifier> m_events;
    QObject m_answers; // answers still due go with the source
};

} // namespace

// A busy source answers each request after the next one has gone out: its files still count.
TEST(DISABLED_X11OnDesktop, DragSensingTakesALateAnswer)
{
    if (!inChild())
        GTEST_SKIP() << "runs inside X11Desktop.PortsOnXvfbWithOpenbox";
    X11DragSensing sensing;
    ASSERT_TRUE(sensing.isAvailable());
    const QString path = QStringLiteral("/tmp/late answer.pdf");
    SlowDragSource source(QUrl::fromLocalFile(path).toEncoded() + "\r\n", 250);
    EXPECT_TRUE(waitFor([&] { return sensing.draggedFiles() == QList<QUrl>{QUrl::fromLocalFile(path)}; }));
    EXPECT_GE(source.requests, 2) << "the first answer came after the next request";
    EXPECT_GE(source.answered, 1);
}

TEST(DISABLED_X11OnDesktop, ClicksReachTheWindowThereAndPutThePointerBack)
{
    if (!inChild())
        GTEST_SKIP() << "runs inside X11Desktop.PortsOnXvfbWithOpenbox";
    AccessibilityTree tree;
    XTestPointerClicks clicks(&tree);
    ASSERT_TRUE(clicks.isAvailable()) << clicks.unavailableReason().toStdString();
    FixtureProcess other(QStringLiteral("x11_window"), {"vesk clicked", "60", "300"});
    ASSERT_TRUE(mapped(QStringLiteral("vesk clicked")));
    ASSERT_TRUE(xdotool({"mousemove", "--sync", "10", "700"}));

    ASSERT_TRUE(clicks.click(QPointF(200, 450)));
    EXPECT_TRUE(other.waitForLine(QStringLiteral("press 200 450")));
    EXPECT_TRUE(waitFor([] { return QCursor::pos() == QPoint(10, 700); })) << "pointer at " << QCursor::pos().x() << ","
                                                                          << QCursor::pos().y();

    // A banner of our own tree lying over that window takes the click itself; the window sees
    // nothing (a later click elsewhere in it arrives alone).
    const AXElement app = tree.addApplication(QCoreApplication::applicationPid(), QStringLiteral("org.example.Banners"));
    const AXElement banner = tree.addElement(tree.addElement(app));
    const AXElement window = tree.children(app).first();
    tree.setValue(window, QStringLiteral("AXPosition"), QPointF(150, 400));
    tree.setValue(window, QStringLiteral("AXSize"), QSizeF(200, 100));
    tree.setValue(banner, QStringLiteral("AXPosition"), QPointF(180, 430));
    tree.setValue(banner, QStringLiteral("AXSize"), QSizeF(60, 40));
    int pressed = 0;
    tree.setActions(banner, {{QStringLiteral("AXPress"), {}, [&] { ++pressed; return AXError::success; }}});
    ASSERT_TRUE(clicks.click(QPointF(200, 450)));
    EXPECT_EQ(pressed, 1);
    ASSERT_TRUE(clicks.click(QPointF(120, 320)));
    EXPECT_TRUE(other.waitForLine(QStringLiteral("press 120 320")));
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(other.countLines(QStringLiteral("press 200 450")), 1);
}

} // namespace vesk::test::x11_desktop_ports_test
