/*
 * Paints the floating music card and turns pointer input on it into callbacks for play or pause,
 * seeking, dragging and docking. Track changes arrive in showTrack, which feeds the child widgets
 * and starts or stops the ticking of the progress line. Three animated values shape the picture:
 * m_scale sizes the card, m_hover drives the painted hover details, and m_control trades the
 * spectrum for the play button. A left press is settled as back button, seek or possible drag, and
 * the later move and release follow that choice. place moves the children and paintEvent draws the
 * rest, so both must scale about the same point.
 */
#include "vesk/music/views/FloatingPlayerView.h"

#include "vesk/island/drawing/NotchShape.h"
#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/drawing/VeskGlass.h"
#include "vesk/island/motion/VeskMotion.h"
#include "vesk/island/views/LayerGraphicsEffect.h"
#include "vesk/island/views/PointerGlow.h"
#include "vesk/music/MusicTrace.h"
#include "vesk/music/views/SourceBadge.h"
#include "vesk/music/views/SpectrumOrSkip.h"
#include "vesk/music/views/TransportControls.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

QFont cardFont(double points, QFont::Weight weight)
{
    QFont f;
    f.setPointSizeF(points);
    f.setWeight(weight);
    return f;
}

QColor cardAlpha(QColor c, double opacity)
{
    // Replaces the colour's own alpha and does not multiply it, so a translucent colour passed in
    // loses its former opacity.
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

QPainterPath cardCapsule(const QRectF& r)
{
    QPainterPath path;
    const double radius = std::min(r.width(), r.height()) / 2;
    path.addRoundedRect(r, radius, radius);
    return path;
}

constexpr QRectF floatingCard = FloatingPlayerView::cardRect;
constexpr double cardArtSize = 44;

} // namespace

FloatingPlayerView::FloatingPlayerView(const Published<std::optional<NowPlayingInfo>>& music, MusicUI::Environment env,
                                       Callbacks callbacks, QWidget* parent)
    : QWidget(parent),
      m_env(std::move(env)),
      m_callbacks(std::move(callbacks)),
      m_scale(m_env.engine, 1),
      m_hover(m_env.engine, 0),
      m_glow(new PointerGlow(Qt::white, cardCapsule, m_env.engine, this)),
      m_art(new MusicUI::Art(m_env.art, cardArtSize, 12, this)),
      m_spectrum(new SpectrumOrSkip({m_env.engine, m_env.skip.get(), m_env.visibility}, this)),
      m_playPause(new TransportButton(TransportButton::Glyph::playPause, 38, 19, m_env.engine, this)),
      m_control(m_env.engine, 0),
      m_buttonLayer(new LayerGraphicsEffect(m_playPause)),
      m_spectrumLayer(new LayerGraphicsEffect(m_spectrum))
{
    // Each widget takes ownership of its effect here; the stored pointers are only for changing
    // the layers later.
    m_playPause->setGraphicsEffect(m_buttonLayer);
    m_spectrum->setGraphicsEffect(m_spectrumLayer);
    m_control.onChange = [this](double) { drawControl(); };
    setAttribute(Qt::WA_TranslucentBackground);
    resize(408, 144);
    setMouseTracking(true); // the glow follows the pointer over the card
    // Without an icon source there is no badge at all, which is why m_badge is tested before each
    // use.
    if (m_env.appIcon)
        m_badge = new SourceBadge(15, m_env.appIcon, m_env.sourceName, this);
    m_playPause->setAccessibleName(QStringLiteral("Play"));
    connect(m_playPause, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.perform)
            m_callbacks.perform(QStringLiteral("playPause"));
    });
    m_scale.onChange = [this](double scale) {
        place();
        update();
        // Grown in: the controls now sit where they show.
        if (scale == 1 && m_scale.target() == 1)
            Trace::floatingPlayerFullSize();
    };
    m_hover.onChange = [this](double) { update(); };
    m_musicWatch = music.subscribe([this](const std::optional<NowPlayingInfo>& track) { showTrack(track); });
    // The queued call has this view as its context, so Qt drops it if the view is destroyed before
    // it runs.
    if (m_env.skip)
        m_skipWatch = m_env.skip->event().subscribe([this](const auto&) {
            // The control reads the event after it is stored.
            QMetaObject::invokeMethod(this, [this] { updateControl(); }, Qt::QueuedConnection);
        });
    // Needs the children to exist, and gives button and spectrum their first scale, opacity and
    // visibility before any animation has run.
    updateControl();
    // A widget that has not been shown gets its resize event only later, so the children are
    // placed here once by hand.
    place();
}

