#pragma once

#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/settings/SettingsPane.h"

#include <QAbstractButton>

namespace vesk {

// One pane in the sidebar: its tile and, when expanded, its title and subtitle; the selected row
// gets the filled glyph on the tint's gradient, a highlight, a chevron and an accent bar. Selection
// and hover fade in and out on the shared spring when an engine drives them (without one, at once).
class SidebarRow final : public QAbstractButton {
    Q_OBJECT
public:
    SidebarRow(SettingsPane pane, AnimationEngine* engine = nullptr, QWidget* parent = nullptr);

    SettingsPane pane() const { return m_pane; }
    void setSelected(bool selected);
    bool selected() const { return m_selected; }
    void setCollapsed(bool collapsed);
    bool hovering() const { return m_hovering; }
    // How far the selected and the hover look are shown, 0 to 1 (the spring may overshoot a little).
    double selectionProgress() const { return m_selection.value(); }
    double hoverProgress() const { return m_hover.value(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    SettingsPane m_pane;
    bool m_selected = false;
    bool m_collapsed = false;
    bool m_hovering = false;
    AnimatedValue m_selection;
    AnimatedValue m_hover;
};

} // namespace vesk
