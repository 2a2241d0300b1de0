#pragma once

#include "vesk/core/EventEngine.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/views/IslandSurfaceView.h"
#include "vesk/system/views/NumericText.h"

#include <QWidget>

namespace vesk {

class VolumeGlyph;

// The island's volume display: the left wing shows the speaker and "Volume" (or "Muted"), the right
// wing a level bar and the percentage. The device name is carried but not shown.
namespace VolumeHUD {

// 0 when muted or at a level of 0 or less, else round(min(level, 1) × 100), halves away from zero.
int volumePercent(float level, bool muted);
// "Volume muted", or "Volume 50 percent".
QString accessibilityLabel(const HUDPresentation& hud);

// The level bar: a white track at 16 % with the white fill `fraction` of its width, both capsules.
class Level final : public QWidget {
    Q_OBJECT
public:
    explicit Level(QWidget* parent = nullptr);
    void setFraction(double fraction);
    double fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction = 0;
};

class Wings final : public IslandSurfaceView {
    Q_OBJECT
public:
    static constexpr double wingWidth = 134;

    Wings(const SurfaceViewInput& input, AnimationEngine* engine, QWidget* parent = nullptr);
    ~Wings() override;

    void update(const SurfaceViewInput& input) override;
    using IslandSurfaceView::update;

    const HUDPresentation& hud() const { return m_hud; }
    VolumeGlyph* glyph() const { return m_glyph; }
    Level* level() const { return m_level; }
    // "Volume" or "Muted".
    QString title() const;
    QString percentText() const;
    // The percentage as it rolls from one value to the next.
    const NumericText& percent() const { return m_percent; }
    // The title being cross-faded away and how far the new one has faded in (1: only the new one).
    QString previousTitle() const { return m_previousTitle; }
    double titleFade() const { return m_titleFade.value(); }
    // The left wing between silent (0: glyph at 60 %, title at 62 %) and audible (1: both in full).
    double audible() const { return m_audible.value(); }
    // The percentage between muted (0: at 62 %) and not (1: in full).
    double percentBrightness() const { return m_percentBright.value(); }
    // The rectangles of the two wings in a view of `size` beside a notch of `notch`.
    static QRectF leftWing(const QSizeF& size, const QSizeF& notch);
    static QRectF rightWing(const QSizeF& size, const QSizeF& notch);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply();
    void place();
    void repaintGlyph();

    HUDPresentation m_hud;
    QSizeF m_notch;
    VolumeGlyph* m_glyph;
    Level* m_level;
    // Each wing moves with the shared spring: the left one when `muted` changes, the right one when
    // the percentage does; other changes show at once.
    AnimatedValue m_fraction;
    NumericText m_percent;
    AnimatedValue m_percentBright;
    AnimatedValue m_audible;
    AnimatedValue m_titleFade;
    QString m_previousTitle;
};

} // namespace VolumeHUD

} // namespace vesk
