#include "vesk/island/motion/LoopingValue.h"

namespace vesk {

LoopingValue::LoopingValue(AnimationEngine* engine, Animation run, Mode mode)
    : m_engine(engine)
    , m_run(run)
    , m_mode(mode)
    , m_value(engine, 0)
{
    m_value.onChange = [this](double v) {
        if (onChange)
            onChange(v);
    };
}

LoopingValue::~LoopingValue()
{
    QObject::disconnect(m_frame);
}

void LoopingValue::start()
{
    if (m_running || !m_engine)
        return;
    m_running = true;
    // The next leg starts after the frame that finished the last one; reversing inside the value's
    // own change callback would be undone by the engine settling it.
    m_frame = QObject::connect(m_engine, &AnimationEngine::frame, m_engine, [this] {
        if (m_running && !m_value.isMoving() && m_engine->isVisible())
            next();
    });
    next();
}

void LoopingValue::stop(double rest)
{
    if (!m_running)
        return;
    m_running = false;
    QObject::disconnect(m_frame);
    m_value.setImmediately(rest);
}

void LoopingValue::next()
{
    if (!m_engine || !m_engine->isVisible())
        return; // nothing would be seen; resumes with the next visible frame or start()
    if (m_mode == Mode::autoreverse) {
        Animation leg = m_run;
        leg.delay = 0;
        m_value.animateTo(m_value.value() >= 0.5 ? 0.0 : 1.0, leg);
    } else {
        m_value.setImmediately(0);
        m_value.animateTo(1.0, m_run);
    }
}

} // namespace vesk
