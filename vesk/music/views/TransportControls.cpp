#include "vesk/music/views/TransportControls.h"

#include "vesk/island/drawing/Symbols.h"
#include "vesk/music/SkipFeedback.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vesk {

namespace {

// The play/pause change: a spring of response 0.28 s, damping fraction 0.72.
constexpr Animation glyphSwap = Animation::springWith(SpringParameters::response(0.28, 0.72));

} // namespace

TransportButton::TransportButton(Glyph glyph, double diameter, double glyphSize, AnimationEngine* engine, QWidget* parent)
    : QAbstractButton(parent),
      m_glyph(glyph),
      m_diameter(diameter),
      m_glyphSize(glyphSize),
      m_press(engine),
      m_pause(engine, 0),
      m_slide(engine, 1)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(int(std::ceil(diameter)), int(std::ceil(diameter)));
    setAccessibleName(glyph == Glyph::previous ? QStringLiteral("Previous")
                      : glyph == Glyph::next   ? QStringLiteral("Next")
                                               : QStringLiteral("Play"));
    m_press.onChange = [this] { QWidget::update(); };
    m_pause.onChange = [this](double) { QWidget::update(); };
    m_slide.onChange = [this](double) { QWidget::update(); };
    connect(this, &QAbstractButton::pressed, this, [this] { m_press.setPressed(true); });
    connect(this, &QAbstractButton::released, this, [this] { m_press.setPressed(false); });
}

QSize TransportButton::sizeHint() const
{
    return size();
}

void TransportButton::setPlaying(bool playing)
{
    if (m_glyph != Glyph::playPause)
        return;
    setAccessibleName(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    const double target = playing ? 1 : 0;
    if (!m_playingKnown) // the first state shows at once
        m_pause.setImmediately(target);
    else if (m_pause.target() != target)
        m_pause.animateTo(target, VeskMotion::choose(glyphSwap));
    m_playingKnown = true;
}

void TransportButton::tap()
{
    ++m_taps;
    m_slide.setImmediately(0);
    m_slide.animateTo(1, VeskMotion::choose(VeskMotion::hover));
}

bool TransportButton::hitButton(const QPoint& pos) const
{
    const QPointF c = QRectF(rect()).center();
    return std::hypot(pos.x() - c.x(), pos.y() - c.y()) <= m_diameter / 2;
}

void TransportButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const QPointF c = bounds.center();
    if (m_press.circleOpacity() > 0) {
        const double r = m_diameter / 2 * m_press.circleScale();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, int(std::lround(255 * m_press.circleOpacity()))));
        p.drawEllipse(c, r, r);
    }
    p.translate(c);
    p.scale(m_press.labelScale(), m_press.labelScale());
    const double s = m_glyphSize;
    auto glyph = [&](const QString& name, QPointF offset, double scale, double opacity) {
        if (opacity <= 0)
            return;
        p.save();
        p.setOpacity(std::min(1.0, opacity));
        p.translate(offset);
        p.scale(scale, scale);
        Symbols::paint(p, name, QRectF(-s / 2, -s / 2, s, s), Qt::white, Symbols::Weight::medium);
        p.restore();
    };
    if (m_glyph == Glyph::playPause) {
        // Each glyph fades and scales from 0.6; the triangle sits a little right to look centred.
        const double pause = std::clamp(m_pause.value(), 0.0, 1.0);
        glyph(QStringLiteral("play.fill"), QPointF(0.06 * s, 0), 0.6 + 0.4 * (1 - pause), 1 - pause);
        glyph(QStringLiteral("pause.fill"), QPointF(), 0.6 + 0.4 * pause, pause);
        return;
    }
    // A tap slides the old arrow out the way it points and a new one in from the other side.
    const double direction = m_glyph == Glyph::next ? 1 : -1;
    const QString name = m_glyph == Glyph::next ? QStringLiteral("forward.fill") : QStringLiteral("backward.fill");
    const double t = std::clamp(m_slide.value(), 0.0, 1.0);
    const double travel = 0.7 * s;
    if (VeskMotion::display().reduceMotion()) {
        glyph(name, QPointF(), 1, 1);
        return;
    }
    glyph(name, QPointF(-direction * travel * (1 - t), 0), 1, t);
    if (t < 1)
        glyph(name, QPointF(direction * travel * t, 0), 1, 1 - t);
}

TransportControls::TransportControls(Sizes sizes, AnimationEngine* engine, SkipFeedback* skip,
                                     std::function<void(const QString&)> perform, QWidget* parent)
    : QWidget(parent),
      m_sizes(sizes),
      m_previous(new TransportButton(TransportButton::Glyph::previous, sizes.skipSize, sizes.skipGlyph, engine, this)),
      m_playPause(new TransportButton(TransportButton::Glyph::playPause, sizes.playSize, sizes.playGlyph, engine, this)),
      m_next(new TransportButton(TransportButton::Glyph::next, sizes.skipSize, sizes.skipGlyph, engine, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto skipper = [skip, perform](TransportButton* button, bool forward) {
        return [button, skip, perform, forward] {
            button->tap();
            if (skip)
                skip->fire(forward);
            if (perform)
                perform(forward ? QStringLiteral("next") : QStringLiteral("previous"));
        };
    };
    connect(m_previous, &QAbstractButton::clicked, this, skipper(m_previous, false));
    connect(m_next, &QAbstractButton::clicked, this, skipper(m_next, true));
    connect(m_playPause, &QAbstractButton::clicked, this, [perform] {
        if (perform)
            perform(QStringLiteral("playPause"));
    });
    const QSize hint = sizeHint();
    setFixedSize(hint);
    const double middle = hint.height() / 2.0;
    double x = 0;
    for (TransportButton* b : {m_previous, m_playPause, m_next}) {
        b->move(int(std::lround(x)), int(std::lround(middle - b->height() / 2.0)));
        x += b->width() + sizes.spacing;
    }
}

QSize TransportControls::sizeHint() const
{
    const double w = 2 * std::ceil(m_sizes.skipSize) + std::ceil(m_sizes.playSize) + 2 * m_sizes.spacing;
    const double h = std::ceil(std::max(m_sizes.skipSize, m_sizes.playSize));
    return {int(std::ceil(w)), int(h)};
}

void TransportControls::setPlaying(bool playing)
{
    m_playPause->setPlaying(playing);
}

} // namespace vesk
