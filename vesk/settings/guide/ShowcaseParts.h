#pragma once

#include "vesk/island/drawing/PillContent.h"
#include "vesk/onboarding/scene/ShowcaseLayer.h"

#include <QColor>
#include <QSizeF>
#include <QString>
#include <QStringList>

// The miniature island pieces the showcase scenes are drawn from. Each is a value built from its
// inputs; layer() describes it framed at the origin, and the scene places it. Sizes are stage points.
namespace vesk::ShowcaseParts {

// A black shape with square top corners and rounded bottom ones; its content is cut to it.
struct Notch {
    double width = 150;
    double height = 28;
    double radius = 11;
    std::vector<ShowcaseLayer> content; // in the notch's own coordinates

    ShowcaseLayer layer() const;
};

// A notch that grows from a closed strip `from` × 28 into `openSize` as k goes from 0 to 1 (k is
// not clamped, so an overshoot grows it further). The closed content is gone by k = 1/3; the
// expanded one shows from k = 0.5, fully from 0.85.
struct Morph {
    double k = 0;
    double from = 230;
    QSizeF openSize{340, 152};
    ShowcaseLayer closed;   // framed from × 28
    ShowcaseLayer expanded; // framed to openSize

    QSizeF size() const;
    double radius() const;
    double closedOpacity() const;
    double expandedOpacity() const;
    ShowcaseLayer layer() const;
};

// The island's compact pill, drawn only.
struct ShowPill {
    PillContent content;
    ShowcaseLayer layer() const;
};

// A pill sliding out from under the notch: half size, blurred and hidden at k = 0; full size,
// sharp and 36 pt lower at k = 1.
struct PillOut {
    PillContent content;
    double k = 0;

    double scale() const { return 0.5 + 0.5 * k; }
    double offset() const { return 36 * k; }
    double opacity() const;
    double blur() const;
    ShowcaseLayer layer() const;
};

struct Art {
    QColor tint;
    double size = 18;
    ShowcaseLayer layer() const;
};

struct Spectrum {
    double t = 0;
    QColor tint;

    static double barHeight(double t, int i);
    ShowcaseLayer layer() const; // 16 × 12
};

struct MusicWings {
    double t = 0;
    QColor tint;
    double width = 230;
    ShowcaseLayer layer() const; // width × 28
};

struct MusicDetail {
    double t = 0;
    static constexpr double contentWidth = 304;
    double progressWidth() const;
    ShowcaseLayer layer() const; // 340 × 152
};

struct Band {
    QString symbol;
    QString label;
    double width = 340;
    ShowcaseLayer layer() const; // width × 28
};

struct ScreenshotPicture {
    QSizeF size{304, 66};
    ShowcaseLayer layer() const;
};

struct ScreenshotDetail {
    ShowcaseLayer layer() const; // 340 × 140
};

struct MessageDetail {
    QStringList replies;
    double showReplies = 0;
    QSizeF size{340, 124};
    ShowcaseLayer layer() const;
};

struct Cursor {
    bool pressed = false;
    ShowcaseLayer layer() const; // 22 × 22
};

struct Fingers {
    ShowcaseLayer layer() const; // 36 × 14
};

struct KeyCap {
    QString label;
    bool pressed = false;
    double width = 46;
    ShowcaseLayer layer() const; // width × 32
};

struct Caption {
    QString text;
    QColor tint;
    ShowcaseLayer layer() const;
};

struct TimerRing {
    double fill = 0;
    ShowcaseLayer layer() const; // 15 × 15
};

// An application's icon at `size` (the bell glyph when the application has none).
ShowcaseLayer appIcon(const QString& appId, double size);

// `layer` placed at the top centre of its parent, its offset moved by (x, y) more.
ShowcaseLayer topCentre(ShowcaseLayer layer, double x = 0, double y = 0, double parentWidth = 440);

} // namespace vesk::ShowcaseParts
