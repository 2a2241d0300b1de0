#pragma once

#include "vesk/core/Clock.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/settings/guide/Showcase.h"
#include "vesk/onboarding/scene/ShowcasePainter.h"

#include "vesk/settings/guide/ShowcaseTicker.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace vesk {

// One guide card: the item's scene playing on a dark, tinted backdrop, with its title and a
// two-line description below. The scene's time comes from the clock (seconds since 2001-01-01 UTC
// modulo the loop), so cards of equal loops run in step and a card scrolled back into view resumes
// at the clock's phase. It ticks at the display rate only while it is on screen; `frozen` and
// Reduce Motion show one still frame and run no timer.
class ShowcaseCard final : public QWidget {
    Q_OBJECT
public:
    // `engine` moves the hover chrome on the shared spring (none: it changes at once).
    explicit ShowcaseCard(Showcase::Item item, Clock clock = systemClock(), AnimationEngine* engine = nullptr,
                          QWidget* parent = nullptr);
    ~ShowcaseCard() override;

    // Frames from a ticker shared with the other cards of a pane (none: a timer of its own).
    void setTicker(ShowcaseTicker* ticker);

    const Showcase::Item& item() const { return m_item; }

    void setFrozen(std::optional<double> seconds);
    std::optional<double> frozen() const { return m_frozen; }
    // Asked at every update; defaults to the app's display option.
    void setReduceMotion(std::function<bool()> reduceMotion);
    void setAppIcon(std::function<QImage(const QString& appId)> appIcon);

    // The scene time of the next frame.
    double time() const;
    // The scene's description at that time.
    ShowcaseLayer scene() const;

    // Whether the card shows and intersects the visible part of its scroll area.
    bool isOnScreen() const { return m_onScreen; }
    bool isTicking() const { return m_ticker ? m_ticker->contains(this) : m_frames.isActive(); }
    // Looks again whether the card is on screen; the pane calls it when it scrolls.
    void updateVisibility();
    // One display frame: repaints, or stops the timer once the card should no longer play.
    void tick();

    bool isHovering() const { return m_hovering; }
    void setHovering(bool hovering);
    double hoverProgress() const { return m_hover.value(); }
    double borderOpacity() const { return 0.08 + 0.08 * hoverProgress(); }
    double shadowRadius() const { return 10 + 8 * hoverProgress(); }
    double shadowOffset() const { return 4 + 4 * hoverProgress(); }

    // s = (W / 440) × 1.15 × zoom.
    static double stageScale(double width, double zoom);
    static double canvasHeight(double width) { return width * 240.0 / 440.0; }
    // Height of the title and the two reserved description lines, with their padding.
    static double textBlockHeight();
    static double cardHeight(double width) { return canvasHeight(width) + textBlockHeight(); }
    // Room for the shadow around the card inside the widget.
    static constexpr int margin = 12;
    QRectF cardRect() const;
    // The stage's part of the card; the only part a frame repaints.
    QRectF canvasRect() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool shouldTick() const;
    void updateTimer();
    void paintCard(QPainter& painter, const QRectF& card);
    void paintStill(QPainter& painter, const QRectF& card);
    // Stage points to the card's coordinates.
    QTransform stageTransform(const QRectF& card) const;

    Showcase::Item m_item;
    Clock m_clock;
    std::optional<double> m_frozen;
    std::function<bool()> m_reduceMotion;
    bool m_onScreen = false;
    bool m_hovering = false;
    AnimatedValue m_hover;
    QTimer m_frames;
    QPointer<ShowcaseTicker> m_ticker;
    mutable ShowcasePainter m_painter;
    std::optional<ShowcaseLayer> m_shown; // the description on screen
    QImage m_still; // shadow, backdrop and texts
    QImage m_border; // the outline's border alone, drawn over the stage
    QSize m_stillSize;
    double m_stillDpr = 0;
    double m_stillHover = -1;
};

} // namespace vesk
