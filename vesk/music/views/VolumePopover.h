#pragma once

#include "vesk/core/Published.h"

#include <QColor>
#include <QSlider>
#include <QWidget>

#include <optional>

namespace vesk {

class AnimationEngine;
class PlayerVolume;
class VolumeGlyph;

// The popover's slider, drawn in the island's look: a thin track filled with the tint up to the
// value and a white knob. A press anywhere on it moves the value there and a drag follows the
// pointer, so the volume changes as it moves.
class VolumeSlider final : public QSlider {
public:
    explicit VolumeSlider(QWidget* parent = nullptr);

    void setTint(const QColor& tint);
    QColor tint() const { return m_tint; }
    // The value a pointer at `x` (in the slider's coordinates) stands for.
    int valueAt(double x) const;

    QSize sizeHint() const override { return {140, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor m_tint = Qt::white;
};

// The small popup below a volume button: the speaker showing the level, a slider that sets the
// system volume as it moves, and the full speaker, on a glass capsule of its own. It is a window
// of its own (never part of the island's canvas, which would cut it to the island's outline) and
// closes on a click outside or Escape.
class VolumePopover final : public QWidget {
public:
    VolumePopover(PlayerVolume& volume, const std::optional<QColor>& tint, AnimationEngine* engine,
                  QWidget* parent = nullptr);

    QSlider* slider() const { return m_slider; }
    VolumeGlyph* glyph() const { return m_glyph; }

    // Shows the popover centred below `anchor` (global coordinates), kept on the anchor's screen.
    void popUpBelow(const QRect& anchor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    PlayerVolume& m_volume;
    VolumeGlyph* m_glyph;
    VolumeSlider* m_slider;
    Subscription m_watch;
};

} // namespace vesk
