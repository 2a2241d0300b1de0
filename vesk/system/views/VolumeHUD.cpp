#include "vesk/system/views/VolumeHUD.h"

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

double shownLevel(const HUDPresentation& hud)
{
    if (hud.muted || !std::isfinite(hud.level))
        return 0;
    return std::clamp(double(hud.level), 0.0, 1.0);
}

} // namespace

int volumePercent(float level, bool muted)
{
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
    : IslandSurfaceView(parent), m_glyph(new VolumeGlyph(engine, this)), m_level(new Level(this)), m_fraction(engine, 0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_glyph->setPointSize(17);
    m_fraction.onChange = [this](double v) { m_level->setFraction(v); };
    if (const HUDPresentation* hud = input.surface.hudPresentation())
        m_hud = *hud;
    m_notch = input.notch;
    m_fraction.setImmediately(shownLevel(m_hud));
    apply();
}

Wings::~Wings() = default;

void Wings::update(const SurfaceViewInput& input)
{
    if (const HUDPresentation* hud = input.surface.hudPresentation())
        m_hud = *hud;
    m_notch = input.notch;
    m_fraction.animateTo(shownLevel(m_hud), VeskMotion::choose(VeskMotion::standard));
    apply();
}

QString Wings::title() const
{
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
    return QRectF(std::max(wingWidth + std::max(0.0, notch.width()), size.width()) - wingWidth, 0, wingWidth, band);
}

void Wings::apply()
{
    const bool audible = volumePercent(m_hud.level, m_hud.muted) > 0;
    m_glyph->setLevel(shownLevel(m_hud), m_hud.muted);
    QColor glyphColor(Qt::white);
    glyphColor.setAlphaF(audible ? 1.0 : 0.6);
    m_glyph->setColor(glyphColor);
    setAccessibleName(accessibilityLabel(m_hud));
    place();
    QWidget::update();
}

void Wings::place()
{
    const QRectF left = leftWing(QSizeF(size()), m_notch);
    const QRectF right = rightWing(QSizeF(size()), m_notch);
    m_glyph->setGeometry(QRectF(left.x() + 11, left.center().y() - 11, 32, 22).toRect());
    m_level->setGeometry(QRectF(right.x() + 11, right.center().y() - 2.5, 86, 5).toAlignedRect());
}

void Wings::resizeEvent(QResizeEvent*) { place(); }

void Wings::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(valueFont());
    const bool audible = volumePercent(m_hud.level, m_hud.muted) > 0;
    const QRectF left = leftWing(QSizeF(size()), m_notch);
    const QRectF right = rightWing(QSizeF(size()), m_notch);

    QColor titleColor(Qt::white);
    titleColor.setAlphaF(audible ? 1.0 : 0.62);
    p.setPen(titleColor);
    const double titleX = left.x() + 11 + 32 + 8;
    p.drawText(QRectF(titleX, left.y(), left.right() - titleX, left.height()), Qt::AlignLeft | Qt::AlignVCenter,
               title());

    QColor percentColor(Qt::white);
    percentColor.setAlphaF(m_hud.muted ? 0.62 : 1.0);
    p.setPen(percentColor);
    const double percentX = right.x() + 11 + 86 + 8;
    p.drawText(QRectF(percentX, right.y(), right.right() - percentX, right.height()),
               Qt::AlignLeft | Qt::AlignVCenter, percentText());
}

} // namespace vesk::VolumeHUD
