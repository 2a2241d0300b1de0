#pragma once

#include "vesk/island/motion/VeskMotion.h"

#include <QImage>
#include <QRectF>
#include <QTransform>

#include <optional>

class QPainter;

namespace vesk {

// The blur, top-anchored scale and opacity behind the pill, head-up display and notch-content
// transitions. Applied in this order: blur of radius `blur`, uniform scale about the top centre of
// the content, then `opacity`.
struct BlurScaleFade {
    double blur = 0;
    double scale = 1;
    double opacity = 1;

    static constexpr BlurScaleFade identity() { return {0, 1, 1}; }
    bool operator==(const BlurScaleFade&) const = default;

    // Linear mix: t = 0 gives `from`, 1 gives `to`.
    static BlurScaleFade mix(const BlurScaleFade& from, const BlurScaleFade& to, double t);

    // The scale about the top centre of `content`, so shrinking content stays attached to the top.
    QTransform transform(const QRectF& content) const;

    // Paints `content` (drawn at `target`) with this modifier; a blur of 0 draws it unblurred.
    void paint(QPainter& painter, const QImage& content, const QRectF& target) const;

    // A blurred copy of `image` (about `radius` points; three box passes approximate a Gaussian).
    static QImage blurred(const QImage& image, double radius);
    // How far, in pixels, blurred() spreads a pixel for `radius`.
    static int spread(double radius);

    // How content comes and goes with this modifier (below).
    struct Transition;
    static Transition pillTransition(bool reduced);
    static Transition quickTransition(bool reduced);
    // No reduced form: the caller picks a reduced fade itself.
    static Transition notchContentTransition();
};

// Insertion goes from `insertionFrom` to identity, removal from identity to `removalTo`, each with
// its own animation; none means "the animation of the change that inserts or removes".
struct BlurScaleFade::Transition {
    BlurScaleFade insertionFrom;
    BlurScaleFade removalTo;
    std::optional<Animation> insertionAnimation;
    std::optional<Animation> removalAnimation;

    bool operator==(const Transition&) const = default;
};

} // namespace vesk
