/*
 * Keeps one panel as a popup window and opens it next to a tray icon or a floating button. The
 * mode is fixed at construction and decides which of m_tray and m_button exists; later code tests
 * those pointers. Clicks on either lead to togglePanel(), and the panel's dismissRequested leads
 * to hidePanel(). Showing takes the anchor's rectangle, finds its screen and lets
 * menuBarPanelPosition() choose the spot. The panel is hidden, not destroyed, between uses.
 */
#include "vesk/app/MenuBarPanelHost.h"

#include "vesk/app/MenuBarIcon.h"

#include <QAbstractButton>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSystemTrayIcon>

namespace vesk {

namespace {

// The stand-in for the tray icon: the menu-bar glyph on a dark rounded tile.
class ScreenButton final : public QAbstractButton {
public:
    // The window neither accepts focus nor activates when shown, so the application in use keeps
    // the keyboard. No size is set here: placeScreenButton() has to give the geometry.
    ScreenButton()
    {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        setToolTip(QStringLiteral("vesk"));
        setAccessibleName(QStringLiteral("vesk"));
        setWindowTitle(QStringLiteral("vesk"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(rect()), 7, 7);
        p.fillPath(tile, QColor(0, 0, 0, isDown() ? 230 : 190));
        // Leaves 4 at each side: a 28 wide button draws a 20 wide glyph at (4, 4).
        const int glyph = width() - 8;
        p.drawImage(QRect(4, (height() - glyph) / 2, glyph, glyph),
                    paintMenuBarIcon(glyph, QColor(242, 242, 242), Qt::transparent, devicePixelRatioF()));
    }
};

} // namespace

// The tray is looked for once, here; one that appears later does not change the mode.
MenuBarPanelHost::MenuBarPanelHost(MenuBarPanelModel model, QObject* parent)
    : MenuBarPanelHost(std::move(model), QSystemTrayIcon::isSystemTrayAvailable() ? Mode::trayIcon : Mode::screenButton,
                       parent)
{
}

MenuBarPanelHost::MenuBarPanelHost(MenuBarPanelModel model, Mode mode, QObject* parent)
    : QObject(parent), m_mode(mode), m_panel(std::make_unique<MenuBarPanel>(std::move(model)))
{
    // A popup: a click anywhere else closes it, and that click is not replayed onto the screen
    // button (which would open the panel again at once).
    m_panel->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    m_panel->setAttribute(Qt::WA_NoMouseReplay);
    m_panel->setWindowTitle(QStringLiteral("vesk"));
    connect(m_panel.get(), &MenuBarPanel::dismissRequested, this, &MenuBarPanelHost::hidePanel);

    if (m_mode == Mode::trayIcon) {
        m_tray = std::make_unique<QSystemTrayIcon>(menuBarIcon());
        m_tray->setToolTip(QStringLiteral("vesk"));
        // Both the plain click and the context-menu click toggle the panel, as the icon is given
        // no menu of its own. Double and middle clicks are ignored.
        connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
                togglePanel();
        });
        m_tray->show();
        return;
    }

    m_button = std::make_unique<ScreenButton>();
    connect(static_cast<QAbstractButton*>(m_button.get()), &QAbstractButton::clicked, this,
            &MenuBarPanelHost::togglePanel);
    // Placed before show(), so the button first appears in its corner.
    placeScreenButton();
    // Follow the primary screen when it changes or its area does.
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this] { placeScreenButton(); });
    m_button->show();
}

// Defined here because the header only forward-declares QSystemTrayIcon, and unique_ptr needs the
// complete type to delete it.
MenuBarPanelHost::~MenuBarPanelHost() = default;

QRect MenuBarPanelHost::screenButtonFrame(const QRect& screenArea)
{
    // Uses left() + width() because QRect::right() is one less. An area of 1920 by 1080 at the
    // origin gives a button at (1888, 4).
    return {screenArea.left() + screenArea.width() - screenButtonMargin - screenButtonSize,
            screenArea.top() + screenButtonMargin, screenButtonSize, screenButtonSize};
}

void MenuBarPanelHost::placeScreenButton()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !m_button)
        return;
    // Connects only when the screen is a new one; otherwise each geometry change would add another
    // connection. The QPointer turns null if the old screen is destroyed, and then there is
    // nothing to disconnect.
    if (m_buttonScreen != screen) {
        if (m_buttonScreen)
            disconnect(m_buttonScreen, nullptr, this, nullptr);
        m_buttonScreen = screen;
        connect(screen, &QScreen::availableGeometryChanged, this, [this] { placeScreenButton(); });
    }
    m_button->setGeometry(screenButtonFrame(screen->availableGeometry()));
}

QRect MenuBarPanelHost::anchorRect() const
{
    if (m_button)
        return m_button->frameGeometry();
    if (m_tray) {
        const QRect icon = m_tray->geometry();
        if (icon.isValid() && !icon.isEmpty())
            return icon;
    }
    // Some desktops report no geometry for a tray icon. The pointer is the nearest substitute, as
    // it has just clicked there.
    return QRect(QCursor::pos(), QSize(1, 1));
}

void MenuBarPanelHost::showPanel()
{
    const QRect anchor = anchorRect();
    QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without any screen, the area is the panel's own size at the origin, which puts the panel at
    // (0, 0).
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), m_panel->size());
    // Moved before it is shown, so it doesn't flash at its last position. The panel's size must be
    // final by now.
    m_panel->move(menuBarPanelPosition(anchor, m_panel->size(), area));
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
}

void MenuBarPanelHost::hidePanel() { m_panel->hide(); }

void MenuBarPanelHost::togglePanel()
{
    if (m_panel->isVisible())
        hidePanel();
    else
        showPanel();
}

} // namespace vesk
