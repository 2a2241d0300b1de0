/*
 * Links the published level to the default output sink: refresh copies the sink's volume into the
 * level, and set publishes a level before writing it to the sink.
 */
#include "vesk/music/PlayerVolume.h"

#include "vesk/platform/OutputAudio.h"

#include <algorithm>
#include <cmath>

namespace vesk {

void PlayerVolume::refresh()
{
    if (!m_audio)
        return;
    const std::optional<std::uint32_t> index = m_audio->defaultSink();
    const std::optional<OutputSink> sink = index ? m_audio->sink(*index) : std::nullopt;
    if (sink && sink->hasVolume && std::isfinite(sink->volume))
        m_level.set(double(sink->volume));
}

void PlayerVolume::set(double level)
{
    m_level.set(level);
    if (!m_audio || !std::isfinite(level))
        return;
    const std::optional<std::uint32_t> index = m_audio->defaultSink();
    const std::optional<OutputSink> sink = index ? m_audio->sink(*index) : std::nullopt;
    if (!sink || !sink->hasVolume)
        return;
    // A sink was found, so the index is set. A level of 1.2 is written as 1.0.
    m_audio->setVolume(*index, float(std::clamp(level, 0.0, 1.0)));
}

} // namespace vesk
