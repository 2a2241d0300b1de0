#include "vesk/settings/SidebarRow.h"

#include "vesk/island/drawing/Symbols.h"
#include "vesk/settings/SettingsStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace vesk {

SidebarRow::SidebarRow(SettingsPane pane, QWidget* parent) : QAbstractButton(parent), m_pane(pane)
{
    setObjectName(title(pane));
    setAccessibleName(title(pane));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void SidebarRow::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void SidebarRow::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    setToolTip(collapsed ? title(m_pane) : QString());
    updateGeometry();
    update();
}

QSize SidebarRow::sizeHint() const { return m_collapsed ? QSize(42, 42) : QSize(200, 42); }

void SidebarRow::enterEvent(QEnterEvent*)
{
    m_hovering = true;
    update();
}

void SidebarRow::leaveEvent(QEvent*)
{
    m_hovering = false;
    update();
}

void SidebarRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    QPainterPath background;
    background.addRoundedRect(bounds, 12, 12);
    if (m_selected)
        p.fillPath(background, SettingsStyle::primary(*this, 0.08));
    else if (m_hovering)
        p.fillPath(background, SettingsStyle::primary(*this, 0.05));

    const QColor paneTint = tint(m_pane);
    const double padX = m_collapsed ? 7 : 10;
    const QRectF icon(m_collapsed ? bounds.center().x() - 14 : padX, bounds.center().y() - 14, 28, 28);
    QPainterPath tile;
    tile.addRoundedRect(icon, 8, 8);
    if (m_selected) {
        QColor glow = paneTint;
        glow.setAlphaF(0.3);
        p.fillPath(tile.translated(0, 1), glow);
        p.fillPath(tile, SettingsStyle::standardGradient(paneTint, icon));
    } else {
        p.fillPath(tile, SettingsStyle::primary(*this, 0.06));
    }
    const QRectF glyph = icon.adjusted(7.5, 7.5, -7.5, -7.5);
    if (m_selected)
        Symbols::paint(p, filledSymbol(m_pane), glyph, Qt::white, Symbols::Weight::semibold)
            || Symbols::paint(p, baseSymbol(m_pane), glyph, Qt::white, Symbols::Weight::semibold);
    else
        Symbols::paint(p, baseSymbol(m_pane), glyph, SettingsStyle::primary(*this, 0.75), Symbols::Weight::medium);

    if (m_collapsed)
        return;
    const double textX = icon.right() + 11;
    const double right = bounds.right() - padX - (m_selected ? 14 : 0);
    p.setPen(SettingsStyle::primary(*this));
    p.setFont(SettingsStyle::font(13, m_selected ? QFont::DemiBold : QFont::Medium));
    p.drawText(QRectF(textX, bounds.top() + 5, right - textX, 17), Qt::AlignLeft | Qt::AlignVCenter, title(m_pane));
    p.setPen(SettingsStyle::secondary(*this));
    p.setFont(SettingsStyle::font(10.5));
    const QString sub = p.fontMetrics().elidedText(subtitle(m_pane), Qt::ElideRight, int(right - textX));
    p.drawText(QRectF(textX, bounds.top() + 22, right - textX, 14), Qt::AlignLeft | Qt::AlignVCenter, sub);
    if (m_selected) {
        Symbols::paint(p, QStringLiteral("chevron.right"), QRectF(bounds.right() - padX - 10, bounds.center().y() - 5, 10, 10),
                       paneTint, Symbols::Weight::semibold);
        QPainterPath bar;
        bar.addRoundedRect(QRectF(0, bounds.center().y() - 9, 3, 18), 1.5, 1.5);
        p.fillPath(bar, paneTint);
    }
}

} // namespace vesk
