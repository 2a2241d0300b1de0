#pragma once

#include "vesk/island/motion/AnimationEngine.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

namespace vesk::HomeUI {

// How the home panel's tab content changes: the new tab slides in 28 points from the side of the
// change and sharpens while the old one slides half as far the other way and blurs away; with
// reduced motion both only fade. Both sides are drawn from pictures on layers above the panel; the
// entering view itself waits out of sight and takes its place when the slide ends, so the two
// never fight over the pointer.
class TabTransition final {
public:
    struct SlideFade {
        double x = 0;
        double opacity = 1;
        double blur = 0;

        bool operator==(const SlideFade&) const = default;
        static SlideFade mix(const SlideFade& from, const SlideFade& to, double t);
    };

    struct Spec {
        SlideFade insertionFrom;
        SlideFade removalTo;
        Animation insertion;
        Animation removal;

        bool operator==(const Spec&) const = default;
    };

    // d = 28 toward a later tab, −28 toward an earlier one.
    static Spec spec(bool forward, bool reduceMotion);

    TabTransition(QWidget* host, AnimationEngine* engine);
    ~TabTransition();
    TabTransition(const TabTransition&) = delete;
    TabTransition& operator=(const TabTransition&) = delete;

    // Slides the picture `leaving` of the old content at `area` out and `entering` (already placed
    // at `area`; may be none) in. A change during a slide ends the previous slide at once.
    void run(const QImage& leaving, const QRect& area, QWidget* entering, bool forward, bool reduceMotion);
    // Ends any slide now, with the entering view in place.
    void finish();
    // The content area moved or changed size (the panel grows with its tab): the entering view
    // takes its place there, and stays out of sight while its slide runs.
    void relayout(const QRect& area);

    bool isRunning() const;
    // Called with the entering view once it has taken its place at the end of a slide.
    std::function<void(QWidget*)> onFinished;
    // What each side shows now (identity when that side is not moving).
    SlideFade leavingNow() const;
    SlideFade enteringNow() const;

private:
    class Layer;
    void hideEntering();

    QWidget* m_host;
    AnimationEngine* m_engine;
    Spec m_spec;
    QRect m_area;
    QPointer<QWidget> m_entering;
    QPointer<Layer> m_out;
    QPointer<Layer> m_in;
    AnimatedValue m_outProgress;
    AnimatedValue m_inProgress;
};

} // namespace vesk::HomeUI
