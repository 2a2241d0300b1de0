#pragma once

#include "vesk/core/Published.h"
#include "vesk/core/SystemEventRecords.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/music/views/MusicUI.h"

#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

namespace vesk {

class LayerGraphicsEffect;
class PointerGlow;
class SourceBadge;
class SpectrumOrSkip;
class TransportButton;

// The floating player's content (408 × 144, the card of 320 × 64 in its middle): artwork with the
// source badge, title and artist, the spectrum that turns into a play/pause button under the
// pointer, a thin progress line that seeks when dragged, and while hovered a "Back to the notch"
// button on the card's corner. Dragging the card moves the panel; the controller decides on the
// release whether it docks. The whole card grows and shrinks from its top edge with `scale`.
class FloatingPlayerView final : public QWidget {
public:
    struct Callbacks {
        std::function<void(const QString& action)> perform;
        std::function<void()> dock;
        // A drag of the card began; each step reports how far the pointer is from where it began
        // (screen points, x right, y up).
        std::function<void()> dragBegan;
        std::function<void(QPointF moved)> dragged;
        std::function<void()> released;
    };

    static constexpr QRectF cardRect{44, 40, 320, 64};

    FloatingPlayerView(const Published<std::optional<NowPlayingInfo>>& music, MusicUI::Environment env,
                       Callbacks callbacks, QWidget* parent = nullptr);
    ~FloatingPlayerView() override;

    // The card's scale about its top centre; animated unless `animation` is null.
    void setScale(double scale, const std::optional<Animation>& animation = std::nullopt);
    double scale() const { return m_scale.value(); }

    bool isHovering() const { return m_hovering; }
    void setHovering(bool hovering);
    const std::optional<NowPlayingInfo>& track() const { return m_track; }
    // The seek line's strip (12 high) and the played fraction shown now.
    QRectF seekRect() const;
    double shownFraction() const;
    std::optional<double> seekPreview() const { return m_seekFraction; }
    // Whether the progress line's timer runs (only while playing).
    bool isTicking() const { return m_tick.isPending(); }
    // The back button's rectangle while it shows.
    QRectF backButtonRect() const;
    TransportButton* playPauseButton() const { return m_playPause; }
    SpectrumOrSkip* spectrum() const { return m_spectrum; }
    // How far the control has turned from the spectrum (0) to the play/pause button (1), and the
    // scale and opacity each is drawn with now.
    double controlSwap() const { return m_control.value(); }
    const LayerEffect& buttonLayer() const;
    const LayerEffect& spectrumLayer() const;
    SourceBadge* sourceBadge() const { return m_badge; }
    MusicUI::Art* art() const { return m_art; }
    PointerGlow* glow() const { return m_glow; }
    // Where the pointer takes the card (the panel's input region).
    QRegion inputRegion() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showTrack(const std::optional<NowPlayingInfo>& track);
    void place();
    void updateControl();
    void drawControl();
    void scheduleTick();
    double playedFraction() const;
    void endSeek(double x);
    QRectF scaledCard() const;

    MusicUI::Environment m_env;
    Callbacks m_callbacks;
    std::optional<NowPlayingInfo> m_track;
    std::optional<QColor> m_tint;
    bool m_hovering = false;
    AnimatedValue m_scale;
    AnimatedValue m_hover;
    PointerGlow* m_glow; // under the card's children, over its glass
    MusicUI::Art* m_art;
    SourceBadge* m_badge = nullptr;
    SpectrumOrSkip* m_spectrum;
    TransportButton* m_playPause;
    AnimatedValue m_control; // 0 the spectrum, 1 the button
    LayerGraphicsEffect* m_buttonLayer;
    LayerGraphicsEffect* m_spectrumLayer;
    // A drag of the card: where the pointer was pressed (global, y down).
    QPointF m_pressAt;
    bool m_dragging = false;
    bool m_pressedBack = false;
    // A drag of the seek line.
    bool m_seeking = false;
    std::optional<double> m_seekFraction;
    ScheduledWork m_seekClear;
    ScheduledWork m_tick;
    Subscription m_musicWatch;
    Subscription m_skipWatch;
};

} // namespace vesk
