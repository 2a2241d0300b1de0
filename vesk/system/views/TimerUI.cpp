#include "vesk/system/views/TimerUI.h"

#include "vesk/core/TimerText.h"
#include "vesk/island/drawing/LiveRing.h"
#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/drawing/VeskStyle.h"
#include "vesk/island/views/CompactContent.h"
#include "vesk/system/views/NumericText.h"
#include "vesk/system/views/SymbolButton.h"

#include <QPainter>

#include <algorithm>

namespace vesk::TimerUI {

namespace {

using Case = ActivityState::Case;

const TimerInfo* timerOf(const Activity& a) { return a.payload ? std::get_if<TimerInfo>(&*a.payload) : nullptr; }

bool isCompleted(const Activity& a) { return a.state.is(Case::completed); }

QFont clockFont()
{
    QFont f;
    f.setPixelSize(44);
    f.setWeight(QFont::Light);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.88);
    return f;
}

QFont labelFont()
{
    QFont f = VeskStyle::labelFont();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return f;
}

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(alpha);
    return c;
}

LiveRing::Config ringConfig(const TimerInfo& info, bool completed, double diameter, double thickness)
{
    return LiveRing::Config{info, completed, diameter, thickness, timerYellow()};
}

} // namespace

QColor timerYellow() { return QColor(255, 214, 10); }
QColor timerOrange() { return QColor(255, 158, 10); }
QColor timerRed() { return QColor(255, 69, 58); }

PillContent pillContent(const Activity& a)
{
    PillContent c;
    c.id = a.id;
    c.ambient = timerYellow();
    if (isCompleted(a) && a.completion) {
        c.lead = PillContent::Lead::symbol(QStringLiteral("alarm.fill"), Tint::amber);
        c.title = a.completion->title;
        c.subtitle = a.completion->subtitle;
        if (a.completion->trailingSymbol)
            c.trailing = PillTrailingButton{*a.completion->trailingSymbol, QStringLiteral("Stop")};
        c.trailingActionID = a.completion->trailingActionID;
        c.leadWiggle = true;
        return c;
    }
    c.lead = PillContent::Lead::symbol(a.icon, Tint::amber);
    c.title = a.title;
    c.subtitle = a.subtitle;
    return c;
}

// --- Ring -------------------------------------------------------------------------------------

Ring::Ring(double progress, double thickness, const QColor& color, QWidget* parent)
    : QWidget(parent), m_progress(std::clamp(progress, 0.0, 1.0)), m_thickness(thickness), m_color(color)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void Ring::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 41), m_thickness, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(LiveRing::ringRect(bounds, m_thickness));
    if (m_progress > 0) {
        p.setPen(QPen(m_color, m_thickness, Qt::SolidLine, Qt::FlatCap));
        p.drawPath(LiveRing::arcPath(bounds, m_thickness, m_progress));
    }
}

// --- WingGlyph --------------------------------------------------------------------------------

WingGlyph::WingGlyph(const ActivityViewInput& input, Environment env, QWidget* parent)
    : ActivityView(parent), m_activity(input.activity), m_env(std::move(env))
{
    setAttribute(Qt::WA_TranslucentBackground);
    rebuild();
}

void WingGlyph::update(const ActivityViewInput& input)
{
    m_activity = input.activity;
    rebuild();
}

void WingGlyph::rebuild()
{
    const TimerInfo* info = timerOf(m_activity);
    auto* live = qobject_cast<LiveRing*>(m_ring.data());
    if (info && m_env.scheduler) {
        if (!live) {
            delete m_ring;
            live = new LiveRing(this, *m_env.scheduler, m_env.clock);
            m_ring = live;
            live->show();
        }
        live->update(ringConfig(*info, isCompleted(m_activity), 18, 2.52));
    } else if (!qobject_cast<Ring*>(m_ring.data())) {
        delete m_ring;
        m_ring = new Ring(1, 2.52, timerYellow(), this);
        m_ring->show();
    }
    m_ring->setGeometry(QRect((width() - 18) / 2, (height() - 18) / 2, 18, 18));
}

void WingGlyph::resizeEvent(QResizeEvent*)
{
    if (m_ring)
        m_ring->setGeometry(QRect((width() - 18) / 2, (height() - 18) / 2, 18, 18));
}