FloatingPlayerView::~FloatingPlayerView() = default;

void FloatingPlayerView::showTrack(const std::optional<NowPlayingInfo>& track)
{
    m_track = track;
    const std::optional<QByteArray> artwork = track ? track->artwork : std::nullopt;
    // Without a track or a way to average the artwork there is no tint: the glow turns white and
    // paintEvent leaves out the colour wash.
    m_tint = track && m_env.averageColor ? m_env.averageColor(artwork) : std::nullopt;
    m_glow->setColor(m_tint.value_or(QColor(Qt::white)));
    m_art->setData(artwork);
    if (m_badge)
        m_badge->setSourceID(track ? track->sourceID : std::nullopt);
    const bool playing = track && track->isPlaying;
    m_spectrum->set(playing, true, m_tint);
    m_playPause->setPlaying(playing);
    m_playPause->setAccessibleName(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    // The line moves twice a second while playing; paused, nothing ticks.
    m_tick = {};
    if (playing)
        scheduleTick();
    update();
}

void FloatingPlayerView::scheduleTick()
{
    if (!m_env.scheduler)
        return;
    // Each run plans the next, so the chain lasts until showTrack clears m_tick. Only the strip of
    // the progress line is repainted, as the passing of time changes nothing else on the card.
    m_tick = m_env.scheduler->schedule(0.5, [this] {
        update(seekRect().toAlignedRect());
        scheduleTick();
    });
}

void FloatingPlayerView::setScale(double scale, const std::optional<Animation>& animation)
{
    if (animation)
        m_scale.animateTo(scale, *animation);
    else
        m_scale.setImmediately(scale);
}

void FloatingPlayerView::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    // The flag changes at once while m_hover takes its time: hit tests and the input region go by
    // the flag, the painted details by the animated value.
    m_hovering = hovering;
    m_hover.animateTo(hovering ? 1 : 0, VeskMotion::choose(VeskMotion::hover));
    updateControl();
    update();
}

void FloatingPlayerView::updateControl()
{
    // Skip feedback shows in the spectrum's place, so while there is an event the button stays
    // away even with the pointer on the card.
    const bool skipShowing = m_env.skip && m_env.skip->event().value().has_value();
    const double target = m_hovering && !skipShowing ? 1 : 0;
    // Compares with the target and not the current value, so a call halfway through does not start
    // the same animation again.
    if (m_control.target() != target) {
        const bool reduced = VeskMotion::display().reduceMotion();
        m_control.animateTo(target, VeskMotion::choose(VeskMotion::hover, reduced));
    }
    // Needed even before the value has moved, because visibility and clicks depend on the target,
    // which may just have changed.
    drawControl();
}

const LayerEffect& FloatingPlayerView::buttonLayer() const
{
    return m_buttonLayer->layer();
}

const LayerEffect& FloatingPlayerView::spectrumLayer() const
{
    return m_spectrumLayer->layer();
}

void FloatingPlayerView::drawControl()
{
    // The button comes in from 0.4 of its size while the spectrum (drawn at 1.25) swells to 1.6
    // times that and fades; with less motion they only cross-fade.
    const double t = std::clamp(m_control.value(), 0.0, 1.0);
    const bool reduced = VeskMotion::display().reduceMotion();
    LayerEffect button;
    // Halfway, with t at 0.5, the button stands at 0.7 of its size and the spectrum at 1.25 * 1.3
    // = 1.625, both at half opacity.
    button.scaleX = button.scaleY = reduced ? 1 : 0.4 + 0.6 * t;
    button.opacity = t;
    LayerEffect spectrum;
    spectrum.scaleX = spectrum.scaleY = 1.25 * (reduced ? 1 : 1 + 0.6 * t);
    spectrum.opacity = 1 - t;
    m_buttonLayer->setLayer(button);
    m_spectrumLayer->setLayer(spectrum);
    // Only the button on its way in takes clicks; a hidden spectrum stops its loop.
    const bool buttonIn = m_control.target() > 0;
    // The target counts as well as t: a button just called in is shown while t is still 0. During
    // the change both widgets are visible, so they can cross-fade.
    m_playPause->setVisible(t > 0 || buttonIn);
    // Goes by the target, so a button on its way out lets clicks through to the card although it
    // can still be seen.
    m_playPause->setAttribute(Qt::WA_TransparentForMouseEvents, !buttonIn);
    m_spectrum->setVisible(t < 1 || !buttonIn);
}

void FloatingPlayerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The scaling anchor is half the width, so a new width moves every child.
    place();
}

QRectF FloatingPlayerView::scaledCard() const
{
    const double s = m_scale.value();
    const QPointF anchor(width() / 2.0, 0);
    // Scales about the middle of the widget's upper edge: at 0.86 a point 100 to the right of it
    // ends up 86 to the right.
    return {anchor + (floatingCard.topLeft() - anchor) * s, floatingCard.size() * s};
}

void FloatingPlayerView::place()
{
    // Children follow the card's scale about its top centre (their own size stays).
    const double s = m_scale.value();
    const QPointF anchor(width() / 2.0, 0);
    auto at = [&](QPointF p) { return anchor + (p - anchor) * s; };
    m_glow->setGeometry(scaledCard().toAlignedRect());
    const QPointF artTopLeft(floatingCard.left() + 10, floatingCard.top() + (floatingCard.height() - cardArtSize) / 2);
    m_art->move(at(artTopLeft).toPoint());
    // The offset is 44 - 15 + 4 = 33 both ways, so a badge of 15 starting there reaches 4 beyond
    // the artwork's lower right corner.
    if (m_badge)
        m_badge->placeAt(at(artTopLeft + QPointF(cardArtSize - 15 + 4, cardArtSize - 15 + 4)));
    // The centre of the control: 10 of margin and 19, half the button's 38, in from the card's
    // right edge.
    const QPointF control(floatingCard.right() - 10 - 19, floatingCard.center().y());
    const QPointF c = at(control);
    // Button and spectrum are centred on the same point, so one turns into the other in place.
    m_playPause->move(int(std::lround(c.x() - m_playPause->width() / 2.0)), int(std::lround(c.y() - m_playPause->height() / 2.0)));
    m_spectrum->move(int(std::lround(c.x() - SpectrumView::footprintWidth / 2.0)), int(std::lround(c.y() - m_spectrum->height() / 2.0)));
}

QRectF FloatingPlayerView::seekRect() const
{
    // A strip 12 high for the pointer to hit, ending 1 above the card's lower edge; the line
    // painted in its middle is only 3 to 5 high. It is in unscaled card coordinates.
    return {floatingCard.left() + 14, floatingCard.bottom() - 1 - 12, floatingCard.width() - 28, 12};
}

QRectF FloatingPlayerView::backButtonRect() const
{
    // Sticks out of the card's corner by 6 to the left and 8 upward, so the card's rectangle alone
    // does not cover it.
    return {floatingCard.left() - 6, floatingCard.top() - 8, 22, 22};
}

QRegion FloatingPlayerView::inputRegion() const
{
    QRegion region(floatingCard.toAlignedRect());
    // Added only while the button can show; otherwise an unseen button would catch clicks beside
    // the card.
    if (m_hovering)
        region += backButtonRect().toAlignedRect();
    return region;
}

double FloatingPlayerView::playedFraction() const
{
    // The negated comparison also refuses a NaN duration, and no division below can be by zero.
    if (!m_track || !m_track->duration || !(*m_track->duration > 0))
        return 0;
    double position = m_track->elapsed;
    // The elapsed time was true at elapsedAt, so a playing track gets the time since then on top:
    // 30 s read 5 s ago in a track of 200 s gives 35 / 200 = 0.175. The max keeps a clock that
    // lies before elapsedAt from moving the line back.
    if (m_track->isPlaying && m_env.clock)
        position += std::max(0.0, double(m_track->elapsedAt.msecsTo(m_env.clock())) / 1000.0);
    position = std::min(position, *m_track->duration);
    return std::clamp(position / *m_track->duration, 0.0, 1.0);
}

double FloatingPlayerView::shownFraction() const
{
    // A point chosen by seeking wins over the track's own position until it is cleared.
    return m_seekFraction.value_or(playedFraction());
}

void FloatingPlayerView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void FloatingPlayerView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
    m_glow->pointerLeft();
}

