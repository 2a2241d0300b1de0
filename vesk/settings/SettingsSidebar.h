#pragma once

#include <QWidget>

#include "vesk/core/Published.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/settings/SettingsPane.h"

#include <QList>
#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace vesk {

class SettingsRouter;
class SidebarRow;

// The settings window's left column: three titled sections of pane rows, 240 points wide, or
// 68 with icons only and dividers for titles when collapsed. Collapsing, selection and hover move
// on the shared spring, driven by `engine` (or the sidebar's own when none is given).
class SettingsSidebar final : public QWidget {
    Q_OBJECT
public:
    struct Section {
        QString title;
        std::vector<SettingsPane> panes;
    };
    static const std::vector<Section>& sections();
    static constexpr int expandedWidth = 240;
    static constexpr int collapsedWidth = 68;

    SettingsSidebar(SettingsRouter& router, bool collapsed, QWidget* parent = nullptr,
                    AnimationEngine* engine = nullptr);

    void setCollapsed(bool collapsed);
    bool collapsed() const { return m_collapsed; }
    SidebarRow* row(SettingsPane pane) const;

signals:
    void collapseToggled();

private:
    void rebuild();
    void select(SettingsPane pane);

    SettingsRouter& m_router;
    AnimationEngine* m_engine;
    AnimatedValue m_width;
    bool m_collapsed;
    QVBoxLayout* m_stack;
    QList<SidebarRow*> m_rows;
    QList<QWidget*> m_heads;
    QWidget* m_toggle;
    Subscription m_routed;
};

} // namespace vesk
