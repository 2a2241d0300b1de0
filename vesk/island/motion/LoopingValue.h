#pragma once

#include "vesk/island/motion/AnimationEngine.h"

#include <QMetaObject>
#include <QPointer>

#include <functional>

namespace vesk {

// A value that moves between 0 and 1 for as long as it runs: back and forth (autoreverse), or
// from 0 to 1 again and again (restart; the animation's delay is the pause before each run). It
// moves only while started and while its engine can be seen; stop() puts it at rest.
class LoopingValue final {
public:
    enum class Mode { autoreverse, restart };

    LoopingValue(AnimationEngine* engine, Animation run, Mode mode);
    ~LoopingValue();
    LoopingValue(const LoopingValue&) = delete;
    LoopingValue& operator=(const LoopingValue&) = delete;

    void start();
    // Ends the loop; the value rests at `rest` at once.
    void stop(double rest = 0);
    bool isRunning() const { return m_running; }
    double value() const { return m_value.value(); }
    // See AnimatedValue::setLocal and AnimatedValue::setFrameInterval.
    void setLocal(bool local) { m_value.setLocal(local); }
    void setFrameInterval(int ms) { m_value.setFrameInterval(ms); }

    // Called with every new value.
    std::function<void(double)> onChange;

private:
    void next();

    QPointer<AnimationEngine> m_engine;
    Animation m_run;
    Mode m_mode;
    AnimatedValue m_value;
    bool m_running = false;
    QMetaObject::Connection m_frame;
};

} // namespace vesk
