#pragma once

#include <QWidget>

#include "vesk/core/Published.h"
#include "vesk/settings/SettingsPane.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

class QHBoxLayout;

namespace vesk {

class AnimationEngine;
class SettingsRouter;
class SettingsSidebar;

// The settings window "vesk Settings": the sidebar on the left, the router's pane on the right.
// Each pane is built afresh whenever it is shown, by the factory registered for it; a pane without
// one shows only its header. Closing hides the window; the opener shows the same one again.
class SettingsView final : public QWidget {
    Q_OBJECT
public:
    using PaneFactory = std::function<QWidget*()>;
    static constexpr QSize minimumContent{900, 640};

    // `engine` drives the sidebar's motion (none: the sidebar runs its own).
    explicit SettingsView(SettingsRouter& router, QWidget* parent = nullptr, AnimationEngine* engine = nullptr);
    ~SettingsView() override;

    // The one place a pane's view comes from; replaces an earlier factory and rebuilds the pane
    // when it is the one shown.
    void setPaneFactory(SettingsPane pane, PaneFactory factory);

    // Shows the window, centred on its screen the first time, and brings it to the front.
    void open();

    SettingsSidebar* sidebar() const { return m_sidebar; }
    // The pane's view now shown.
    QWidget* paneView() const { return m_paneView; }
    bool collapsed() const;

    // A pane with nothing but its header, for panes whose content comes later.
    static QWidget* heroOnlyPane(SettingsPane pane);

private:
    void showPane(SettingsPane pane);
    void toggleCollapsed();

    SettingsRouter& m_router;
    SettingsSidebar* m_sidebar;
    QHBoxLayout* m_columns;
    QPointer<QWidget> m_paneView;
    std::optional<SettingsPane> m_shownPane;
    std::map<SettingsPane, PaneFactory> m_factories;
    bool m_centred = false;
    Subscription m_routed;
};

} // namespace vesk