// --- CompactWings -----------------------------------------------------------------------------

CompactWings::CompactWings(const ActivityViewInput& input, Environment env, QWidget* parent)
    : ActivityView(parent), m_input(input), m_ring(nullptr)
{
    setAttribute(Qt::WA_TranslucentBackground);
    if (env.scheduler)
        m_ring = new LiveRing(this, *env.scheduler, env.clock);
    place();
}

bool CompactWings::showsRing(const Activity& a)
{
    if (!timerOf(a))
        return false;
    return !(a.state.isEmerging() || a.state.is(Case::visible));
}

void CompactWings::update(const ActivityViewInput& input)
{
    m_input = input;
    place();
}

void CompactWings::place()
{
    if (!m_ring)
        return;
    const TimerInfo* info = timerOf(m_input.activity);
    const bool shows = showsRing(m_input.activity);
    if (shows)
        m_ring->update(ringConfig(*info, isCompleted(m_input.activity), 18, 2.52));
    const double band = m_input.notch.height() > 0 ? std::min(m_input.notch.height(), double(height())) : height();
    m_ring->setGeometry(QRectF(11, (band - 18) / 2, 18, 18).toRect());
    m_ring->setVisible(shows);
}

void CompactWings::resizeEvent(QResizeEvent*) { place(); }

// --- Running ----------------------------------------------------------------------------------

Running::Running(const Activity& activity, std::function<void(const QString&)> perform, Environment env,
                 QWidget* parent)
    : QWidget(parent), m_activity(activity), m_perform(std::move(perform)), m_env(std::move(env))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_ring = m_env.scheduler ? new LiveRing(this, *m_env.scheduler, m_env.clock) : nullptr;
    auto makeButton = [this](const QString& action) {
        auto* b = new SymbolButton(m_env.engine, this);
        connect(b, &QAbstractButton::clicked, this, [this, b, action] {
            const QString sent = action.isEmpty() ? b->property("action").toString() : action;
            if (m_perform)
                m_perform(sent);
        });
        return b;
    };
    m_reset = makeButton(QStringLiteral("reset"));
    m_middle = makeButton(QString()); // pause or resume, whichever it shows
    m_cancel = makeButton(QStringLiteral("stop"));
    SymbolButton::Look reset;
    reset.symbol = QStringLiteral("arrow.counterclockwise");
    reset.symbolSize = 20;
    reset.weight = Symbols::Weight::medium;
    reset.fill = withAlpha(Qt::white, 0.12);
    m_reset->setLook(reset);
    m_reset->setAccessibleName(QStringLiteral("Reset"));
    SymbolButton::Look cancel;
    cancel.symbol = QStringLiteral("xmark");
    cancel.symbolSize = 17;
    cancel.weight = Symbols::Weight::bold;
    cancel.foreground = timerRed();
    cancel.fill = withAlpha(timerRed(), 0.24);
    m_cancel->setLook(cancel);
    m_cancel->setAccessibleName(QStringLiteral("Cancel timer"));
    setActivity(activity);
}

Running::~Running() = default;

const TimerInfo* Running::info() const { return timerOf(m_activity); }

