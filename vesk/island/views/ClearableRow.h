#pragma once

#ifndef Q_MOC_RUN // moc cannot parse <concepts>
#include "vesk/core/Published.h"
#endif
#include "vesk/core/Scheduler.h"
#include "vesk/island/drawing/GlassButton.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/views/CardSwipe.h"
#include "vesk/island/views/PointerGlow.h"

#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QGraphicsOpacityEffect;

namespace vesk {

namespace CardUI {

// Shared colours.
const QColor& missedTint(); // 143, 180, 255
const QColor& alertTint();  // 255, 69, 58

// A list row that can be cleared by its hover clear button or by a leftward swipe while the pointer
// rests on it. It wraps the row's own content widget, draws a soft glow that follows the pointer,
// follows the shared swipe (offset and fade) and calls `onClear` at most once per committed swipe
// or click.
class ClearableRow final : public QWidget {
    Q_OBJECT
public:
    ClearableRow(const QString& id, const QColor& glow, double radius, std::function<void()> onClear, QWidget* content,
                 CardSwipe& swipe, AnimationEngine* engine = nullptr, QWidget* parent = nullptr);
    ~ClearableRow() override;

    QString id() const { return m_id; }
    QWidget* content() const { return m_content; }
    bool isHovering() const { return m_hovering; }

    // The row's horizontal displacement and opacity now.
    double rowOffset() const;
    double rowOpacity() const;
    static double opacityFor(double offset); // 1 − min(−offset / 300, 0.6), at most 1

    // The clear button's frame: 20 × 20 at the top-trailing corner, 6 points in.
    static QRectF clearButtonRect(const QRectF& bounds);
    QWidget* clearButton() const;
    double clearButtonPresence() const { return m_presence.value(); }

    // The pointer glow: whether it is drawn and where.
    std::optional<QPointF> glowPointer() const { return m_glowLayer->pointer(); }
    double glowOpacity() const { return m_glowLayer->opacity(); }
    bool drawsGlow() const { return m_glowLayer->draws(); }
    static double glowRadius(double width) { return PointerGlow::radius(width); }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class ClearButton;

    void setHovering(bool hovering);
    void pointerMoved(const QPointF& local);
    void applyOffset();

    QString m_id;
    double m_radius;
    std::function<void()> m_onClear;
    QPointer<QWidget> m_content;
    CardSwipe& m_swipe;
    bool m_hovering = false;
    bool m_tracking = false;
    bool m_isTarget = false;  // as last announced by the swipe model
    double m_offsetNow = 0;   // the shown offset as last announced

    AnimatedValue m_presence;     // the clear button: 0 gone, 1 shown

    PointerGlow* m_glowLayer = nullptr; // above the content and moving with it
    ClearButton* m_clearButton = nullptr;
    QGraphicsOpacityEffect* m_fade = nullptr;
    Subscription m_targetSub;
    Subscription m_offsetSub;
    Subscription m_committedSub;
};

// One small missed-activity dot in the right wing beside the notch: a clear 44 pt area, a gap as
// wide as the notch, and an 8 pt dot 11 pt in from the trailing end of a 44 pt area.
class MissedDot final : public QWidget {
    Q_OBJECT
public:
    explicit MissedDot(const QSizeF& notch, QWidget* parent = nullptr);

    static QRectF dotRect(const QSizeF& notch, double width);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF m_notch;
};

// A text button in the emphasis font (tracking −0.052) with the shared glass-button look, tinted
// with `fill` when given, at the large control size.
GlassButton* textAction(const QString& title, const std::optional<QColor>& fill, std::function<void()> action,
                        QWidget* parent = nullptr);

} // namespace CardUI

// How long ago `date` was, relative to `reference`: "Just now" under a minute (and for a date in
// the future), else a short relative text ("5 min. ago", "3 hr. ago", "2 days ago", …).
QString relativeTimeText(const QDateTime& date, const QDateTime& reference);

} // namespace vesk
