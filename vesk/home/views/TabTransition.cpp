/*
 * Runs a tab change as two pictures, each on its own layer over the host and driven by its own
 * progress value from 0 to 1. run() ends the previous change, builds the layers and starts both
 * values; the onChange callbacks turn progress into a look and delete the layer at 1. A layer's
 * existence is the running state: QPointer nulls itself on deletion, so isRunning() and the
 * callbacks just test the pointers.
 */
#include "vesk/home/views/TabTransition.h"

#include "vesk/island/motion/BlurScaleFade.h"
#include "vesk/island/motion/VeskMotion.h"

#include <QPainter>

#include <cmath>

namespace vesk::HomeUI {

namespace {

constexpr double tabSlide = 28;
constexpr double tabEdgeBlur = 5;
// The layers reach past the content area by the furthest tabSlide and blur, so neither is cut off.
constexpr int layerMargin = int(tabSlide + 2 * tabEdgeBlur);

} // namespace

// A picture of one side of the change, drawn with its current tabSlide, fade and blur.
class TabTransition::Layer final : public QWidget {
public:
    Layer(const QImage& picture, QWidget* host) : QWidget(host), m_picture(picture)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    void setLook(const SlideFade& look)
    {
        m_look = look;
        update();
    }
    const SlideFade& look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Image pixels become points: 800 pixels at a ratio of 2 are drawn 400 wide.
        const QSizeF size = QSizeF(m_picture.size()) / m_picture.devicePixelRatio();
        const QRectF target(QPointF(layerMargin + m_look.x, layerMargin), size);
        BlurScaleFade{m_look.blur, 1, m_look.opacity}.paint(painter, m_picture, target);
    }

private:
    QImage m_picture;
    SlideFade m_look;
};

// A spring can carry t past 1, so opacity and blur are held in range: at t = 1.1 a blur going from
// 5 to 0 would come out as -0.5.
TabTransition::SlideFade TabTransition::SlideFade::mix(const SlideFade& from, const SlideFade& to, double t)
{
    const auto lerp = [t](double a, double b) { return a + (b - a) * t; };
    return {lerp(from.x, to.x), std::clamp(lerp(from.opacity, to.opacity), 0.0, 1.0), std::max(0.0, lerp(from.blur, to.blur))};
}

// Forward, the new tab starts at +28 and the old one ends at -14; backward, both signs flip.
TabTransition::Spec TabTransition::spec(bool forward, bool reduceMotion)
{
    if (reduceMotion)
        return {{0, 0, 0}, {0, 0, 0}, VeskMotion::reduced, VeskMotion::reduced};
    const double d = forward ? tabSlide : -tabSlide;
    return {{d, 0, tabEdgeBlur}, {-0.5 * d, 0, tabEdgeBlur}, VeskMotion::tabIn, VeskMotion::tabOut};
}

TabTransition::TabTransition(QWidget* host, AnimationEngine* engine)
    : m_host(host), m_engine(engine), m_spec(spec(true, false)), m_outProgress(engine, 1), m_inProgress(engine, 1)
{
    m_outProgress.onChange = [this](double t) {
        if (!m_out)
            return;
        if (t >= 1) {
            delete m_out;
            return;
        }
        m_out->setLook(SlideFade::mix({}, m_spec.removalTo, t));
    };
    m_inProgress.onChange = [this](double t) {
        if (!m_in)
            return;
        // The spring may step a hair past the end: the view takes over from there.
        if (t >= 1) {
            delete m_in;
            if (m_entering)
                m_entering->move(m_area.topLeft());
            // Called last, with the layer gone and the view in place, so the callback may start
            // another run. The pointer is null if the view was destroyed during the slide.
            if (onFinished)
                onFinished(m_entering);
            return;
        }
        m_in->setLook(SlideFade::mix(m_spec.insertionFrom, {}, t));
    };
}

TabTransition::~TabTransition()
{
    // The callbacks capture this, so they are cut off before the layers go. The host owns the
    // layers too; if it went first, the pointers are already null and the deletes do nothing.
    m_outProgress.onChange = nullptr;
    m_inProgress.onChange = nullptr;
    delete m_out;
    delete m_in;
}

void TabTransition::finish()
{
    m_outProgress.setImmediately(1);
    m_inProgress.setImmediately(1);
    delete m_out;
    delete m_in;
    if (m_entering)
        m_entering->move(m_area.topLeft());
}

void TabTransition::run(const QImage& leaving, const QRect& area, QWidget* entering, bool forward, bool reduceMotion)
{
    // Must come before the members below are overwritten: it puts the previous entering view in
    // place using the previous area.
    finish();
    m_spec = spec(forward, reduceMotion);
    m_area = area;
    m_entering = entering;
    const QRect layerRect = area.adjusted(-layerMargin, -layerMargin, layerMargin, layerMargin);
    if (!leaving.isNull()) {
        m_out = new Layer(leaving, m_host);
        m_out->setGeometry(layerRect);
        m_out->setLook({});
        m_out->show();
        m_out->raise();
    }
    if (entering) {
        m_in = new Layer(entering->grab().toImage(), m_host);
        m_in->setGeometry(layerRect);
        m_in->setLook(m_spec.insertionFrom);
        m_in->show();
        m_in->raise();
        hideEntering();
    }
    // Both values rest at 1 between changes, so they are set back to 0 before animating.
    m_outProgress.setImmediately(0);
    m_inProgress.setImmediately(0);
    m_outProgress.animateTo(1, m_spec.removal);
    m_inProgress.animateTo(1, m_spec.insertion);
}

bool TabTransition::isRunning() const { return m_out || m_in; }

// Parks the view left of its parent's origin: for an area at x = 20 and 400 wide, right() is 419
// and the view goes to -4419.
void TabTransition::hideEntering()
{
    // Out of sight but still shown, so it keeps its state and its size until it takes over.
    if (m_entering)
        m_entering->move(-10 * std::max(m_area.width(), 1) - m_area.right(), m_area.top());
}

void TabTransition::relayout(const QRect& area)
{
    m_area = area;
    if (m_in)
        hideEntering();
}

TabTransition::SlideFade TabTransition::leavingNow() const { return m_out ? m_out->look() : SlideFade{}; }

TabTransition::SlideFade TabTransition::enteringNow() const { return m_in ? m_in->look() : SlideFade{}; }

} // namespace vesk::HomeUI
