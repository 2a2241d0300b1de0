/*
 * Builds and paints the compact and the minimal form of an activity. Both rebuild() methods switch
 * on the activity's kind, delete the old child widgets and make new ones, and place() gives them
 * their geometry. Compact paints timer clocks and download percentages itself from m_text; its
 * other values are child widgets. For a timer, timerTick() picks the moment to show and the next
 * one, timerText() formats it, and scheduleTick() chains the two while the strip is visible.
 * Artwork, spectrum and recording dot come from the Parts of the views in Environment, with plain
 * widgets as defaults.
 */
#include "vesk/island/views/CompactContent.h"

#include "vesk/island/drawing/LiveRing.h"
#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/views/ClockText.h"
#include "vesk/island/views/IslandViews.h"
#include "vesk/island/views/PulseDot.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk::IslandCompact {

namespace {

using Case = ActivityState::Case;

// Points into the activity's own payload, so the result holds only while that activity lives
// unchanged. Null without a payload or when it holds another type.
const TimerInfo* timerInfo(const Activity& a)
{
    return a.payload ? std::get_if<TimerInfo>(&*a.payload) : nullptr;
}

const NowPlayingInfo* nowPlaying(const Activity& a)
{
    return a.payload ? std::get_if<NowPlayingInfo>(&*a.payload) : nullptr;
}

bool completed(const Activity& a) { return a.state.is(Case::completed); }

// Completed wins over a stored progress. The finite check comes before std::clamp, which would
// hand a NaN back unchanged; infinity gives 0 too, while 1.4 gives 1.
double downloadProgress(const Activity& a)
{
    if (completed(a))
        return 1;
    const double p = a.progress.value_or(0);
    return std::isfinite(p) ? std::clamp(p, 0.0, 1.0) : 0.0;
}

// A thin ring: a white track at 16 % under an arc of `color` covering `progress`.
class ProgressRingView final : public QWidget {
public:
    // The progress is fixed for the widget's life, so a new value needs a new ring. The diameter
    // is only the starting size: painting follows rect(), which the owner's place() sets later.
    ProgressRingView(double progress, double diameter, double thickness, QColor color, QWidget* parent)
        : QWidget(parent), m_progress(progress), m_thickness(thickness), m_color(std::move(color))
    {
        setAttribute(Qt::WA_TranslucentBackground);
        resize(int(std::ceil(diameter)), int(std::ceil(diameter)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        QColor track(Qt::white);
        track.setAlphaF(0.16);
        p.setPen(QPen(track, m_thickness));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(LiveRing::ringRect(bounds, m_thickness));
        const QPainterPath arc = LiveRing::arcPath(bounds, m_thickness, m_progress);
        if (!arc.isEmpty()) {
            // QPen's default square cap would run half the thickness past both ends of the arc and
            // show more progress than there is.
            p.setPen(QPen(m_color, m_thickness, Qt::SolidLine, Qt::FlatCap));
            p.drawPath(arc);
        }
    }

private:
    double m_progress;
    double m_thickness;
    QColor m_color;
};

// The artwork in a rounded square; an empty square without a picture.
class ArtView final : public QWidget {
public:
    // The picture is decoded once here, not on each paint. Bytes that are no picture leave m_image
    // null, which paints like no picture at all. A radius of half the size gives a disc, as
    // Minimal asks for with 15 and 7.5.
    ArtView(const std::optional<QByteArray>& picture, double size, double radius, QWidget* parent)
        : QWidget(parent), m_radius(radius)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        if (picture)
            m_image = QImage::fromData(*picture);
        resize(int(std::ceil(size)), int(std::ceil(size)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_image.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        p.setClipPath(clip);
        p.drawImage(QRectF(rect()), m_image);
    }

private:
    QImage m_image;
    double m_radius;
};

// Three still bars in the tint (white without one): the spectrum where the music area has not
// installed its own.
class StillSpectrum final : public QWidget {
public:
    StillSpectrum(std::optional<QColor> tint, QWidget* parent) : QWidget(parent), m_tint(tint.value_or(Qt::white))
    {
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_tint);
        const double w = width(), h = height();
        // Three bars and two gaps of equal width fill the five parts. In 10 × 8 a bar is 2 wide,
        // the bars start at 0, 4 and 8, and they are 4, 8 and 5.6 high, standing on the bottom
        // edge.
        const double bar = w / 5;
        const double heights[3] = {0.5, 1.0, 0.7};
        for (int i = 0; i < 3; ++i) {
            const double bh = h * heights[i];
            p.drawRoundedRect(QRectF(i * 2 * bar, h - bh, bar, bh), bar / 2, bar / 2);
        }
    }

private:
    QColor m_tint;
};

const IslandViews& viewsOfEnvironment(const Environment& env)
{
    // Environment holds a bare pointer, so the registered views must outlive each widget that
    // keeps a copy of it.
    return env.views ? *env.views : IslandViews::defaults();
}

QWidget* makeArt(const Activity& a, const Environment& env, double size, double radius, QWidget* parent)
{
    const NowPlayingInfo* info = nowPlaying(a);
    return viewsOfEnvironment(env).compactParts().art(info ? info->artwork : std::nullopt, size, radius, parent);
}

// The 14 pt amber countdown ring a timer leads with in both compact forms.
LiveRing* makeTimerRing(const Activity& a, const TimerInfo& info, const Environment& env, QWidget* parent)
{
    // The scheduler is dereferenced here without a check, so a timer can't be shown from an
    // Environment that has none.
    auto* ring = new LiveRing(parent, *env.scheduler, env.clock);
    ring->update(LiveRing::Config{info, completed(a), 14, 2, timerAmber()});
    return ring;
}

} // namespace

// The views call spectrum, art and averageColor without testing them, so a set of parts registered
// in place of this one must fill all three. Only recordingDot may stay empty; Compact then makes a
// PulseDot.
Parts defaultParts()
{
    Parts parts;
    parts.spectrum = [](bool, bool, std::optional<QColor> tint, QWidget* parent) -> QWidget* {
        return new StillSpectrum(tint, parent);
    };
    parts.art = [](const std::optional<QByteArray>& data, double size, double radius, QWidget* parent) -> QWidget* {
        return new ArtView(data, size, radius, parent);
    };
    parts.averageColor = [](const std::optional<QByteArray>& data) -> std::optional<QColor> {
        if (!data)
            return std::nullopt;
        const QImage image = QImage::fromData(*data);
        if (image.isNull())
            return std::nullopt;
        // Smooth scaling to a single pixel blends the whole picture into one colour.
        // QColor::fromRgb drops the alpha, so the tint is opaque.
        const QImage one = image.convertToFormat(QImage::Format_ARGB32).scaled(1, 1, Qt::IgnoreAspectRatio,
                                                                               Qt::SmoothTransformation);
        return QColor::fromRgb(one.pixel(0, 0));
    };
    return parts;
}

QColor timerAmber()
{
    return QColor(255, 214, 10);
}
QColor timerOrange()
{
    return QColor(255, 158, 10);
}
QColor downloadBlue()
{
    return QColor(10, 132, 255);
}

const QFont& valueFont()
{
    // Built at the first call and shared from then on; a caller that needs another size changes a
    // copy, as Compact::paintEvent does.
    static const QFont font = [] {
        QFont f;
        f.setPointSizeF(11);
        f.setWeight(QFont::DemiBold);
        return f;
    }();
    return font;
}

QString downloadPercentText(const Activity& a)
{
    // A progress of 0.125 makes 12.5 and shows as 13%.
    const double percent = std::round(downloadProgress(a) * 100); // std::round: halves away from zero
    return QString::number(qint64(percent)) + u'%';
}

// Works from the time left, rounded up to whole seconds. With 9.5 s left, start lies 9.98 s before
// the end and is already past, so the text is computed for it ("0:10") and the next tick falls at
// 8.98 s left ("0:09"). With 0.5 s left, the next tick is 0.02 s after the end.
TimerTick timerTick(const TimerInfo& info, bool isCompleted, const QDateTime& now)
{
    // In these three cases the text doesn't depend on the time, so no tick is asked for.
    if (isCompleted || info.pausedRemaining || !info.endDate.isValid())
        return {now, std::nullopt};
    const double remaining = std::max(0.0, double(now.msecsTo(info.endDate)) / 1000.0);
    if (remaining <= 0)
        return {now, std::nullopt};
    // Ticks fall 0.02 s after each whole second of remaining time: start + k seconds.
    const QDateTime start = info.endDate.addMSecs(qint64(std::llround((0.02 - std::ceil(remaining)) * 1000)));
    // The current second began less than 0.02 s ago: with 9.99 s left, start is still 10 ms ahead.
    // The text is computed for now, and start itself is the next tick.
    if (start > now)
        return {now, start};
    const qint64 sinceStart = start.msecsTo(now);
    const qint64 k = sinceStart / 1000;
    const QDateTime shown = start.addMSecs(k * 1000);
    const QDateTime next = shown.addMSecs(1000);
    // The last tick at the end date leaves "0:00"; nothing changes after it.
    const bool more = next.msecsTo(info.endDate) > -1000;
    return {shown, more ? std::optional<QDateTime>(next) : std::nullopt};
}

// Completed is tested before paused, so a finished timer shows "0:00" even if it still carries a
// paused remainder. The date may lie past the end, as the last tick's does, and the time left is
// then held at 0.
QString timerText(const TimerInfo& info, bool isCompleted, const QDateTime& date)
{
    if (isCompleted)
        return QStringLiteral("0:00");
    if (info.pausedRemaining)
        return ClockText::clockText(*info.pausedRemaining);
    return ClockText::clockText(std::max(0.0, double(date.msecsTo(info.endDate)) / 1000.0));
}

// --- Compact ----------------------------------------------------------------------------------

Compact::Compact(const Activity& activity, double height, Environment env, QWidget* parent)
    : ActivityView(parent), m_activity(activity), m_height(std::max(0.0, finiteOrZero(height))), m_env(std::move(env))
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(sizeHint());
    rebuild();
}

Compact::~Compact() = default;

// The name width means the class constant 164 here, as it hides QWidget::width(). The height is
// rounded up to whole pixels.
QSize Compact::sizeHint() const { return QSize(int(width), int(std::ceil(m_height))); }

void Compact::update(const ActivityViewInput& input)
{
    m_activity = input.activity;
    rebuild();
}

// Only the geometry depends on the height, so the child widgets and a pending tick are kept.
void Compact::setHeight(double height)
{
    m_height = std::max(0.0, finiteOrZero(height));
    place();
}

// The leading inset is 12 and the content is centred vertically: 14 × 14 in a strip 32 high lands
// at (12, 9).
QRectF Compact::leadingCell(const QSizeF& size, const QSizeF& content)
{
    return QRectF(12, (size.height() - content.height()) / 2, content.width(), content.height());
}

// Mirrors leadingCell from the right edge: content 40 wide in the 164 strip starts at 112 and ends
// at 152.
QRectF Compact::trailingCell(const QSizeF& size, const QSizeF& content)
{
    return QRectF(size.width() - 12 - content.width(), (size.height() - content.height()) / 2, content.width(),
                  content.height());
}

// Starts from nothing each time. Deleting a child also clears its QPointer, so a kind that sets no
// widget leaves null behind, and the emptied m_text keeps the previous activity's value from being
// painted under the new one.
void Compact::rebuild()
{
    delete m_leading;
    delete m_trailing;
    m_text.clear();
    m_tick.cancel();
    const Activity& a = m_activity;
    switch (a.kind) {
    case ActivityKind::timer:
        if (const TimerInfo* info = timerInfo(a)) {
            m_leading = makeTimerRing(a, *info, m_env, this);
            m_leadingSize = {14, 14};
            m_textColor = info->pausedRemaining ? timerOrange() : timerAmber();
            const QDateTime now = m_env.clock ? m_env.clock() : QDateTime::currentDateTimeUtc();
            // Uses the tick's date rather than now, so that a rebuild within a second shows the
            // same text as the tick that began it.
            refreshTimerText(timerTick(*info, completed(a), now).shownFor);
            m_trailingSize = {40, 14};
        }
        break;
    case ActivityKind::music: {
        m_leading = makeArt(a, m_env, 16, 4, this);
        m_leadingSize = {16, 16};
        const NowPlayingInfo* info = nowPlaying(a);
        const std::optional<QByteArray> artwork = info ? info->artwork : std::nullopt;
        const Parts& parts = viewsOfEnvironment(m_env).compactParts();
        // Without artwork or with unreadable data averageColor gives no tint, and StillSpectrum
        // then falls back to white.
        m_trailing = parts.spectrum(info && info->isPlaying, false, parts.averageColor(artwork), this);
        // Scaled to 0.8 in a 13 × 10 frame.
        m_trailingSize = {13 * 0.8, 10 * 0.8};
        break;
    }
    case ActivityKind::download:
        m_leading = new ProgressRingView(downloadProgress(a), 14, 2, downloadBlue(), this);
        m_leadingSize = {14, 14};
        m_text = downloadPercentText(a);
        m_textColor = downloadBlue();
        m_trailingSize = {40, 14};
        break;
    case ActivityKind::recording: {
        const auto& dot = viewsOfEnvironment(m_env).compactParts().recordingDot;
        m_leading = dot ? dot(this) : new PulseDot(m_env.engine, this);
        m_leadingSize = {16 * 0.875, 16 * 0.875};
        // ClockText counts and repaints on its own from createdAt, so m_text and m_tick stay
        // unused for a recording.
        auto* clock = new ClockText(this, *m_env.scheduler, m_env.clock);
        ClockText::Config config;
        config.since = a.createdAt;
        config.size = 11;
        config.weight = QFont::DemiBold;
        config.color = Qt::white;
        config.alignment = Qt::AlignRight;
        config.accessibilityLabel = QStringLiteral("Recording time");
        clock->update(config);
        m_trailing = clock;
        m_trailingSize = {38, 14};
        break;
    }
    default:
        break;
    }
    // A child made after its parent is on screen stays hidden until it is shown explicitly.
    if (m_leading)
        m_leading->show();
    if (m_trailing)
        m_trailing->show();
    // Needs the sizes set in the switch above, so it has to follow it.
    place();
    scheduleTick();
    // Names the base class because update() in this class takes an activity; this one asks for a
    // repaint.
    QWidget::update();
}

void Compact::place()
{
    const QSizeF s(width, m_height);
    // Holds the strip at its own size when a parent sets another. The resize comes back through
    // resizeEvent, where the sizes match, so the recursion ends there.
    if (size() != sizeHint())
        resize(sizeHint());
    if (m_leading)
        m_leading->setGeometry(leadingCell(s, m_leadingSize).toAlignedRect());
    if (m_trailing)
        m_trailing->setGeometry(trailingCell(s, m_trailingSize).toAlignedRect());
}

void Compact::resizeEvent(QResizeEvent*) { place(); }

// The text is set for the date passed in, and a repaint is asked for only when it differs from the
// one shown.
void Compact::refreshTimerText(const QDateTime& shownFor)
{
    const TimerInfo* info = timerInfo(m_activity);
    if (!info)
        return;
    const QString text = timerText(*info, completed(m_activity), shownFor);
    if (text != m_text) {
        m_text = text;
        QWidget::update();
    }
}

// Arms a single tick, whose callback arms the next; the chain ends when timerTick gives no next
// date. A hidden strip arms none, so the call made from the constructor does nothing and showEvent
// starts the clock.
void Compact::scheduleTick()
{
    const TimerInfo* info = timerInfo(m_activity);
    if (m_activity.kind != ActivityKind::timer || !info || !m_env.scheduler || !isVisible())
        return;
    const QDateTime now = m_env.clock ? m_env.clock() : QDateTime::currentDateTimeUtc();
    const TimerTick tick = timerTick(*info, completed(m_activity), now);
    if (!tick.next)
        return;
    const double delay = std::max(0.0, double(now.msecsTo(*tick.next)) / 1000.0);
    const QDateTime due = *tick.next;
    // The callback shows the text for the due date, not for the moment it runs, so a late tick
    // still shows its own second. With 9.5 s left the delay is 0.52 s and the text becomes "0:09".
    m_tick = m_env.scheduler->schedule(delay, [this, due] {
        refreshTimerText(due);
        scheduleTick();
    });
}

// The text may be old, as no ticks ran while hidden, so it is brought up to date before the chain
// starts again.
void Compact::showEvent(QShowEvent*)
{
    m_tick.cancel();
    if (const TimerInfo* info = timerInfo(m_activity)) {
        const QDateTime now = m_env.clock ? m_env.clock() : QDateTime::currentDateTimeUtc();
        refreshTimerText(timerTick(*info, completed(m_activity), now).shownFor);
    }
    scheduleTick();
}

void Compact::hideEvent(QHideEvent*)
{
    // Nobody sees the clock: no ticks until it shows again.
    m_tick.cancel();
}

void Compact::paintEvent(QPaintEvent*)
{
    if (m_text.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font = valueFont();
    const QRectF cell = trailingCell(QSizeF(width, m_height), m_trailingSize);
    // One line; shrinks down to 80 % before it would be cut.
    const double natural = QFontMetricsF(font).horizontalAdvance(m_text);
    // Text 44 wide in a cell of 40 is drawn at 10 pt; at 60 wide the factor 0.67 is held at 0.8,
    // giving 8.8 pt.
    if (natural > cell.width() && natural > 0)
        font.setPointSizeF(font.pointSizeF() * std::max(0.8, cell.width() / natural));
    p.setFont(font);
    p.setPen(m_textColor);
    // The rectangle grows to the left, above and below but keeps its right edge, so text still too
    // wide at 80 % runs towards the middle and stays aligned.
    p.drawText(cell.adjusted(-20, -4, 0, 4), Qt::AlignRight | Qt::AlignVCenter, m_text);
}

// --- RingingBell ------------------------------------------------------------------------------

RingingBell::RingingBell(AnimationEngine* engine, QWidget* parent) : QWidget(parent), m_phase(engine, 0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_phase.onChange = [this](double) { QWidget::update(); };
}

// One unit of phase is one full swing to both sides, and the last factor shrinks it: the peaks at
// 0.25, 1.25 and 2.25 are about 12.8, 8.2 and 3.5 degrees. At both ends of the run the bell hangs
// straight.
double RingingBell::angle() const
{
    // Three swings that die away.
    const double t = m_phase.value();
    if (t <= 0 || t >= 3)
        return 0;
    return 14.0 * std::sin(2 * std::numbers::pi * t) * (1 - t / 3.0);
}

void RingingBell::showEvent(QShowEvent*)
{
    // The start is queued to run from the event loop after the show event, and the bell may be
    // gone by then.
    QPointer<RingingBell> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            ++self->m_ring;
            // The previous run ended at 3, so without this reset a second showing would animate
            // from 3 to 3 and not swing.
            self->m_phase.setImmediately(0);
            self->m_phase.animateTo(3, Animation::easeInOut(1.2));
        },
        Qt::QueuedConnection);
}

