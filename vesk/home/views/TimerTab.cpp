/*
 * Lets the user pick a timer length by scrubbing a ruler, pressing arrow keys or clicking a preset
 * chip, and hands the chosen minutes to the start action. The home model is the shared state:
 * input handlers write the minutes or the drag value to it, and the ruler and the tab each observe
 * both and redraw from them. Observers run before the model stores the new value, so work that
 * reads the model back is posted to the main thread instead of done inside the callback. The
 * buttons share a glass base class that paints, scales and hit-tests one outline.
 */
#include "vesk/home/views/TimerTab.h"

#include "vesk/core/MainThread.h"
#include "vesk/core/TimerText.h"
#include "vesk/island/drawing/GlassBackdrop.h"
#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/motion/VeskMotion.h"
#include "vesk/island/views/VeskPressStyle.h"
#include "vesk/system/views/NumericText.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vesk::HomeUI {

namespace {

// Indexed by whole minutes of distance from the needle. minorOpacity() reads entries k and k + 1
// with k at most 24, so its limit and the table's length must change together.
constexpr std::array<double, 26> rulerMinorTable{0.55, 0.53, 0.51, 0.49, 0.47, 0.445, 0.42, 0.40, 0.38, 0.36, 0.34, 0.32, 0.30,
                                            0.28, 0.26, 0.24, 0.22, 0.19, 0.17, 0.15, 0.13, 0.11, 0.09, 0.07, 0.05, 0.04};

QColor rulerWhite(double opacity)
{
    QColor c(Qt::white);
    c.setAlphaF(std::clamp(opacity, 0.0, 1.0));
    return c;
}

// Rounds to a whole pixel size and keeps it at 1 or more, because QFont rejects a pixel size of
// zero or less.
QFont timerFont(double pixels, QFont::Weight weight)
{
    QFont f;
    f.setPixelSize(std::max(1, int(std::lround(pixels))));
    f.setWeight(weight);
    return f;
}

// A corner radius of half the height turns both ends into half circles.
QPainterPath chipCapsule(const QRectF& r)
{
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    return path;
}

// The extra radius means this doesn't match GlassControl::Shape; StartButton wraps it in a lambda
// without captures, the only kind that converts to a plain function pointer.
QPainterPath startShape(const QRectF& r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// A control on the timer tab's glass backdrop that shrinks while pressed.
class GlassControl : public QAbstractButton {
public:
    using Shape = QPainterPath (*)(const QRectF&);

    GlassControl(Shape shape, AnimationEngine* engine, QWidget* parent) : QAbstractButton(parent), m_shape(shape), m_press(engine)
    {
        setCursor(Qt::PointingHandCursor);
        m_press.onChange = [this] { update(); };
        connect(this, &QAbstractButton::pressed, this, [this] { m_press.setPressed(true); });
        connect(this, &QAbstractButton::released, this, [this] { m_press.setPressed(false); });
    }

protected:
    virtual void paintLabel(QPainter& painter, const QRectF& box) = 0;

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        const double s = m_press.scale();
        // Moves the origin to the centre before scaling and back afterwards, so the control
        // shrinks towards its middle and not its top left corner.
        painter.translate(box.center());
        painter.scale(s, s);
        painter.translate(-box.center());
        // Without system glass the tint has nothing to colour: the faint fill and the rim only.
        const GlassBackdrop backdrop{m_shape(box)};
        backdrop.paintBackground(painter);
        paintLabel(painter, box);
        backdrop.paintBorder(painter);
    }
    // Tests the unscaled outline, so the shrinking press animation never moves the clickable area,
    // and a click in a corner outside the curve doesn't count.
    bool hitButton(const QPoint& pos) const override { return m_shape(QRectF(rect())).contains(QPointF(pos)); }

private:
    Shape m_shape;
    VeskPressStyle m_press;
};

class PresetChip final : public GlassControl {
public:
    PresetChip(int minutes, AnimationEngine* engine, QWidget* parent)
        : GlassControl(chipCapsule, engine, parent), m_text(QStringLiteral("%1 min").arg(minutes))
    {
        // setChecked() has no effect on a button that isn't checkable, and TimerTab::refresh()
        // relies on it to mark the matching chip.
        setCheckable(true);
        setAccessibleName(m_text);
        const QFont f = timerFont(11, QFont::Medium);
        // The text width rounded up plus 10 on each side. The font must be the one paintLabel()
        // uses, or the measured width no longer fits.
        setFixedSize(int(std::ceil(QFontMetricsF(f).horizontalAdvance(m_text))) + 20, 26);
    }

protected:
    void paintLabel(QPainter& painter, const QRectF& box) override
    {
        painter.setFont(timerFont(11, QFont::Medium));
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, m_text);
    }
    void nextCheckState() override {} // the model decides what is selected

private:
    QString m_text;
};

