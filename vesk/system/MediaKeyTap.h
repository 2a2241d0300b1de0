#pragma once

#include "vesk/core/Published.h"
#include "vesk/core/Scheduler.h"
#include "vesk/platform/OutputAudio.h"
#include "vesk/platform/VolumeKeys.h"
#include "vesk/system/CommandRoute.h"

#include <QMetaObject>
#include <QString>

#include <memory>

namespace vesk {

// Replaces the desktop's handling of the volume keys when "volumeKeys.replaceOverlay" is on: the
// keys are taken away from everybody else and each press becomes a volume command on the grid of
// its step (1/16, or 1/64 with Shift+Alt), which the output volume provider carries out and the
// island shows. Lives for the whole run once made.
class MediaKeyTap final {
public:
    static constexpr double coarseStep = 1.0 / 16;
    static constexpr double fineStep = 1.0 / 64;

    // Starts at once when the setting is on.
    MediaKeyTap(VolumeKeys& keys, OutputAudio& audio, CommandRoute perform, std::shared_ptr<Scheduler> scheduler);
    ~MediaKeyTap();
    MediaKeyTap(const MediaKeyTap&) = delete;
    MediaKeyTap& operator=(const MediaKeyTap&) = delete;

    Published<bool>& enabled() { return m_enabled; }
    Published<bool>& trusted() { return m_trusted; }
    // Why the keys stay the desktop's though asked for ("Another program holds the volume keys."),
    // from the latest attempt to take them; empty once they are held, or when nothing was tried.
    Published<QString>& refusal() { return m_refusal; }

    // Publishes and stores the setting, then starts or stops.
    void setEnabled(bool on);
    void start();
    void stop();
    // Tries the keys again: while on, takes them as `start` does; while off, takes and lets go of
    // them at once, so an offer to turn the tap on can say beforehand whether it would work.
    void checkKeys();

    // The level one press moves to from `level`: the next point of the step's grid up or down,
    // halves away from zero, within 0…1.
    static float targetLevel(float level, bool up, bool fine);

private:
    void step(VolumeKeys::Key key, bool fine);
    void recheckTrust();
    QString refusalText() const;

    VolumeKeys& m_keys;
    OutputAudio& m_audio;
    CommandRoute m_perform;
    std::shared_ptr<Scheduler> m_scheduler;
    Published<bool> m_enabled;
    Published<bool> m_trusted;
    Published<QString> m_refusal;
    ScheduledWork m_waitTimer;
    QMetaObject::Connection m_pressed;
};

} // namespace vesk