void RingingBell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const QSizeF s = Symbols::sizeForPointSize(QStringLiteral("bell.fill"), 11);
    const QRectF box(bounds.center() - QPointF(s.width() / 2, s.height() / 2), s);
    // Moves the origin to the top centre of the glyph, so the bell swings from where it hangs and
    // not about its middle.
    p.translate(bounds.center().x(), box.top());
    p.rotate(angle());
    p.translate(-bounds.center().x(), -box.top());
    Symbols::paint(p, QStringLiteral("bell.fill"), box, Qt::white, Symbols::Weight::semibold);
}

// --- Minimal ----------------------------------------------------------------------------------

Minimal::Minimal(const Activity& activity, Environment env, QWidget* parent)
    : ActivityView(parent), m_activity(activity), m_env(std::move(env))
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(15, 15);
    rebuild();
}

void Minimal::update(const ActivityViewInput& input)
{
    // Has to be worked out before m_activity is overwritten. The same kind and state allow the
    // present content to be updated in place; content that takes no update, such as
    // ProgressRingView, is built again.
    const bool sameShape = input.activity.kind == m_activity.kind && input.activity.state == m_activity.state;
    m_activity = input.activity;
    if (sameShape) {
        if (auto* ring = qobject_cast<LiveRing*>(m_content.data())) {
            if (const TimerInfo* info = timerInfo(m_activity)) {
                ring->update(LiveRing::Config{*info, completed(m_activity), 14, 2, timerAmber()});
                return;
            }
        }
        if (auto* view = dynamic_cast<ActivityView*>(m_content.data())) {
            view->update(ActivityViewInput{m_activity, {}, 0, 1, false});
            return;
        }
    }
    rebuild();
}

