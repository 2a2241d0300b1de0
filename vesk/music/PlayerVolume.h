#pragma once

#include "vesk/core/Published.h"

namespace vesk {

class MusicProvider;
class OutputAudio;

// The system's output volume as the music surfaces show and set it: this app has no volume of its
// own. The level is read when asked (a volume button shown or pressed), not followed in between.
// One instance for the whole run. Main thread only.
class PlayerVolume final {
public:
    // `audio` may be null: the level then only moves with the slider.
    explicit PlayerVolume(OutputAudio* audio) : m_audio(audio) {}

    // The music source, for the surfaces that hold the volume; this model does not read it.
    void setSource(MusicProvider* source) { m_source = source; }
    MusicProvider* source() const { return m_source; }

    const Published<double>& level() const { return m_level; }

    // Reads the default sink's volume; an unreadable one leaves the level as it is.
    void refresh();
    // Publishes `level` as given and writes it, held to 0…1, to the default sink when it has a volume.
    void set(double level);

private:
    OutputAudio* m_audio;
    MusicProvider* m_source = nullptr;
    Published<double> m_level{0.5};
};

} // namespace vesk