class StartButton final : public GlassControl {
public:
    StartButton(AnimationEngine* engine, QWidget* parent) : GlassControl([](const QRectF& r) { return startShape(r, 14); }, engine, parent)
    {
        const QFont f = timerFont(12, QFont::DemiBold);
        // A 9 wide symbol, a gap of 5 and the text, plus 12 on each side. At 28 high, the corner
        // radius of 14 gives a full capsule.
        setFixedSize(int(std::ceil(9 + 5 + QFontMetricsF(f).horizontalAdvance(QStringLiteral("Start")))) + 24, 28);
    }

protected:
    void paintLabel(QPainter& painter, const QRectF& box) override
    {
        const QFont f = timerFont(12, QFont::DemiBold);
        const double textWidth = QFontMetricsF(f).horizontalAdvance(QStringLiteral("Start"));
        // Centres symbol, gap and text as one group; the text then starts 14 after this edge.
        const double left = box.center().x() - (9 + 5 + textWidth) / 2;
        Symbols::paint(painter, QStringLiteral("play.fill"), QRectF(left, box.center().y() - 4.5, 9, 9), Qt::white);
        painter.setFont(f);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(left + 14, box.top(), textWidth + 2, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Start"));
    }
};

} // namespace

// --- Ruler ---

Ruler::Ruler(HomeModel& model, double height, AnimationEngine* engine, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_shown(engine, model.dragValue().value().value_or(double(model.timerMinutes().value())))
    , m_stretch(engine, model.dragValue().value() ? 1 : 0)
{
    setFixedHeight(int(height));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Timer length"));
    setCursor(Qt::SizeHorCursor);
    m_shown.setLocal(true);
    m_stretch.setLocal(true);
    m_shown.onChange = [this](double) { update(); };
    m_stretch.onChange = [this](double) { update(); };
    // The repaint can be requested at once, but the accessible description is read from the model,
    // which still holds the old minutes while observers run.
    const auto later = [this] {
        update();
        postToMain(this, [this] { updateAccessibleValue(); });
    };
    // Told before the model stores the new value: the minutes are those of the announcement.
    m_minutes = m_model.timerMinutes().observe([this, later](int minutes) {
        // During a scrub m_shown has to keep the fractional drag position, since the settling
        // spring starts from there; jumping to the whole minute here would lose it.
        if (!m_model.dragValue().value()) // a preset or a key: no animation
            m_shown.setImmediately(minutes);
        later();
    });
    // The argument is the new drag value and the model still holds the previous one. Empty now but
    // set before therefore means a scrub has just ended, while empty to empty starts no animation.
    m_drag = m_model.dragValue().observe([this, later](const std::optional<double>& drag) {
        if (drag) {
            m_shown.setImmediately(*drag);
            m_stretch.setImmediately(1);
        } else if (m_model.dragValue().value()) {
            // The scrub ends: from where it left the ticks onto the whole minute it chose.
            const Animation spring = VeskMotion::choose(VeskMotion::standard);
            // If the drag left the ticks at 12.4 and the model holds 12 minutes, they spring from
            // 12.4 to 12.
            m_shown.animateTo(m_model.timerMinutes().value(), spring);
            m_stretch.animateTo(0, spring);
        }
        later();
    });
    updateAccessibleValue();
}

// Interpolates linearly between neighbouring table entries: at 2.5, k is 2 and the result lies
// halfway between 0.51 and 0.49, so 0.50. Past 25 the last slope simply continues, giving 0.035 at
// 25.5.
double Ruler::minorOpacity(double distance)
{
    const double d = std::max(0.0, distance);
    const int k = std::min(int(d), 24);
    return rulerMinorTable[std::size_t(k)] + (rulerMinorTable[std::size_t(k) + 1] - rulerMinorTable[std::size_t(k)]) * (d - k);
}

// Falls in a straight line from 0.95 under the needle, for example to 0.598 at 10 minutes. The
// floor of 0.05 is reached just beyond visibleDistance.
double Ruler::majorOpacity(double distance) { return std::max(0.95 - 0.0352 * distance, 0.05); }

// Takes the ticks that fit in half the width plus a spare one, and one more on the right because
// base drops the fraction of the value. With ticks 11 apart, width 220 and value 30.5 give a reach
// of 11 and the range 19 to 42. The lower bound is 0, so the ruler can show a zero tick although
// that length can't be chosen.
std::pair<int, int> Ruler::drawnRange(double width, double value)
{
    const double c = width / 2;
    const int reach = int(c / tickSpacing) + 1;
    const int base = int(value);
    return {std::max(base - reach, 0), std::min(base + reach + 1, HomeModel::maxMinutes)};
}

void Ruler::draw(QPainter& painter, const QSizeF& size, double value, bool dragging)
{
    // The double argument selects the stretch overload; passing the bool on would make this
    // function call itself.
    draw(painter, size, value, dragging ? 1.0 : 0.0);
}

void Ruler::draw(QPainter& painter, const QSizeF& size, double value, double stretch)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double c = size.width() / 2;
    const auto [first, last] = drawnRange(size.width(), value);
    const QFont label = timerFont(9, QFont::Medium);
    for (int i = first; i <= last; ++i) {
        const double d = std::abs(i - value);
        // On a wide ruler drawnRange() also returns ticks past the fading distance, which are
        // skipped here.
        if (d > visibleDistance)
            continue;
        // The tick equal to the value sits in the centre and a rising value moves the ticks left:
        // at value 12.5, tick 10 lies 27.5 left of centre.
        const double x = c + (i - value) * tickSpacing;
        if (i % 5 == 0) {
            const double opacity = majorOpacity(d);
            painter.setBrush(rulerWhite(opacity));
            // Major ticks start higher than minor ones, but both end at y 19 and so share a
            // baseline.
            painter.drawRoundedRect(QRectF(x - 1, 5, 2, 14), 1, 1);
            painter.setFont(label);
            painter.setPen(rulerWhite(opacity));
            painter.drawText(QRectF(x - 20, 30 - 8, 40, 16), Qt::AlignCenter, QString::number(i));
            // The label needs a pen and the ticks must not have one; left set, it would outline
            // the ticks and the needle that follow.
            painter.setPen(Qt::NoPen);
        } else {
            painter.setBrush(rulerWhite(minorOpacity(d)));
            painter.drawRoundedRect(QRectF(x - 1, 11, 2, 8), 1, 1);
        }
    }
    // At rest y 2 and 19 high, while dragging y 0 and 23 high.
    const double s = std::clamp(finiteOrZero(stretch), 0.0, 1.0);
    // Drawn last so the needle covers the tick beneath it.
    painter.setBrush(TimerTab::timerOrange());
    painter.drawRoundedRect(QRectF(c - 1.5, 2 - 2 * s, 3, 19 + 4 * s), 1.5, 1.5);
}

