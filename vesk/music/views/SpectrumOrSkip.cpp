#include "vesk/music/views/SpectrumOrSkip.h"

#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/model/IslandVisibility.h"

#include <QPainter>

namespace vesk {

SpectrumOrSkip::SpectrumOrSkip(Environment env, QWidget* parent)
    : QWidget(parent),
      m_env(env),
      m_spectrum(new SpectrumView(env.engine, this)),
      m_arrowIn(env.engine, 0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Drawn as wide as the bars reach; placed by the 16-wide footprint.
    setFixedSize(SpectrumView::drawnWidth, SpectrumView::viewHeight(false));
    m_arrowIn.onChange = [this](double) { QWidget::update(); };
    if (m_env.skip)
        m_skipWatch = m_env.skip->event().subscribe([this](const std::optional<SkipFeedback::Event>& event) {
            m_arrow = event;
            if (event) {
                m_arrowIn.setImmediately(0);
                m_arrowIn.animateTo(1, VeskMotion::choose(VeskMotion::hover));
            }
            m_spectrum->setVisible(!event);
            QWidget::update();
        });
    if (m_env.visibility)
        m_visibleWatch = m_env.visibility->visible.subscribe([this](bool) { apply(); });
    // The bars stop or move again as the desktop's animations switch changes.
    connect(&VeskMotion::display(), &VeskMotion::AccessibilityDisplay::changed, this, [this] { apply(); });
}

void SpectrumOrSkip::set(bool playing, bool tall, const std::optional<QColor>& tint)
{
    m_playing = playing;
    m_tall = tall;
    m_tint = tint;
    setFixedSize(SpectrumView::drawnWidth, SpectrumView::viewHeight(tall));
    apply();
}

void SpectrumOrSkip::apply()
{
    const bool visible = !m_env.visibility || m_env.visibility->visible.value();
    m_spectrum->apply(SpectrumView::input(m_playing, m_tall, m_tint, VeskMotion::display().reduceMotion(), visible));
    m_spectrum->move(0, 0);
    QWidget::update();
}

void SpectrumOrSkip::paintEvent(QPaintEvent*)
{
    if (!m_arrow)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = std::clamp(m_arrowIn.value(), 0.0, 1.0);
    p.setOpacity(t);
    const double size = m_tall ? 12 : 11;
    const double from = m_arrow->forward ? 10 : -10;
    const QRectF box(SpectrumView::footprintWidth / 2.0 - size / 2 + from * (1 - t), height() / 2.0 - size / 2, size, size);
    Symbols::paint(p, m_arrow->forward ? QStringLiteral("forward.fill") : QStringLiteral("backward.fill"), box,
                   m_tint.value_or(QColor(Qt::white)), Symbols::Weight::bold);
}

} // namespace vesk
