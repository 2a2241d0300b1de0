#pragma once

#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/views/IslandSurfaceView.h"

namespace vesk::CopiedHUD {

// The confirmation of a recorded copy: the left wing a purple bookmark that bounces once as the
// view lands, the right wing "Copied". Built anew for each appearance, so every one bounces.
class Wings final : public IslandSurfaceView {
    Q_OBJECT
public:
    static constexpr double wingWidth = 78;
    static constexpr double edgeInset = 13;
    static QColor accent(); // the home panel's purple

    // `engine` may be null (no bounce).
    Wings(const SurfaceViewInput& input, AnimationEngine* engine, QWidget* parent = nullptr);

    void update(const SurfaceViewInput& input) override;
    using IslandSurfaceView::update;

    // Within the view: the bookmark's wing and the text's wing.
    static QRectF leftWing(const QSizeF& size, const QSizeF& notch);
    static QRectF rightWing(const QSizeF& size, const QSizeF& notch);
    bool landed() const { return m_landed; }
    double bookmarkScale() const { return m_bounce.value(); }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF m_notch;
    bool m_landed = false;
    AnimatedValue m_bounce;
};

} // namespace vesk::CopiedHUD
