#include "vesk/app/MenuBarIcon.h"
#include "vesk/app/MenuBarPanel.h"
#include "vesk/app/MenuBarPanelButton.h"
#include "vesk/app/MenuBarPanelHost.h"
#include "vesk/core/Published.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test::menu_bar_panel_test {

using namespace vesk;

namespace {

// A model whose every closure records its call in `calls`.
struct Recorder {
    QStringList calls;
    Published<bool> recording{false};

    MenuBarPanelModel model()
    {
        MenuBarPanelModel m;
        m.startTimer = [this](int minutes) { calls << QStringLiteral("timer %1").arg(minutes); };
        m.toggleRecording = [this] { calls << QStringLiteral("record"); };
        m.observeRecording = [this](std::function<void(bool)> fn) { return recording.subscribe(std::move(fn)); };
        m.showFloatingPlayer = [this] { calls << QStringLiteral("float"); };
        m.openGuide = [this] { calls << QStringLiteral("guide"); };
        m.takeTour = [this] { calls << QStringLiteral("tour"); };
        m.openSettings = [this] { calls << QStringLiteral("settings"); };
        m.reportProblem = [this] { calls << QStringLiteral("report"); };
        m.quit = [this] { calls << QStringLiteral("quit"); };
        return m;
    }
};

QImage render(QWidget& w)
{
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w.render(&image);
    return image;
}

// A point inside a button's rounded background, clear of its glyph and text.
QPoint backgroundPoint(const QRect& r) { return {r.left() + 4, r.center().y()}; }

} // namespace

TEST(MenuBarPanel, LayoutFollowsTheStackOfCardListAndQuitRow)
{
    const MenuBarPanelLayout l = menuBarPanelLayout(14);
    EXPECT_EQ(l.size.width(), 310);
    EXPECT_EQ(l.card, QRect(12, 16, 286, 12 + 14 + 10 + 28 + 10 + 30 + 12));
    EXPECT_EQ(l.presets[0], QRect(24, 16 + 12 + 14 + 10, 61, 28));
    EXPECT_EQ(l.presets[3].right(), l.card.right() - 12);
    EXPECT_EQ(l.presets[1].left() - l.presets[0].right() - 1, 6);
    EXPECT_EQ(l.record.width() + l.floatPlayer.width() + 6, 262);
    EXPECT_EQ(l.record.height(), 30);
    EXPECT_EQ(l.dividers[0].top(), l.card.bottom() + 1 + 12);
    EXPECT_EQ(l.rows[0], QRect(8, l.dividers[0].bottom() + 1 + 8, 294, 30));
    EXPECT_EQ(l.rows[1].top() - l.rows[0].bottom() - 1, 2);
    EXPECT_EQ(l.dividers[1].top(), l.rows[4].bottom() + 1 + 8);
    EXPECT_EQ(l.quit, QRect(8, l.dividers[1].bottom() + 1 + 8, 294, 30));
    EXPECT_EQ(l.size.height(), l.quit.bottom() + 1 + 8 + 4);
}

TEST(MenuBarPanel, MissingClosuresShowDisabledControls)
{
    MenuBarPanelModel model;
    model.openSettings = [] {};
    model.quit = [] {};
    MenuBarPanel panel(model);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(panel.presetButton(i)->isEnabled());
    EXPECT_FALSE(panel.recordButton()->isEnabled());
    EXPECT_FALSE(panel.floatButton()->isEnabled());
    for (auto row : {MenuBarPanelRow::guide, MenuBarPanelRow::tour, MenuBarPanelRow::updates, MenuBarPanelRow::report})
        EXPECT_FALSE(panel.rowButton(row)->isEnabled()) << toString(row).toStdString();
    EXPECT_TRUE(panel.rowButton(MenuBarPanelRow::settings)->isEnabled());
    EXPECT_TRUE(panel.rowButton(MenuBarPanelRow::quit)->isEnabled());
    // Without an update framework the row says why it can't be used.
    EXPECT_EQ(panel.rowButton(MenuBarPanelRow::updates)->toolTip(), MenuBarPanelModel().updatesUnavailableReason);
    EXPECT_FALSE(panel.rowButton(MenuBarPanelRow::updates)->toolTip().isEmpty());
    EXPECT_TRUE(panel.recordButton()->toolTip().isEmpty()) << "no reason given, none shown";

    // A screen that can't be recorded here: the record button says why.
    model.recordingUnavailableReason = QStringLiteral("Records black here");
    MenuBarPanel noRecording(model);
    EXPECT_FALSE(noRecording.recordButton()->isEnabled());
    EXPECT_EQ(noRecording.recordButton()->toolTip(), "Records black here");
    EXPECT_EQ(noRecording.recordButton()->accessibleDescription(), "Records black here");

    // A click on a disabled control does nothing, not even close the panel.
    QSignalSpy dismissed(&panel, &MenuBarPanel::dismissRequested);
    QTest::mouseClick(panel.rowButton(MenuBarPanelRow::report), Qt::LeftButton);
    QTest::mouseClick(panel.presetButton(2), Qt::LeftButton);
    EXPECT_EQ(dismissed.count(), 0);
}

