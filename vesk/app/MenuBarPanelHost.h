#pragma once

#include "vesk/app/MenuBarPanel.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QSystemTrayIcon;

namespace vesk {

// Where the menu-bar panel lives: behind a status-tray icon when the desktop has a tray, else
// behind a small always-on-top button at the top right of the primary screen. A click on either
// opens the panel next to it; any action, Escape or a click outside closes it.
class MenuBarPanelHost final : public QObject {
    Q_OBJECT
public:
    enum class Mode { trayIcon, screenButton };

    // Picks the tray when QSystemTrayIcon::isSystemTrayAvailable(), the screen button otherwise.
    explicit MenuBarPanelHost(MenuBarPanelModel model, QObject* parent = nullptr);
    MenuBarPanelHost(MenuBarPanelModel model, Mode mode, QObject* parent = nullptr);
    ~MenuBarPanelHost() override;

    Mode mode() const { return m_mode; }
    MenuBarPanel* panel() const { return m_panel.get(); }
    QSystemTrayIcon* trayIcon() const { return m_tray.get(); }
    QWidget* screenButton() const { return m_button.get(); }

    void showPanel();
    void hidePanel();
    void togglePanel();

    static constexpr int screenButtonSize = 28;
    static constexpr int screenButtonMargin = 4;
    // The screen button's frame for a screen's available area: its top-right corner.
    static QRect screenButtonFrame(const QRect& screenArea);

private:
    QRect anchorRect() const;
    void placeScreenButton();

    Mode m_mode;
    std::unique_ptr<MenuBarPanel> m_panel;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::unique_ptr<QWidget> m_button;
    QPointer<QScreen> m_buttonScreen;
};

} // namespace vesk