void Minimal::rebuild()
{
    delete m_content;
    // Only a wing glyph is scaled down, so the factor of an earlier one must not carry over.
    m_contentScale = 1;
    const Activity& a = m_activity;
    switch (a.kind) {
    case ActivityKind::timer:
        if (const TimerInfo* info = timerInfo(a)) {
            m_content = makeTimerRing(a, *info, m_env, this);
        }
        break;
    case ActivityKind::music: m_content = makeArt(a, m_env, 15, 7.5, this); break;
    case ActivityKind::download:
        m_content = new ProgressRingView(downloadProgress(a), 14, 2, downloadBlue(), this);
        break;
    default:
        if (a.kind == ActivityKind::notification && a.state.is(Case::missed)) {
            m_content = new RingingBell(m_env.engine, this);
        } else if (auto glyph =
                       ActivityUI::wingGlyph(viewsOfEnvironment(m_env), ActivityViewInput{a, {}, 0, 1, false})) {
            // The parent takes ownership before release() gives it up, so the glyph has an owner
            // throughout.
            glyph->setParent(this);
            m_content = glyph.release();
            m_contentScale = 0.75;
        }
        break;
    }
    if (m_content)
        m_content->show();
    place();
}

void Minimal::place()
{
    if (!m_content)
        return;
    // The glyph takes 75 % of the frame, about its centre.
    const double edge = Minimal::side * m_contentScale;
    // A scaled glyph has an edge of 11.25 and starts at 1.875 in a 15 pt frame; toAlignedRect
    // widens that to whole pixels, 13 × 13 at (1, 1).
    const QRectF r((width() - edge) / 2, (height() - edge) / 2, edge, edge);
    m_content->setGeometry(r.toAlignedRect());
}

void Minimal::resizeEvent(QResizeEvent*) { place(); }

} // namespace vesk::IslandCompact
