#pragma once

#include <QRect>

#include <array>

namespace vesk {

// Where everything of the menu-bar panel goes, in the panel's own coordinates. Buttons are
// placed and the card and dividers painted from the same rectangles.
struct MenuBarPanelLayout {
    static constexpr int width = 310;
    static constexpr int glassMargin = 4;    // above and below the content
    static constexpr int cardMargin = 12;    // around the live card
    static constexpr int cardPadding = 12;   // inside the live card
    static constexpr int cardSpacing = 10;   // caption, presets, actions
    static constexpr int buttonSpacing = 6;  // between buttons of one row
    static constexpr int presetHeight = 28;
    static constexpr int actionHeight = 30;
    static constexpr int listMargin = 8;
    static constexpr int listSpacing = 2;
    static constexpr int rowHeight = 30;

    QSize size;
    QRect card;
    QRect caption;
    std::array<QRect, 4> presets;
    QRect record;
    QRect floatPlayer;
    std::array<QRect, 2> dividers;  // 1 point high, the panel's full width
    std::array<QRect, 5> rows;      // guide, tour, settings, updates, report
    QRect quit;

    bool operator==(const MenuBarPanelLayout&) const = default;
};

// The layout for a caption line `captionHeight` points high.
MenuBarPanelLayout menuBarPanelLayout(int captionHeight);

// Where the panel's top-left corner goes for an anchor (the tray icon or the screen button):
// under the anchor when it is in the upper half of the screen area, above it otherwise, centred
// on it horizontally, and always inside the area.
QPoint menuBarPanelPosition(const QRect& anchor, const QSize& panel, const QRect& screenArea);

// Where the top-left corner of a row's tooltip goes, so that it never covers the panel's rows:
// beside the panel level with the row (right, else left), else under the panel, else over it.
QPoint menuBarPanelTipPosition(const QRect& panel, const QRect& row, const QSize& tip, const QRect& screenArea);

} // namespace vesk
