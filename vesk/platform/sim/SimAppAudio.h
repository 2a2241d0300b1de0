#pragma once

#include "vesk/platform/AppAudio.h"

namespace vesk {

// An in-memory sound server scripted by tests: set the list, then `announce()` as the server would.
class SimAppAudio final : public AppAudio {
    Q_OBJECT
public:
    using AppAudio::AppAudio;

    QList<AudioProcess> list;
    bool defaultInput = false;

    QList<AudioProcess> processes() const override { return list; }
    bool defaultInputRunning() const override { return defaultInput; }

    void announce() { emit changed(); }
};

} // namespace vesk