void Running::setActivity(const Activity& activity)
{
    m_activity = activity;
    const TimerInfo* timer = info();
    for (QWidget* w : {static_cast<QWidget*>(m_reset), static_cast<QWidget*>(m_middle), static_cast<QWidget*>(m_cancel)})
        w->setVisible(timer != nullptr);
    if (m_ring)
        m_ring->setVisible(timer != nullptr);
    if (!timer) {
        m_tick.cancel();
        QWidget::update();
        return;
    }
    if (m_ring)
        m_ring->update(ringConfig(*timer, false, 76, 6.08));
    const bool paused = timer->isPaused();
    SymbolButton::Look middle;
    middle.symbol = paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill");
    middle.symbolSize = 20;
    middle.weight = Symbols::Weight::medium;
    middle.foreground = timerOrange();
    middle.fill = withAlpha(timerOrange(), 0.24);
    m_middle->setLook(middle);
    m_middle->setProperty("action", paused ? QStringLiteral("resume") : QStringLiteral("pause"));
    m_middle->setAccessibleName(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    refresh();
    place();
}

QString Running::subtitleText() const
{
    const TimerInfo* timer = info();
    return timer ? timerCompletionSubtitle(timer->label, timer->duration).toUpper() : QString();
}

void Running::refresh()
{
    const TimerInfo* timer = info();
    if (!timer)
        return;
    const QDateTime now = m_env.clock();
    // A paused timer's text does not change, so it is not refreshed.
    const IslandCompact::TimerTick tick = IslandCompact::timerTick(*timer, false, now);
    const QString text = IslandCompact::timerText(*timer, false, tick.shownFor);
    if (text != m_clock) {
        m_clock = text;
        // The row reads as one element: the clock, then the label and length.
        setAccessibleName(m_clock + QStringLiteral(", ") + subtitleText());
        QWidget::update();
    }
    m_tick.cancel();
    if (tick.next && m_env.scheduler) {
        const double delay = std::max(0.0, double(now.msecsTo(*tick.next)) / 1000.0);
        m_tick = m_env.scheduler->schedule(delay, [this] { refresh(); });
    }
}

void Running::place()
{
    const double diameter = rowHeight;
    const QFontMetricsF label(labelFont());
    const double column =
        std::max(NumericText::tabularWidth(clockFont(), m_clock), label.horizontalAdvance(subtitleText()));
    const double rowWidth = diameter + 18 + column;
    const double x = (width() - rowWidth) / 2;
    if (m_ring)
        m_ring->setGeometry(QRectF(x, 0, diameter, diameter).toRect());
    const double buttonsTop = rowHeight + 12;
    const double total = 40 + 16 + 46 + 16 + 40;
    double bx = (width() - total) / 2;
    m_reset->setGeometry(QRectF(bx, buttonsTop + 3, 40, 40).toRect());
    bx += 40 + 16;
    m_middle->setGeometry(QRectF(bx, buttonsTop, 46, 46).toRect());
    bx += 46 + 16;
    m_cancel->setGeometry(QRectF(bx, buttonsTop + 3, 40, 40).toRect());
}

void Running::resizeEvent(QResizeEvent*) { place(); }

void Running::paintEvent(QPaintEvent*)
{
    if (!info())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF label(labelFont());
    const QString subtitle = subtitleText();
    const double column = std::max(NumericText::tabularWidth(clockFont(), m_clock), label.horizontalAdvance(subtitle));
    const double x = (width() - (rowHeight + 18 + column)) / 2 + rowHeight + 18;
    const double top = (rowHeight - 60) / 2;
    p.setPen(Qt::white);
    NumericText::paintTabular(p, QRectF(x, top, column + 2, 48), clockFont(), m_clock);
    p.setPen(withAlpha(Qt::white, 0.38));
    p.setFont(labelFont());
    p.drawText(QRectF(x, top + 48, column + 2, 12), Qt::AlignLeft | Qt::AlignVCenter, subtitle);
}

// --- Detail -----------------------------------------------------------------------------------

Detail::Detail(const ActivityViewInput& input, ActivityViewActions actions, Environment env, QWidget* parent)
    : ActivityView(parent), m_activity(input.activity), m_actions(std::move(actions))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto perform = [this](const QString& action) {
        if (m_actions.perform)
            m_actions.perform(action, m_activity.id);
    };
    m_running = new Running(m_activity, perform, std::move(env), this);
}

void Detail::update(const ActivityViewInput& input)
{
    m_activity = input.activity;
    m_running->setActivity(m_activity);
}

void Detail::resizeEvent(QResizeEvent*)
{
    m_running->setGeometry(QRectF(22, 32 + 12, std::max(0, width() - 44), Running::rowHeight + 12 + Running::buttonRowHeight)
                               .toRect());
}

void Detail::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor dim = withAlpha(Qt::white, 0.38);
    const QSizeF symbol = Symbols::sizeForPointSize(QStringLiteral("timer"), 15);
    Symbols::paint(p, QStringLiteral("timer"), QRectF(QPointF(18, (32 - symbol.height()) / 2), symbol), dim,
                   Symbols::Weight::medium);
    p.setPen(dim);
    p.setFont(labelFont());
    const double x = 18 + symbol.width() + 6;
    p.drawText(QRectF(x, 0, std::max(0.0, width() - x - 18), 32), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("TIMER"));
}

} // namespace vesk::TimerUI