void FloatingPlayerView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF p = event->position();
    // Remembered from the press, so that the moves after it neither seek nor drag, and the release
    // knows that it belongs to the button.
    m_pressedBack = m_hovering && backButtonRect().contains(p);
    if (m_pressedBack)
        return;
    // The seek line wins over the panel drag.
    if (seekRect().adjusted(0, -2, 0, 2).contains(p)) {
        m_seeking = true;
        // Cancels the clearing planned by an earlier seek, which would otherwise wipe the chosen
        // point in the middle of this one.
        m_seekClear = {};
        m_seekFraction = std::clamp((p.x() - seekRect().left()) / seekRect().width(), 0.0, 1.0);
        update();
        return;
    }
    // Kept in global coordinates because the window travels with the drag: a position inside it
    // would hardly change while the pointer moves.
    m_pressAt = event->globalPosition();
    m_dragging = false;
}

void FloatingPlayerView::mouseMoveEvent(QMouseEvent* event)
{
    if (scaledCard().contains(event->position()))
        m_glow->pointerMoved(event->position() - m_glow->geometry().topLeft());
    else
        m_glow->pointerLeft();
    // The glow above follows the pointer with or without a button held; seeking and dragging need
    // the left one down.
    if (!(event->buttons() & Qt::LeftButton) || m_pressedBack)
        return;
    if (m_seeking) {
        m_seekFraction = std::clamp((event->position().x() - seekRect().left()) / seekRect().width(), 0.0, 1.0);
        update();
        return;
    }
    const QPointF moved = event->globalPosition() - m_pressAt;
    if (!m_dragging) {
        // Small shakes during a click do not start a drag: (2, 2) is about 2.8 and stays still,
        // (2, 3) is about 3.6 and starts it.
        if (std::hypot(moved.x(), moved.y()) < 3)
            return;
        m_dragging = true;
        // Has to come before the first dragged call, since the receiver notes the window's
        // starting place here and adds the distances to it.
        if (m_callbacks.dragBegan)
            m_callbacks.dragBegan();
    }
    // Screen points with y up, as the panel's frame.
    if (m_callbacks.dragged)
        m_callbacks.dragged(QPointF(moved.x(), -moved.y()));
}

void FloatingPlayerView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_pressedBack) {
        m_pressedBack = false;
        // The release must be on the button too, so sliding off it before letting go cancels the
        // click.
        if (backButtonRect().contains(event->position()) && m_callbacks.dock)
            m_callbacks.dock();
        return;
    }
    if (m_seeking) {
        m_seeking = false;
        endSeek(event->position().x());
        return;
    }
    // A press that never became a drag ends here without any callback.
    if (m_dragging) {
        m_dragging = false;
        if (m_callbacks.released)
            m_callbacks.released();
    }
}

void FloatingPlayerView::endSeek(double x)
{
    double g = (x - seekRect().left()) / seekRect().width();
    // A point left of the strip, or one that is not finite, becomes 0, and one past its right end
    // becomes 1.
    g = std::isfinite(g) && g >= 0 ? std::min(g, 1.0) : 0.0;
    // A seek is sent only when the track's position is known and its duration is positive: a
    // quarter of the way into 200 s asks for 50 s.
    if (m_track && m_track->positionKnown && m_track->duration && *m_track->duration > 0 && m_callbacks.perform)
        m_callbacks.perform(MusicUI::seekAction(*m_track->duration * g));
    // Hold the chosen point until the source has caught up.
    if (m_env.scheduler)
        m_seekClear = m_env.scheduler->schedule(0.6, [this] {
            m_seekFraction.reset();
            update();
        });
    else
        m_seekFraction.reset();
    update();
}