double Ruler::value() const
{
    const auto drag = m_model.dragValue().value();
    if (drag)
        return *drag;
    // Only a running settle animation is read from m_shown; at rest the model's minutes are used
    // directly.
    return m_shown.isMoving() ? m_shown.value() : double(m_model.timerMinutes().value());
}

// Steps past either end leave the minutes at the limit. The drag value isn't touched, so the
// minutes observer moves the ticks without animation.
void Ruler::adjust(bool increment)
{
    const int minutes = m_model.timerMinutes().value();
    m_model.timerMinutes().set(increment ? std::min(minutes + 1, HomeModel::maxMinutes)
                                         : std::max(minutes - 1, HomeModel::minMinutes));
}

void Ruler::updateAccessibleValue()
{
    setAccessibleDescription(QStringLiteral("%1 minutes").arg(m_model.timerMinutes().value()));
}

void Ruler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The model's drag value decides and not m_dragging, so a scrub made outside this widget
    // lengthens the needle too.
    draw(painter, QSizeF(size()), value(), m_model.dragValue().value() ? 1.0 : m_stretch.value());
}

// Only records the starting point, so a click without movement changes nothing.
void Ruler::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressAt = event->position();
    m_dragging = false;
}

void Ruler::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPointF t = event->position() - m_pressAt;
    // A drag begins after one point of movement.
    if (!m_dragging && std::hypot(t.x(), t.y()) < 1)
        return;
    // Stays set until release, so moving back to within a point of the start still scrubs.
    m_dragging = true;
    // Passes the whole offset since the press, not the step since the last move event.
    m_model.scrubTimer(QSizeF(t.x(), t.y()));
}

