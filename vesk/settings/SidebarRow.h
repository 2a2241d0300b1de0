#pragma once

#include "vesk/settings/SettingsPane.h"

#include <QAbstractButton>

namespace vesk {

// One pane in the sidebar: its tile and, when expanded, its title and subtitle; the selected row
// gets the filled glyph on the tint's gradient, a highlight, a chevron and an accent bar.
class SidebarRow final : public QAbstractButton {
    Q_OBJECT
public:
    SidebarRow(SettingsPane pane, QWidget* parent = nullptr);

    SettingsPane pane() const { return m_pane; }
    void setSelected(bool selected);
    bool selected() const { return m_selected; }
    void setCollapsed(bool collapsed);
    bool hovering() const { return m_hovering; }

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
};

} // namespace vesk
