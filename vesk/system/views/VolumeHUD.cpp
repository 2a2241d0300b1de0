/*
 * Shows the volume in two wings beside the notch: glyph and title on the left, bar and number on
 * the right. Wings::update() compares the old and new HUD state, decides per side whether to
 * animate, and sets targets on animated values whose callbacks repaint or feed the child widgets.
 * volumePercent() is the shared measure: title, number and the choice to animate the right side
 * rest on the rounded percentage, while the bar follows the unrounded level.
 */
#include "vesk/system/views/VolumeHUD.h"

#include "vesk/island/drawing/TextFit.h"
#include "vesk/music/VolumeGlyph.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk::VolumeHUD {

namespace {

QFont valueFont()
{
    QFont f;
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.052);
    return f;
}

// Moves `value` to `target`: with `animation` when `animate`, else at once, unless it is already on
// its way there.
void follow(AnimatedValue& value, double target, bool animate, const Animation& animation)
{
    // An update that repeats the current target leaves a running animation alone instead of
    // cutting it short. A different target, or a value at rest, is set at once.
    if (animate)
        value.animateTo(target, animation);
    else if (value.target() != target || !value.isMoving())
        value.setImmediately(target);
}

QColor white(double alpha)
{
    QColor c(Qt::white);
    c.setAlphaF(std::clamp(alpha, 0.0, 1.0));
    return c;
}

double shownLevel(const HUDPresentation& hud)
{
    // NaN has to be caught here because std::clamp would let it through.
    if (hud.muted || !std::isfinite(hud.level))
        return 0;
    return std::clamp(double(hud.level), 0.0, 1.0);
}

} // namespace

int volumePercent(float level, bool muted)
{
    // Written as a negated comparison so that NaN gives 0 as well. Levels above 1 give 100; 0.456
    // gives 46 and 0.004 rounds down to 0.
    if (muted || !(level > 0))
        return 0;
    return int(std::lround(std::min(double(level), 1.0) * 100));
}

QString accessibilityLabel(const HUDPresentation& hud)
{
    if (hud.muted)
        return QStringLiteral("Volume muted");
    return QStringLiteral("Volume %1 percent").arg(volumePercent(hud.level, false));
}

Level::Level(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void Level::setFraction(double fraction)
{
    // Replacing NaN also keeps the comparison below useful, since NaN never equals itself and
    // would repaint each time.
    fraction = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    QWidget::update();
}

void Level::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF r(rect());
    const double radius = r.height() / 2;
    p.setBrush(QColor(255, 255, 255, 41));
    p.drawRoundedRect(r, radius, radius);
    if (m_fraction > 0) {
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(r.topLeft(), QSizeF(r.width() * m_fraction, r.height())), radius, radius);
    }
}

Wings::Wings(const SurfaceViewInput& input, AnimationEngine* engine, QWidget* parent)
    : IslandSurfaceView(parent)
    , m_glyph(new VolumeGlyph(engine, this))
    , m_level(new Level(this))
    , m_fraction(engine, 0)
    , m_percent(engine)
    , m_percentBright(engine, 1)
    , m_audible(engine, 1)
    , m_titleFade(engine, 1)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_glyph->setPointSize(17);
    m_fraction.onChange = [this](double v) { m_level->setFraction(v); };
    m_percent.onChange = [this] { QWidget::update(); };
    m_percentBright.onChange = [this](double) { QWidget::update(); };
    m_titleFade.onChange = [this](double) { QWidget::update(); };
    m_audible.onChange = [this](double) {
        repaintGlyph();
        QWidget::update();
    };
    // The first state is set without animation, so the wings open showing the current volume and
    // do not count up to it. Without a HUD presentation m_hud keeps its defaults.
    if (const HUDPresentation* hud = input.surface.hudPresentation())
        m_hud = *hud;
    m_notch = input.notch;
    const int percent = volumePercent(m_hud.level, m_hud.muted);
    m_fraction.setImmediately(shownLevel(m_hud));
    m_percent.setImmediately(percent);
    m_percentBright.setImmediately(m_hud.muted ? 0 : 1);
    m_audible.setImmediately(percent > 0 ? 1 : 0);
    apply();
}

Wings::~Wings() = default;