void Ruler::mouseReleaseEvent(QMouseEvent* event)
{
    // A plain click must not end a scrub that was started elsewhere, so the drag value is cleared
    // only if this press became a drag.
    if (event->button() == Qt::LeftButton && m_dragging)
        endDrag();
    m_dragging = false;
}

// Clearing the value is what makes the observers react: the ruler settles and the tab restores its
// hint and chip mark.
void Ruler::endDrag() { m_model.dragValue().set(std::nullopt); }

void Ruler::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
        adjust(true);
        return;
    case Qt::Key_Left:
    case Qt::Key_Down:
        adjust(false);
        return;
    default:
        // The base class ignores the event, which lets the parent widget handle other keys.
        QWidget::keyPressEvent(event);
    }
}

// --- TimerTab ---

QColor TimerTab::timerOrange() { return QColor(255, 158, 10); }
QColor TimerTab::startGreen() { return QColor(48, 209, 89); }

TimerTab::TimerTab(HomeModel& model, HomeActions actions, AnimationEngine* engine, QWidget* parent)
    : QWidget(parent), m_model(model), m_actions(std::move(actions))
{
    m_ruler = new Ruler(m_model, rulerHeight, engine, this);
    // Chips are appended in the order of presets; refresh() matches the two by index.
    for (const int minutes : presets) {
        auto* chip = new PresetChip(minutes, engine, this);
        connect(chip, &QAbstractButton::clicked, this, [this, minutes] { m_model.timerMinutes().set(minutes); });
        m_chips.append(chip);
    }
    m_start = new StartButton(engine, this);
    connect(m_start, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so an unset action makes the button do nothing.
        // The minutes are read at the click, not when the button is created.
        if (m_actions.startTimer)
            m_actions.startTimer(m_model.timerMinutes().value());
    });
    const auto later = [this](const auto&) { postToMain(this, [this] { refresh(); }); };
    m_minutes = m_model.timerMinutes().observe(later);
    m_drag = m_model.dragValue().observe(later);
    refresh();
}

QString TimerTab::clockText() const { return formatTimerClock(m_model.timerMinutes().value() * 60.0); }

QString TimerTab::hintText() const
{
    return m_model.dragValue().value() ? QStringLiteral("Release to set") : QStringLiteral("Slide to set");
}

// Derives everything from the model's current values, so running it twice for one change of
// minutes and drag does no harm.
void TimerTab::refresh()
{
    const int minutes = m_model.timerMinutes().value();
    const bool dragging = m_model.dragValue().value().has_value();
    // No chip is marked during a scrub, even while the minutes pass over a preset such as 15.
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setChecked(!dragging && presets[std::size_t(i)] == minutes);
    m_start->setAccessibleName(QStringLiteral("Start a %1 minute timer").arg(minutes));
    setAccessibleName(clockText() + QLatin1Char(' ') + hintText());
    update();
}

void TimerTab::resizeEvent(QResizeEvent*)
{
    const int w = width();
    m_ruler->setGeometry(0, int(readoutHeight + spacing), w, int(rulerHeight));
    // With the constants in use the ruler starts at 71 and this row at 119. A 26 high chip is
    // lowered by 1 to sit centred in the 28 high row.
    const int rowTop = int(readoutHeight + spacing + rulerHeight + spacing);
    int x = 0;
    for (auto* chip : std::as_const(m_chips)) {
        chip->move(x, rowTop + int(controlsHeight - chip->height()) / 2);
        x += chip->width() + 6;
    }
    m_start->move(w - m_start->width(), rowTop);
}

void TimerTab::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont clock = timerFont(42, QFont::Light);
    const QString text = clockText();
    const double w = NumericText::tabularWidth(clock, text);
    painter.setPen(Qt::white);
    // The clock's 50 and the hint's 13 below it add up to readoutHeight, where the space above the
    // ruler begins.
    NumericText::paintTabular(painter, QRectF((width() - w) / 2, 0, w, 50), clock, text);
    const bool dragging = m_model.dragValue().value().has_value();
    QColor hint = dragging ? timerOrange() : QColor(Qt::white);
    hint.setAlphaF(dragging ? 0.9 : 0.5);
    painter.setPen(hint);
    painter.setFont(timerFont(11, QFont::Medium));
    painter.drawText(QRectF(0, 50, width(), 13), Qt::AlignCenter, hintText());
}

} // namespace vesk::HomeUI
