#pragma once

#include "vesk/core/Scheduler.h"
#include "vesk/onboarding/PermissionKind.h"
#include "vesk/platform/PanelWindow.h"

#include <QIcon>
#include <QObject>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

namespace vesk {

class HelperCard;
class PrivacySettings;
class Screens;
class WindowList;

// Keeps the helper card at the lower edge of the desktop's settings window while a permission is
// guided: one panel (made by the first show, kept for reuse) above every window on every desktop,
// never focused, re-placed four times a second while shown. Where the settings application isn't
// running or shows no window (always so on Linux, which has no such pages) the card waits at the
// bottom centre of the main screen. Coordinates are screen points, y up. Main thread only.
class PermissionHelper final : public QObject {
public:
    static constexpr QSizeF panelSize{440, 92};
    static constexpr double followInterval = 0.25;

    struct Setup {
        PanelWindowFactory makePanel;
        WindowList* windows = nullptr;
        PrivacySettings* settings = nullptr;
        Screens* screens = nullptr;
        std::shared_ptr<Scheduler> scheduler;
        std::function<void()> close; // the card's close button: ends the guidance
        QIcon icon;                  // our application's icon
        QString executablePath;      // what the icon drag offers
    };

    explicit PermissionHelper(Setup setup, QObject* parent = nullptr);
    ~PermissionHelper() override;

    void show(PermissionKind kind);
    void hide();
    void place();
    // The settings application's first ordinary window on screen, front to back; none when it
    // isn't running, shows none, or its frame can't be read.
    std::optional<QRectF> settingsWindowFrame() const;

    // Where the panel's origin goes: centred on the settings window with its top edge 18 above the
    // window's bottom, never lower than 8 above the main screen's visible bottom; without a window,
    // centred 60 above that bottom; without either, none (the panel stays).
    static std::optional<QPointF> placement(const std::optional<QRectF>& settingsFrame,
                                            const std::optional<QRectF>& mainVisibleFrame, QSizeF size);

    PanelWindow* panel() const { return m_panel.get(); }
    HelperCard* card() const { return m_card.get(); }
    std::optional<PermissionKind> kind() const { return m_kind; }
    bool following() const { return m_follow.isPending(); }

private:
    void follow();

    Setup m_setup;
    // The panel does not own its content: the card goes after the panel.
    std::unique_ptr<HelperCard> m_card;
    std::unique_ptr<PanelWindow> m_panel;
    std::optional<PermissionKind> m_kind;
    ScheduledWork m_follow;
    QPointF m_dragStart;
};

} // namespace vesk
