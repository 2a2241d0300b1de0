#pragma once

#include "vesk/island/drawing/PillContent.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/motion/LoopingValue.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QWidget>

#include <functional>

class QPainter;

// The small drawings of a pill's lead picture: the battery gauge, the logo reveal, the pulsing lead
// glow and the lead painter that picks one per lead kind. Each is a painter object a view owns (its
// animated state lives as long as the view keeps it) with a `paint` into a frame and an `onChange`
// hook that asks the view to repaint.
namespace vesk {

// The battery gauge: a 25 × 13 body whose fill grows from the leading edge, a bolt while charging
// and a terminal nub. When it comes on screen it fills up visibly to its level.
class BatteryGlyph final {
public:
    explicit BatteryGlyph(AnimationEngine* engine = nullptr);

    // A change of level animates the fill (ease-out 0.6 s, also when reduced).
    void set(double level, bool charging, const QColor& color, bool reduced);
    // The gauge came on screen: reduced shows the level at once; otherwise the fill starts below
    // the level (0.45 while charging, 0.2 otherwise, never below 0.04) and eases out to it over
    // 1.1 s after 0.3 s.
    void appeared();

    double shown() const { return m_shown.value(); }
    double level() const { return m_level; }

    // The row: body (25 × 13), spacing 1, nub (1.6 × 4.5).
    static QSizeF size() { return {27.6, 13}; }
    struct Layout {
        QRectF body;
        QRectF fill; // max(2, 21 · clamp(shown)) wide, 2 pt inside the outline
        QRectF bolt; // the bolt's 8 pt box, centred in the body
        QRectF nub;
    };
    // The row centred in `frame`.
    static Layout layout(const QRectF& frame, double shown);

    void paint(QPainter& painter, const QRectF& frame) const;

    QString accessibilityLabel() const { return accessibilityLabel(m_level, m_charging); }
    // "Charging, n percent" or "Battery n percent", n = level × 100 rounded half away from zero.
    static QString accessibilityLabel(double level, bool charging);

    std::function<void()> onChange;

private:
    AnimatedValue m_shown;
    double m_level = 0;
    bool m_charging = false;
    QColor m_color = Qt::white;
    bool m_reduced = false;
};

// The product logo uncovered from left to right behind a soft edge, with a glow and a blur that
// clear as it sweeps.
class VeskLogoReveal final {
public:
    explicit VeskLogoReveal(AnimationEngine* engine = nullptr);

    void setReduced(bool reduced) { m_reduced = reduced; }
    // Came on screen: reduced shows it all at once, otherwise the sweep eases out from 0 to 1.15
    // over 1.1 s after 0.15 s (1.15 puts the soft edge wholly beyond the trailing end).
    void appeared();
    double shown() const { return m_shown.value(); }

    // The logo fitted (aspect kept) into 26 × 15, centred in `frame`.
    static QRectF logoRect(const QRectF& frame);
    // How opaque the mask is at a fraction x of the logo's width: 1 up to shown − 0.15, fading to 0
    // at shown.
    static double maskAlpha(double x, double shown);

    void paint(QPainter& painter, const QRectF& frame) const;

    static QString accessibilityLabel() { return QStringLiteral("vesk"); }

    std::function<void()> onChange;

private:
    AnimatedValue m_shown;
    bool m_reduced = false;
};

// The lead's pulsing glow: while on, the lead swings between −6° and 18°, swells between 0.94 and
// 1.08 and glows in its colour (opacity 0.45 to 0.85, radius 5 to 9), back and forth every 1.4 s.
class LeadGlow final {
public:
    explicit LeadGlow(AnimationEngine* engine = nullptr);

    void setOn(bool on, const QColor& color);
    bool isOn() const { return m_on; }
    void appeared();
    void disappeared();

    struct Effect {
        double rotation = 0; // degrees, about the centre
        double scale = 1;
        double shadowOpacity = 0;
        double shadowRadius = 0;
    };
    // The effect at phase p (0 = false, 1 = true), or none while off.
    Effect effect() const;
    static Effect effectAt(double phase);
    double phase() const { return m_phase.value(); }
    bool isPulsing() const { return m_phase.isRunning(); }

    // Draws `content` (which paints into `rect`) with the glow; unchanged while off.
    void paint(QPainter& painter, const QRectF& rect, const std::function<void(QPainter&)>& content) const;

    std::function<void()> onChange;

private:
    LoopingValue m_phase;
    bool m_on = false;
    bool m_shown = false;
    QColor m_color = Qt::white;
};

// Draws one lead picture into the frame its caller gives (28, 30 or 38 pt square): a file
// thumbnail (26 × 18), a symbol (20 pt, medium, in its tint's colour, wiggling when asked), album
// art (30 pt, radius 8), an application icon (28 pt), the battery gauge or the logo.
class LeadPainter final {
public:
    explicit LeadPainter(AnimationEngine* engine = nullptr);

    // A lead of another case, or of another battery/logo identity, starts its entrance afresh at
    // the next appeared().
    void set(const PillContent::Lead& lead, bool wiggle, bool reduced);
    const PillContent::Lead& lead() const { return m_lead; }
    // Where application icons come from before the icon theme (none: the theme only).
    void setIconSource(std::function<QImage(const QString& key)> source) { m_iconSource = std::move(source); }

    void appeared();
    void disappeared();

    // The symbol's wiggle rotation now, in degrees (0 while not wiggling).
    double wiggleAngle() const;
    bool isWiggling() const { return m_wiggle.isRunning(); }

    void paint(QPainter& painter, const QRectF& frame) const;
    QString accessibilityLabel() const;

    const BatteryGlyph& battery() const { return m_battery; }
    const VeskLogoReveal& logo() const { return m_logo; }

    std::function<void()> onChange;

    // The pictures of the image leads, decoded once and cached.
    static QImage thumbnailImage(const QUrl& url, const QSize& pixelSize);
    static QImage artImage(const QByteArray& data);
    static QImage appIconImage(const QString& bundleID, int pixelSize);

private:
    void changed();
    void updateWiggle();

    PillContent::Lead m_lead;
    std::function<QImage(const QString&)> m_iconSource;
    bool m_wiggleWanted = false;
    bool m_reduced = false;
    bool m_shown = false;
    BatteryGlyph m_battery;
    VeskLogoReveal m_logo;
    LoopingValue m_wiggle;
};

// A lead on its own, as a widget the caller frames.
class LeadView final : public QWidget {
    Q_OBJECT
public:
    explicit LeadView(AnimationEngine* engine, QWidget* parent = nullptr);

    void set(const PillContent::Lead& lead, bool wiggle, bool reduced);
    LeadPainter& painter() { return m_painter; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    LeadPainter m_painter;
};

} // namespace vesk
