#pragma once

#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/music/views/TransportPressStyle.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

namespace vesk {

class SkipFeedback;

// One round transport button: a painted glyph pressed with the transport press style. The skip
// buttons slide their arrow out and a new one in on every tap; the play/pause button cross-fades
// and scales between its two glyphs.
class TransportButton final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Glyph { previous, playPause, next };

    TransportButton(Glyph glyph, double diameter, double glyphSize, AnimationEngine* engine, QWidget* parent = nullptr);

    void setPlaying(bool playing);
    // Starts the arrow's slide (skip buttons).
    void tap();
    const TransportPressStyle& pressStyle() const { return m_press; }
    Glyph glyph() const { return m_glyph; }
    // How far the play/pause glyph has turned to pause (0 play, 1 pause).
    double pauseAmount() const { return m_pause.value(); }
    int taps() const { return m_taps; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    Glyph m_glyph;
    double m_diameter;
    double m_glyphSize;
    TransportPressStyle m_press;
    AnimatedValue m_pause; // 0 play, 1 pause
    AnimatedValue m_slide; // 0 → 1 per tap
    int m_taps = 0;
    bool m_playingKnown = false;
};

// Previous, play/pause and next in a row. It reports "previous", "playPause" or "next"; a skip also
// fires the skip feedback. It never changes its playing state itself: the next report does.
class TransportControls final : public QWidget {
    Q_OBJECT
public:
    struct Sizes {
        double skipSize = 44;
        double playSize = 50;
        double skipGlyph = 24;
        double playGlyph = 28;
        double spacing = 12;
    };

    TransportControls(Sizes sizes, AnimationEngine* engine, SkipFeedback* skip, std::function<void(const QString&)> perform,
                      QWidget* parent = nullptr);

    void setPlaying(bool playing);
    TransportButton* previous() const { return m_previous; }
    TransportButton* playPause() const { return m_playPause; }
    TransportButton* next() const { return m_next; }

    QSize sizeHint() const override;

private:
    Sizes m_sizes;
    TransportButton* m_previous;
    TransportButton* m_playPause;
    TransportButton* m_next;
};

} // namespace vesk