void Wings::update(const SurfaceViewInput& input)
{
    // The old state must be read before m_hud is overwritten, since title() and the percentage are
    // computed from it. An input without a HUD presentation leaves the last one showing.
    const bool wasMuted = m_hud.muted;
    const int wasPercent = volumePercent(m_hud.level, m_hud.muted);
    const QString wasTitle = title();
    if (const HUDPresentation* hud = input.surface.hudPresentation())
        m_hud = *hud;
    m_notch = input.notch;
    const int percent = volumePercent(m_hud.level, m_hud.muted);
    const Animation spring = VeskMotion::choose(VeskMotion::standard);

    // The left side animates just when the mute flag flips. Turning the level down from 6% to 0
    // also changes the title to "Muted", but at once and without a fade.
    const bool leftMoves = wasMuted != m_hud.muted;
    if (title() != wasTitle) {
        m_previousTitle = wasTitle;
        m_titleFade.setImmediately(leftMoves ? 0 : 1);
        follow(m_titleFade, 1, leftMoves, spring);
    }
    follow(m_audible, percent > 0 ? 1 : 0, leftMoves, spring);

    // The right side animates when the rounded number changes. From 0.500 to 0.504 both read 50,
    // so the bar steps directly; muting at 40% runs bar and number down to 0.
    const bool rightMoves = wasPercent != percent;
    if (rightMoves)
        m_percent.setValue(percent, spring);
    follow(m_percentBright, m_hud.muted ? 0 : 1, rightMoves, spring);
    follow(m_fraction, shownLevel(m_hud), rightMoves, spring);
    apply();
}

QString Wings::title() const
{
    // Goes by the rounded percentage, so an unmuted level of 0.004 reads "Muted" too.
    return volumePercent(m_hud.level, m_hud.muted) > 0 ? QStringLiteral("Volume") : QStringLiteral("Muted");
}

QString Wings::percentText() const { return QString::number(volumePercent(m_hud.level, m_hud.muted)); }

QRectF Wings::leftWing(const QSizeF& size, const QSizeF& notch)
{
    const double band = notch.height() > 0 ? std::min(notch.height(), size.height()) : size.height();
    return QRectF(0, 0, wingWidth, band);
}

QRectF Wings::rightWing(const QSizeF& size, const QSizeF& notch)
{
    const double band = notch.height() > 0 ? std::min(notch.height(), size.height()) : size.height();
    // The wing sits against the right edge, but its x never falls below the notch's width, even
    // when the widget is narrower than notch and wing together.
    return QRectF(std::max(wingWidth + std::max(0.0, notch.width()), size.width()) - wingWidth, 0, wingWidth, band);
}

void Wings::repaintGlyph() { m_glyph->setColor(white(0.6 + 0.4 * m_audible.value())); }

void Wings::apply()
{
    m_glyph->setLevel(shownLevel(m_hud), m_hud.muted);
    repaintGlyph();
    setAccessibleName(accessibilityLabel(m_hud));
    place();
    QWidget::update();
}

void Wings::place()
{
    const QRectF left = leftWing(QSizeF(size()), m_notch);
    const QRectF right = rightWing(QSizeF(size()), m_notch);
    // Glyph and bar are centred on the band's middle. In a band 32 high the bar would span 13.5 to
    // 18.5; aligning outward to whole pixels makes it 13 to 19.
    m_glyph->setGeometry(QRectF(left.x() + 11, left.center().y() - 11, 32, 22).toRect());
    m_level->setGeometry(QRectF(right.x() + 11, right.center().y() - 2.5, 86, 5).toAlignedRect());
}

void Wings::resizeEvent(QResizeEvent*) { place(); }

void Wings::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = valueFont();
    p.setFont(font);
    const QRectF left = leftWing(QSizeF(size()), m_notch);
    const QRectF right = rightWing(QSizeF(size()), m_notch);

    const QColor titleColor = white(0.62 + 0.38 * m_audible.value());
    const double titleX = left.x() + 11 + 32 + 8;
    const QRectF titleBox(titleX, left.y(), left.right() - titleX, left.height());
    // Drives a cross-fade: the previous title is drawn at 1 - fade and the current one at fade.
    // The clamp keeps both opacities within 0 to 1 if the animation overshoots.
    const double fade = std::clamp(m_titleFade.value(), 0.0, 1.0);
    p.setPen(titleColor);
    if (fade < 1) {
        p.setOpacity(1 - fade);
        p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_previousTitle);
    }
    p.setOpacity(fade);
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title());
    p.setOpacity(1);

    // The number keeps clear of the wing's rounded end: a wide face's "100" is set smaller.
    constexpr double endMargin = 5;
    // Starts 8 after the bar, repeating the 11 and 86 from place(); the two must agree. The font
    // is fitted to "100" whatever the number, so the digits keep one size as the volume changes.
    const double percentX = right.x() + 11 + 86 + 8;
    const double percentWidth = std::max(0.0, right.right() - endMargin - percentX);
    m_percent.paint(p, QRectF(percentX, right.y(), percentWidth, right.height()),
                    TextFit::scaledToFit(font, NumericText::tabularWidth(font, QStringLiteral("100")), percentWidth),
                    white(0.62 + 0.38 * m_percentBright.value()));
}

} // namespace vesk::VolumeHUD