void FloatingPlayerView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = m_scale.value();
    // The same scale about the same anchor as in place, so the painted parts stay aligned with the
    // children. Everything after this uses unscaled card coordinates.
    p.translate(width() / 2.0, 0);
    p.scale(s, s);
    p.translate(-width() / 2.0, 0);

    const double hover = std::clamp(m_hover.value(), 0.0, 1.0);
    const QPainterPath shape = cardCapsule(floatingCard);
    // Shadow: it settles closer while the pointer is on the floatingCard.
    {
        const double radius = 16 - 4 * hover;
        const double dy = 5 - 2 * hover;
        const double opacity = 0.32 - 0.02 * hover;
        // Four capsules from the largest to the smallest, each at a fifth of the opacity, add up
        // toward the card and imitate a blur. At rest the outermost reaches 8 beyond the card on
        // each side and is shifted 5 down.
        for (int i = 4; i >= 1; --i) {
            const double grow = radius * i / 4.0;
            p.fillPath(cardCapsule(floatingCard.adjusted(-grow / 2, -grow / 2 + dy, grow / 2, grow / 2 + dy)),
                       cardAlpha(Qt::black, opacity / 5));
        }
    }
    VeskGlass{CapsuleShape{}, m_tint}.paint(p, floatingCard, {VeskMotion::display().reduceTransparency(), this, nullptr});
    if (m_tint) {
        QLinearGradient wash(floatingCard.topLeft(), floatingCard.bottomLeft());
        // The upper stop is the tint itself at alpha 0, so only the strength of the wash changes
        // on the way down, not its hue.
        wash.setColorAt(0.35, cardAlpha(*m_tint, 0));
        wash.setColorAt(1.0, cardAlpha(*m_tint, 0.42));
        p.fillPath(shape, wash);
    }
    QLinearGradient rim(floatingCard.topLeft(), floatingCard.bottomLeft());
    rim.setColorAt(0, cardAlpha(Qt::white, 0.34));
    rim.setColorAt(1, cardAlpha(Qt::white, 0.10));
    p.setPen(QPen(QBrush(rim), 0.7));
    p.setBrush(Qt::NoBrush);
    // Moved in by half the pen's width of 0.7, so the stroke stays within the card's outline.
    p.drawPath(cardCapsule(floatingCard.adjusted(0.35, 0.35, -0.35, -0.35)));

    // Titles.
    const double left = floatingCard.left() + 10 + cardArtSize + 10;
    // Leaves the card's margin of 10, the 38 of the button and a gap of 10 free, so long titles
    // are cut off before the control.
    const double right = floatingCard.right() - 10 - 38 - 10;
    const double width = std::max(0.0, right - left);
    const QFont titleFont = cardFont(15, QFont::DemiBold);
    const QFont artistFont = cardFont(12, QFont::Normal);
    const double th = QFontMetricsF(titleFont).height();
    const double ah = QFontMetricsF(artistFont).height();
    // Centres both rows and the gap of 1 between them as one block. The artist's row counts even
    // when it is empty, so the title keeps its height without a track.
    const double top = floatingCard.center().y() - (th + 1 + ah) / 2;
    const QString title = m_track ? m_track->title : QStringLiteral("Nothing playing");
    const QString artist = m_track ? m_track->artist : QString();
    p.setFont(titleFont);
    p.setPen(Qt::white);
    p.drawText(QRectF(left, top, width, th), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(titleFont).elidedText(title, Qt::ElideRight, width));
    p.setFont(artistFont);
    p.setPen(cardAlpha(Qt::white, 0.62));
    p.drawText(QRectF(left, top + th + 1, width, ah), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(artistFont).elidedText(artist, Qt::ElideRight, width));

    // The progress line: 3 high, 5 under the pointer.
    const QRectF strip = seekRect();
    const double h = 3 + 2 * hover;
    const QRectF track(strip.left(), strip.center().y() - h / 2, strip.width(), h);
    p.setPen(Qt::NoPen);
    p.setBrush(cardAlpha(Qt::white, 0.16));
    p.drawRoundedRect(track, h / 2, h / 2);
    const double fraction = shownFraction();
    if (fraction > 0) {
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * fraction, h), h / 2, h / 2);
    }

    // The back button.
    if (hover > 0.01) {
        const QRectF b = backButtonRect();
        const double bs = 0.8 + 0.2 * hover;
        // Opacity and scale are meant for the button alone, so they are undone at its end.
        p.save();
        p.setOpacity(hover);
        // Grows the button from its own centre, from about 0.8 of its size to full as the hover
        // value nears 1.
        p.translate(b.center());
        p.scale(bs, bs);
        p.translate(-b.center());
        p.setBrush(cardAlpha(Qt::black, 0.5));
        p.drawEllipse(b);
        p.setBrush(cardAlpha(Qt::white, 0.12));
        p.drawEllipse(b);
        const QSizeF g = Symbols::sizeForPointSize(QStringLiteral("xmark"), 10);
        Symbols::paint(p, QStringLiteral("xmark"), QRectF(b.center() - QPointF(g.width() / 2, g.height() / 2), g),
                       Qt::white, Symbols::Weight::semibold);
        p.restore();
    }
}

} // namespace vesk
