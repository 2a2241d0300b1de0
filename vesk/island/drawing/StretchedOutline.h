#pragma once

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QSize>
#include <QSizeF>

namespace vesk {

// Outlines drawn smaller than they show, for drawings that cost by their area (blurs). Where the
// middle of an outline is straight across an axis (the long sides of a rounded rectangle or of the
// island), everything filled there and spread by a blur is the same in every column (row) of that
// middle: the outlines are drawn with that middle shortened, and the drawing is stretched back to
// the full size by repeating its middle column (row). The result is the drawing at the full size,
// pixel for pixel. An axis whose middle is not straight, or too short to gain from it, stays whole.
class StretchedOutline final {
public:
    // `paths` are what will be filled, in the points of an image of `size` at `dpr`; `reach` is how
    // far, in points, what is drawn of them spreads (a blur's reach).
    StretchedOutline(QList<QPainterPath> paths, const QSizeF& size, double dpr, double reach);

    // The paths with their middles shortened, in the points of smallImage().
    const QList<QPainterPath>& paths() const { return m_paths; }
    // A transparent image of the shortened size, at the pixel ratio.
    QImage smallImage() const;
    // `small` (drawn from paths() into a smallImage()) at the full size.
    QImage stretched(const QImage& small) const;
    // How many columns and rows the middle lost (0 for an axis kept whole).
    QSize removed() const { return {m_cut[0].count, m_cut[1].count}; }
    // The full size in device pixels.
    QSize fullPixels() const { return m_full; }

private:
    // Column (row) `at` of the small drawing stands for itself and the `count` that follow it.
    struct Cut {
        int at = 0;
        int count = 0;
    };
    static Cut cutFor(const QList<QPainterPath>& paths, bool vertical, double length, int pixels, double dpr, double reach);

    QList<QPainterPath> m_paths;
    QSize m_full;
    double m_dpr = 1;
    Cut m_cut[2]; // across x, then y
};

} // namespace vesk
