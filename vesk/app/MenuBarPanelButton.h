#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QIcon>

#include <optional>

namespace vesk {

// One button of the menu-bar panel, painted by itself: a timer preset, one of the two action
// buttons of the live card (record, float), or a row of the lists (glyph, title, shortcut).
class MenuBarPanelButton final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Style { preset, action, row };

    MenuBarPanelButton(Style style, const QString& title, QWidget* parent = nullptr);

    Style style() const { return m_style; }
    // The glyph's name ("gearshape", "record.circle", ...); drawn from the icon theme's matching
    // icon in the text colour, or left blank when the theme has none.
    QString symbol() const { return m_symbol; }
    // The theme's icon for the glyph; null when the theme has none, and then no room is kept for it.
    QIcon symbolIcon() const;
    void setSymbol(const QString& symbol);
    // Shown at the row's right end only; no key is bound.
    QString shortcutText() const { return m_shortcut; }
    void setShortcutText(const QString& text);
    // The action button's colour; none: the text colour.
    std::optional<QColor> tint() const { return m_tint; }
    void setTint(std::optional<QColor> tint);
    bool isHovering() const { return m_hovering; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void paintSymbol(QPainter& p, const QRect& box, const QColor& colour) const;

    Style m_style;
    QString m_symbol;
    QString m_shortcut;
    std::optional<QColor> m_tint;
    bool m_hovering = false;
};

} // namespace vesk