// Every control reaches its closure and closes the panel; the timer and the recording start on
// the next turn of the main loop, after the panel asked to close.
TEST(MenuBarPanel, ActionsReachTheirClosuresAndClosePanel)
{
    Recorder recorder;
    MenuBarPanel panel(recorder.model());
    QSignalSpy dismissed(&panel, &MenuBarPanel::dismissRequested);

    QTest::mouseClick(panel.presetButton(2), Qt::LeftButton);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_TRUE(recorder.calls.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.calls, QStringList{QStringLiteral("timer 10")});

    QTest::mouseClick(panel.recordButton(), Qt::LeftButton);
    EXPECT_EQ(recorder.calls.size(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.calls.last(), QStringLiteral("record"));

    const struct {
        QAbstractButton* button;
        QString call;
    } rows[] = {
        {panel.floatButton(), QStringLiteral("float")},
        {panel.rowButton(MenuBarPanelRow::guide), QStringLiteral("guide")},
        {panel.rowButton(MenuBarPanelRow::tour), QStringLiteral("tour")},
        {panel.rowButton(MenuBarPanelRow::settings), QStringLiteral("settings")},
        {panel.rowButton(MenuBarPanelRow::report), QStringLiteral("report")},
        {panel.rowButton(MenuBarPanelRow::quit), QStringLiteral("quit")},
    };
    for (const auto& row : rows) {
        const int before = dismissed.count();
        // The action has run by the time the panel is asked to close.
        QMetaObject::Connection c = QObject::connect(&panel, &MenuBarPanel::dismissRequested, [&] {
            EXPECT_EQ(recorder.calls.last(), row.call);
        });
        QTest::mouseClick(row.button, Qt::LeftButton);
        QObject::disconnect(c);
        EXPECT_EQ(recorder.calls.last(), row.call);
        EXPECT_EQ(dismissed.count(), before + 1) << row.call.toStdString();
    }
}

// The record button follows the recording state while the panel is open: red glyph and tinted
// background while recording, back to the plain look once it stops.
TEST(MenuBarPanel, RecordButtonFollowsRecordingState)
{
    Recorder recorder;
    MenuBarPanel panel(recorder.model());
    const QRect record = panel.panelLayout().record;
    const QColor plain = render(panel).pixelColor(backgroundPoint(record));
    EXPECT_EQ(panel.recordButton()->text(), QStringLiteral("Record screen"));
    EXPECT_EQ(panel.recordButton()->symbol(), QStringLiteral("record.circle"));

    recorder.recording.set(true);
    EXPECT_EQ(panel.recordButton()->text(), QStringLiteral("Stop recording"));
    EXPECT_EQ(panel.recordButton()->symbol(), QStringLiteral("stop.circle.fill"));
    EXPECT_EQ(panel.recordButton()->tint(), QColor(255, 69, 58));
    const QColor red = render(panel).pixelColor(backgroundPoint(record));
    EXPECT_GT(red.red(), red.green() + 15);
    EXPECT_GT(red.red(), red.blue() + 15);

    recorder.recording.set(false);
    EXPECT_EQ(panel.recordButton()->text(), QStringLiteral("Record screen"));
    EXPECT_EQ(render(panel).pixelColor(backgroundPoint(record)), plain);
}

TEST(MenuBarPanel, HoverShowsTheRowBackground)
{
    Recorder recorder;
    MenuBarPanel panel(recorder.model());
    MenuBarPanelButton* row = panel.rowButton(MenuBarPanelRow::tour);
    const QPoint spot = backgroundPoint(panel.panelLayout().rows[1]);
    const QColor resting = render(panel).pixelColor(spot);
    EXPECT_EQ(resting, render(panel).pixelColor(QPoint(1, spot.y()))); // just the panel's background

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(row, &enter);
    EXPECT_TRUE(row->isHovering());
    EXPECT_NE(render(panel).pixelColor(spot), resting);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(row, &leave);
    EXPECT_FALSE(row->isHovering());
    EXPECT_EQ(render(panel).pixelColor(spot), resting);
}

TEST(MenuBarPanel, IconIsAnOpaquePillWithACutOutDot)
{
    const QImage icon = paintMenuBarIcon(32, Qt::white);
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(icon.pixelColor(8, 16).alpha(), 255);  // the pill's body
    EXPECT_EQ(icon.pixelColor(16, 4).alpha(), 0);    // above it
    EXPECT_LT(icon.pixelColor(23, 16).alpha(), 60);  // the camera dot
    EXPECT_FALSE(menuBarIcon().isNull());
}

// Without a status tray the panel sits behind a small button at the top right of the primary
// screen; a click opens the panel under it, inside the screen; an action closes it.
TEST(MenuBarPanel, HeadlessButtonAtTopRightOpensThePanel)
{
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    Recorder recorder;
    MenuBarPanelHost host(recorder.model());
    ASSERT_EQ(host.mode(), MenuBarPanelHost::Mode::screenButton);
    EXPECT_EQ(host.trayIcon(), nullptr);
    QWidget* button = host.screenButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(button->geometry(), MenuBarPanelHost::screenButtonFrame(area));
    EXPECT_EQ(button->geometry().right(), area.right() - MenuBarPanelHost::screenButtonMargin);
    EXPECT_EQ(button->geometry().top(), area.top() + MenuBarPanelHost::screenButtonMargin);

    QTest::mouseClick(button, Qt::LeftButton);
    MenuBarPanel* panel = host.panel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::Popup));
    EXPECT_GT(panel->geometry().top(), button->geometry().bottom());
    EXPECT_TRUE(area.contains(panel->geometry())) << panel->geometry().x() << "," << panel->geometry().y();

    QTest::mouseClick(panel->rowButton(MenuBarPanelRow::settings), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(recorder.calls, QStringList{QStringLiteral("settings")});

    host.togglePanel();
    EXPECT_TRUE(panel->isVisible());
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
}

