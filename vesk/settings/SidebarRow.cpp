/*
 * Draws one sidebar row from two animated values, selection and hover, each running from 0 to 1.
 * Setters and mouse events only change state and start the values moving; each change asks for a
 * repaint, and paintEvent() blends the plain and selected looks from the current values. The
 * m_selected flag flips at once while its fade is still running, so font weight and text width
 * change in one step and colours follow gradually.
 */
#include "vesk/settings/SidebarRow.h"

#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/drawing/TextFit.h"
#include "vesk/settings/SettingsStyle.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace vesk {

namespace {

// Scales the alpha the colour already has: an alpha of 0.5 at opacity 0.3 gives 0.15.
QColor sidebarFaded(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * std::clamp(opacity, 0.0, 1.0)));
    return color;
}

} // namespace

SidebarRow::SidebarRow(SettingsPane pane, AnimationEngine* engine, QWidget* parent)
    : QAbstractButton(parent)
    , m_pane(pane)
    , m_selection(engine, 0)
    , m_hover(engine, 0)
{
    m_selection.setLocal(true);
    m_hover.setLocal(true);
    m_selection.onChange = [this](double) { update(); };
    m_hover.onChange = [this](double) { update(); };
    setObjectName(title(pane));
    setAccessibleName(title(pane));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void SidebarRow::setSelected(bool selected)
{
    m_selected = selected;
    if (isVisible())
        m_selection.animateTo(selected ? 1 : 0, VeskMotion::choose(VeskMotion::standard));
    else // nothing to watch: the first look is drawn as it stands
        m_selection.setImmediately(selected ? 1 : 0);
    update();
}

void SidebarRow::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    setToolTip(collapsed ? title(m_pane) : QString()); // expanded: the subtitle's, when it is cut
    // The size hint depends on the collapsed state, so the layout has to be told to ask for it
    // again.
    updateGeometry();
    update();
}

// The height is 42 in both states, so collapsing changes a row's width but not its height.
QSize SidebarRow::sizeHint() const { return m_collapsed ? QSize(42, 42) : QSize(200, 42); }

void SidebarRow::enterEvent(QEnterEvent*)
{
    m_hovering = true;
    m_hover.animateTo(1, VeskMotion::choose(VeskMotion::hover));
    update();
}

void SidebarRow::leaveEvent(QEvent*)
{
    m_hovering = false;
    m_hover.animateTo(0, VeskMotion::choose(VeskMotion::hover));
    update();
}

void SidebarRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    // The selected look fades over the plain one; the hover highlight shows only where the
    // selection's does not.
    const double selection = std::clamp(m_selection.value(), 0.0, 1.0);
    const double hover = std::clamp(m_hover.value(), 0.0, 1.0);
    QPainterPath background;
    background.addRoundedRect(bounds, 12, 12);
    // A hovered plain row gets 0.05 and a selected one 0.08, hovered or not. Halfway through
    // selecting a hovered row the sum is 0.04 + 0.025 = 0.065, so the highlight moves smoothly
    // from one to the other.
    const double highlight = 0.08 * selection + 0.05 * hover * (1 - selection);
    if (highlight > 0)
        p.fillPath(background, SettingsStyle::primary(*this, highlight));

    const QColor paneTint = tint(m_pane);
    const double padX = m_collapsed ? 7 : 10;
    // The 28-pixel tile is centred vertically, and horizontally too when collapsed: in a row 56
    // wide and 42 high it starts at x = 28 - 14 = 14 and y = 21 - 14 = 7.
    const QRectF icon(m_collapsed ? bounds.center().x() - 14 : padX, bounds.center().y() - 14, 28, 28);
    QPainterPath tile;
    tile.addRoundedRect(icon, 8, 8);
    // Insets of 7.5 on each side leave a 13-pixel square for the glyph.
    const QRectF glyph = icon.adjusted(7.5, 7.5, -7.5, -7.5);
    // During a fade both looks are drawn, the plain one at 1 - selection and the selected one over
    // it at selection; at either end one of them is skipped.
    if (selection < 1) {
        p.setOpacity(1 - selection);
        p.fillPath(tile, SettingsStyle::primary(*this, 0.06));
        Symbols::paint(p, baseSymbol(m_pane), glyph, SettingsStyle::primary(*this, 0.75), Symbols::Weight::medium);
    }
    if (selection > 0) {
        p.setOpacity(selection);
        // The tile's shape one pixel lower, in a faint tint, makes a shadow under its bottom edge.
        p.fillPath(tile.translated(0, 1), sidebarFaded(paneTint, 0.3));
        p.fillPath(tile, SettingsStyle::standardGradient(paneTint, icon));
        // A pane whose filled glyph can't be painted falls back to its base glyph, still in white.
        Symbols::paint(p, filledSymbol(m_pane), glyph, Qt::white, Symbols::Weight::semibold)
            || Symbols::paint(p, baseSymbol(m_pane), glyph, Qt::white, Symbols::Weight::semibold);
    }
    // Text must not inherit the opacity left over from the tile's fade.
    p.setOpacity(1);

    if (m_collapsed)
        return;
    const double textX = icon.right() + 11;
    // A selected row gives up 14 more pixels for the chevron. In a row 220 wide the text starts at
    // 10 + 28 + 11 = 49 and ends at 210, or at 196 when selected, just before the chevron's 200.
    const double right = bounds.right() - padX - (m_selected ? 14 : 0);
    p.setPen(SettingsStyle::primary(*this));
    p.setFont(SettingsStyle::font(13, m_selected ? QFont::DemiBold : QFont::Medium));
    p.drawText(QRectF(textX, bounds.top() + 5, right - textX, 17), Qt::AlignLeft | Qt::AlignVCenter, title(m_pane));
    p.setPen(SettingsStyle::secondary(*this));
    p.setFont(SettingsStyle::font(10.5));
    // The whole line shows as the tooltip where a wide font cuts it.
    const QString sub = TextFit::elidedWithTooltip(*this, p.font(), subtitle(m_pane), right - textX);
    p.drawText(QRectF(textX, bounds.top() + 22, right - textX, 14), Qt::AlignLeft | Qt::AlignVCenter, sub);
    // Follows the animated value, not m_selected, so the chevron and the accent bar also fade out
    // after the row is deselected.
    if (selection > 0) {
        p.setOpacity(selection);
        Symbols::paint(p, QStringLiteral("chevron.right"),
                       QRectF(bounds.right() - padX - 10, bounds.center().y() - 5, 10, 10), paneTint,
                       Symbols::Weight::semibold);
        QPainterPath bar;
        bar.addRoundedRect(QRectF(0, bounds.center().y() - 9, 3, 18), 1.5, 1.5);
        p.fillPath(bar, paneTint);
        p.setOpacity(1);
    }
}

} // namespace vesk
