#pragma once

#include <QColor>
#include <QRectF>

#include <array>

class QPainter;

namespace vesk {

// Three thin circles around the top centre, where the scenes draw the notch.
struct Rings {
    QColor tint;

    struct Circle {
        QPointF centre;
        double radius = 0;
        double opacity = 0;
        bool operator==(const Circle&) const = default;
    };
    static std::array<Circle, 3> circles(double width);
    void paint(QPainter& painter, double width) const;
};

// A fixed scatter of 46 small white dots; nothing random.
struct Specks {
    static constexpr int count = 46;
    struct Dot {
        QRectF rect;
        double whiteOpacity = 0;
        bool operator==(const Dot&) const = default;
    };
    static Dot dot(int i, double width, double height);
    static void paint(QPainter& painter, double width, double height);
};

// The card's whole background, `size` being the card's: the dark fill, the tinted glow from the
// top centre, the rings and the specks.
void paintShowcaseBackdrop(QPainter& painter, const QSizeF& size, const QColor& tint);

} // namespace vesk