TEST(MenuBarPanel, PanelPlacementAroundItsAnchor)
{
    const QRect screen(0, 0, 1920, 1080);
    const QSize panel(310, 400);
    const struct {
        QRect anchor;
        QPoint expected;
    } cases[] = {
        {QRect(1880, 0, 24, 24), QPoint(1920 - 310, 28)},      // top-right tray: under it, pulled inside
        {QRect(900, 0, 24, 24), QPoint(911 - 155, 28)},         // centred under it
        {QRect(10, 1050, 24, 24), QPoint(0, 1050 - 4 - 400)},  // bottom-left tray: above it
    };
    for (const auto& c : cases)
        EXPECT_EQ(menuBarPanelPosition(c.anchor, panel, screen), c.expected) << c.anchor.x() << "," << c.anchor.y();
}

// A row's tooltip never lies over the panel: beside it level with the row, on whichever side the
// screen has room, else under or over it.
TEST(MenuBarPanel, TooltipsGoBesideThePanel)
{
    const QRect screen(0, 0, 1920, 1080);
    const QSize tip(300, 24);
    const struct {
        QRect panel;
        QPoint expected;
    } cases[] = {
        {QRect(1610, 28, 310, 400), QPoint(1610 - 6 - 300, 199 - 12)}, // at the right edge: left of it
        {QRect(100, 28, 310, 400), QPoint(410 + 6, 199 - 12)},         // room on the right
        {QRect(0, 28, 1920, 400), QPoint(8, 428 + 6)},                 // as wide as the screen: under it
    };
    for (const auto& c : cases) {
        const QRect row(c.panel.left() + 8, 188, c.panel.width() - 16, 24);
        const QPoint at = menuBarPanelTipPosition(c.panel, row, tip, screen);
        EXPECT_EQ(at, c.expected) << c.panel.x();
        EXPECT_FALSE(QRect(at, tip).intersects(c.panel)) << c.panel.x();
    }
}

} // namespace vesk::test::menu_bar_panel_test
