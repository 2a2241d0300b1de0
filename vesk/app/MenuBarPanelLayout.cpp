/*
 * Computes the panel's inner rectangles and the screen positions of the panel and its tooltip, as
 * plain integer arithmetic without stored state. menuBarPanelLayout() walks a y coordinate down
 * from the top margin, and where it ends is the panel's height. The two position functions pick a
 * side of their anchor and then clamp the result into the screen area. Edges are taken as left() +
 * width() or bottom() + 1, because QRect's right() and bottom() name the last pixel inside.
 */
#include "vesk/app/MenuBarPanelLayout.h"

#include <algorithm>

namespace vesk {

namespace {

// `count` equal rectangles side by side across `area`, `spacing` apart; the last one takes any
// rounding remainder.
template <std::size_t N>
std::array<QRect, N> shareRow(const QRect& area, int spacing)
{
    std::array<QRect, N> out;
    const int count = int(N);
    // With N = 4 and spacing 6, a width of 262 gives four times 61 and no remainder; 263 gives 61,
    // 61, 61 and 62.
    const int each = (area.width() - spacing * (count - 1)) / count;
    int x = area.left();
    for (int i = 0; i < count; ++i) {
        const int w = i == count - 1 ? area.left() + area.width() - x : each;
        out[std::size_t(i)] = QRect(x, area.top(), w, area.height());
        x += w + spacing;
    }
    return out;
}

} // namespace

MenuBarPanelLayout menuBarPanelLayout(int captionHeight)
{
    using L = MenuBarPanelLayout;
    // For a caption 16 high, the card starts at y 16 and is 118 high, the dividers fall at 146 and
    // 321, the quit row at 330, and the panel is 310 by 372.
    L l;
    int y = L::glassMargin + L::cardMargin;

    // The live card.
    const int cardHeight = L::cardPadding + captionHeight + L::cardSpacing + L::presetHeight + L::cardSpacing
                           + L::actionHeight + L::cardPadding;
    l.card = QRect(L::cardMargin, y, L::width - 2 * L::cardMargin, cardHeight);
    const int innerLeft = l.card.left() + L::cardPadding;
    const int innerWidth = l.card.width() - 2 * L::cardPadding;
    int cy = l.card.top() + L::cardPadding;
    l.caption = QRect(innerLeft, cy, innerWidth, captionHeight);
    cy += captionHeight + L::cardSpacing;
    l.presets = shareRow<4>(QRect(innerLeft, cy, innerWidth, L::presetHeight), L::buttonSpacing);
    cy += L::presetHeight + L::cardSpacing;
    const auto actions = shareRow<2>(QRect(innerLeft, cy, innerWidth, L::actionHeight), L::buttonSpacing);
    l.record = actions[0];
    l.floatPlayer = actions[1];
    y = l.card.bottom() + 1 + L::cardMargin;

    // Divider, the list of rows, divider, the quit row.
    l.dividers[0] = QRect(0, y, L::width, 1);
    y += 1 + L::listMargin;
    for (QRect& row : l.rows) {
        row = QRect(L::listMargin, y, L::width - 2 * L::listMargin, L::rowHeight);
        y += L::rowHeight + L::listSpacing;
    }
    // The loop left listSpacing after the last row; this swaps it for listMargin.
    y += L::listMargin - L::listSpacing;
    l.dividers[1] = QRect(0, y, L::width, 1);
    y += 1 + L::listMargin;
    l.quit = QRect(L::listMargin, y, L::width - 2 * L::listMargin, L::rowHeight);
    y += L::rowHeight + L::listMargin + L::glassMargin;

    l.size = QSize(L::width, y);
    return l;
}

QPoint menuBarPanelPosition(const QRect& anchor, const QSize& panel, const QRect& screenArea)
{
    constexpr int gap = 4;
    const bool below = anchor.center().y() < screenArea.center().y();
    int x = anchor.center().x() - panel.width() / 2;
    int y = below ? anchor.bottom() + 1 + gap : anchor.top() - gap - panel.height();
    // The inner max keeps the upper bound from falling under the lower one, which std::clamp
    // doesn't allow; a panel wider than the area then sits at its left edge. A 28 wide anchor at x
    // 1888 on a 1920 wide screen asks for 1746 and gets 1610.
    x = std::clamp(x, screenArea.left(), std::max(screenArea.left(), screenArea.left() + screenArea.width() - panel.width()));
    y = std::clamp(y, screenArea.top(), std::max(screenArea.top(), screenArea.top() + screenArea.height() - panel.height()));
    return {x, y};
}

QPoint menuBarPanelTipPosition(const QRect& panel, const QRect& row, const QSize& tip, const QRect& screenArea)
{
    constexpr int gap = 6;
    const int areaRight = screenArea.left() + screenArea.width();
    const int areaBottom = screenArea.top() + screenArea.height();
    const auto clampX = [&](int x) { return std::clamp(x, screenArea.left(), std::max(screenArea.left(), areaRight - tip.width())); };
    const auto clampY = [&](int y) { return std::clamp(y, screenArea.top(), std::max(screenArea.top(), areaBottom - tip.height())); };
    // Centred on the row, but moved up or down where the screen area ends.
    const int besideY = clampY(row.center().y() - tip.height() / 2);
    if (panel.right() + 1 + gap + tip.width() <= areaRight)
        return {panel.right() + 1 + gap, besideY};
    // A panel ending at the right screen edge fails the test above: with its left at 1610 and a
    // tip 200 wide, the tip goes to 1404.
    if (panel.left() - gap - tip.width() >= screenArea.left())
        return {panel.left() - gap - tip.width(), besideY};
    // No room at either side: under the panel, else over it.
    if (panel.bottom() + 1 + gap + tip.height() <= areaBottom)
        return {clampX(row.left()), panel.bottom() + 1 + gap};
    return {clampX(row.left()), clampY(panel.top() - gap - tip.height())};
}

} // namespace vesk
