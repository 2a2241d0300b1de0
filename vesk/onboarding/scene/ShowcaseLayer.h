#pragma once

#include "vesk/island/drawing/PillContent.h"
#include "vesk/island/drawing/Symbols.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vesk {

// One plain value of a showcase scene's description: what to draw, where (in the coordinates of
// its parent, stage points for the root) and how it is moved, faded, blurred and clipped. A scene
// is a tree of these; one painter draws any tree, and tests read the tree instead of pixels.
struct ShowcaseLayer {
    enum class Kind {
        group,       // children only
        shape,       // `shape` filled with `fill` (or the gradient) and stroked with `border`
        text,        // `text` in `font` and `color`, aligned in the frame by `alignment`
        symbol,      // the glyph `symbol` at `fontSize`, centred in the frame, in `color`
        pill,        // the island's compact pill for `pill`, on its grey capsule
        appIcon,     // the icon of the application `appId` (the bell glyph when it has none)
        volumeGlyph, // the speaker for `level` and `muted`
        arc,         // the arc from 0 to `level` of the circle in the frame, from twelve o'clock
    };
    enum class Shape { rect, capsule, circle, notch };
    enum class Gradient { none, diagonal, vertical };

    struct Shadow {
        QColor color;
        double radius = 0;
        QPointF offset;
        bool operator==(const Shadow&) const = default;
    };

    Kind kind = Kind::group;
    QString name; // what a scene calls this layer ("island", "cursor", …)

    QRectF frame;
    QPointF offset;
    double scale = 1;
    double rotation = 0;         // degrees, clockwise
    QPointF anchor{0.5, 0.5};    // of scale and rotation, as a fraction of the frame
    double opacity = 1;
    double blur = 0;
    bool clip = false;           // children are cut to the shape

    Shape shape = Shape::rect;
    double radius = 0;
    QColor fill = Qt::transparent;
    Gradient gradient = Gradient::none;
    QColor fill2 = Qt::transparent; // the gradient's end
    QColor border = Qt::transparent;
    double borderWidth = 0;
    bool dashed = false;
    std::optional<Shadow> shadow;

    QString text;
    double fontSize = 0;
    QFont::Weight weight = QFont::Normal;
    bool rounded = false;        // the rounded design; our fonts fall back to the regular face
    bool monospacedDigits = false; // the system face already sets digits on equal widths
    double letterSpacing = 0;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor color = Qt::white;

    QString symbol;
    Symbols::Weight symbolWeight = Symbols::Weight::regular;

    double level = 0; // volume level, arc fill
    bool muted = false;
    std::optional<PillContent> pill;
    QString appId;

    std::vector<ShowcaseLayer> children;

    bool operator==(const ShowcaseLayer&) const = default;

    // Builders for the common cases.
    static ShowcaseLayer group(const QRectF& frame, std::vector<ShowcaseLayer> children = {});
    static ShowcaseLayer rect(const QRectF& frame, double radius, const QColor& fill);
    static ShowcaseLayer capsule(const QRectF& frame, const QColor& fill);
    static ShowcaseLayer circle(const QRectF& frame, const QColor& fill);
    // A line of text framed to its own width at the origin.
    static ShowcaseLayer label(const QString& text, double size, QFont::Weight weight, const QColor& color);
    // A symbol framed to the square of its size at the origin.
    static ShowcaseLayer glyph(const QString& name, double size, const QColor& color,
                               Symbols::Weight weight = Symbols::Weight::regular);

    ShowcaseLayer&& named(const QString& n) &&;
    ShowcaseLayer&& at(double x, double y) &&;
    ShowcaseLayer&& withOpacity(double o) &&;
    ShowcaseLayer&& withBorder(const QColor& c, double width) &&;
    ShowcaseLayer&& withShadow(const QColor& c, double radius, QPointF offset) &&;

    // Depth-first: the first layer named `n`, or null.
    const ShowcaseLayer* find(const QString& n) const;
    // Every layer named `n`, depth-first.
    std::vector<const ShowcaseLayer*> findAll(const QString& n) const;
    // Every text drawn in this tree (at any opacity), depth-first.
    QStringList texts() const;
};

// The system font at a size in stage points. Text is set at eight times the size and scaled down,
// so fractional sizes (8.5, 10.5 pt) keep their proportions.
QFont showcaseFont(double size, QFont::Weight weight);
inline constexpr double showcaseFontScale = 8;
// Width and line height of `text` at that size, in stage points.
QSizeF showcaseTextSize(const QString& text, double size, QFont::Weight weight, double letterSpacing = 0);

} // namespace vesk
