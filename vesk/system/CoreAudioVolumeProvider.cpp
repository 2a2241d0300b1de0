/*
 * Links the default output sink to the volume capability. Two signal connections feed it: start
 * makes one for changes of the default sink, and bindDevice makes one for the bound sink, renewed
 * on each switch. A new reading is compared with the last before an event goes out, while commands
 * go straight to the bound sink. The device is already known from construction, so state and
 * perform do not depend on start.
 */
#include "vesk/system/CoreAudioVolumeProvider.h"

#include <QObject>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

std::optional<OutputSink> sinkOf(const OutputAudio& audio, std::optional<std::uint32_t> device)
{
    return device ? audio.sink(*device) : std::nullopt;
}

} // namespace

std::optional<VolumeInfo> readVolume(const OutputAudio& audio, std::uint32_t device)
{
    const auto sink = audio.sink(device);
    if (!sink || !sink->hasVolume)
        return std::nullopt;
    const QString name = sink->description.isEmpty() ? QStringLiteral("Output") : sink->description;
    // A sink that has no mute control reads as unmuted, whatever its muted flag says.
    return VolumeInfo{sink->volume, sink->hasMute && sink->muted, AudioDevice{device, name}};
}

CoreAudioVolumeProvider::CoreAudioVolumeProvider(OutputAudio& audio)
    : m_audio(audio), m_device(audio.defaultSink())
{
}

CoreAudioVolumeProvider::~CoreAudioVolumeProvider() { stop(); }

bool CoreAudioVolumeProvider::settable() const
{
    const auto sink = sinkOf(m_audio, m_device);
    return sink && sink->hasVolume;
}

CapabilityState CoreAudioVolumeProvider::state(Capability) const
{
    if (!m_device)
        return CapabilityState::unavailable(Capability::volume, id(), QStringLiteral("No output device"));
    // Reached when the sink exists without a volume, or can no longer be looked up; in the second
    // case the name falls back to “Output”.
    if (!settable()) {
        const auto sink = sinkOf(m_audio, m_device);
        const QString name = sink && !sink->description.isEmpty() ? sink->description : QStringLiteral("Output");
        return CapabilityState::unavailable(Capability::volume, id(),
                                            QStringLiteral("“") + name + QStringLiteral("” has no software volume control"));
    }
    CapabilityState s;
    s.capability = Capability::volume;
    s.status = CapabilityStatus::available;
    s.path = ImplementationPath::publicAPI;
    s.providerID = id();
    const QString server = m_audio.serverName();
    s.method = server.isEmpty() ? QStringLiteral("Sound server") : server;
    return s;
}

void CoreAudioVolumeProvider::start(EventSink sink)
{
    m_emit = std::move(sink);
    // The context object is m_audio, not this provider, so Qt will not drop the connection when
    // the provider dies. The lambda captures this, which is why the destructor must go through
    // stop.
    m_defaultDeviceListener = QObject::connect(&m_audio, &OutputAudio::defaultSinkChanged, &m_audio,
                                               [this] { defaultDeviceChanged(); });
    bindDevice();
}

void CoreAudioVolumeProvider::stop()
{
    unbindDevice();
    QObject::disconnect(m_defaultDeviceListener);
    m_emit = nullptr;
}

void CoreAudioVolumeProvider::bindDevice()
{
    if (!m_device)
        return;
    // The baseline that volumeDidChange compares against.
    m_last = readVolume(m_audio, *m_device);
    const std::uint32_t sink = *m_device;
    m_deviceListener = QObject::connect(&m_audio, &OutputAudio::sinkChanged, &m_audio, [this, sink](std::uint32_t index) {
        if (index == sink)
            volumeDidChange();
    });
}

void CoreAudioVolumeProvider::unbindDevice() { QObject::disconnect(m_deviceListener); }

void CoreAudioVolumeProvider::defaultDeviceChanged()
{
    // Must come before bindDevice, which overwrites the connection handle; otherwise the listener
    // on the old sink could no longer be disconnected.
    unbindDevice();
    m_device = m_audio.defaultSink();
    bindDevice();
    announceStateChange();
}

void CoreAudioVolumeProvider::volumeDidChange()
{
    const auto reading = m_device ? readVolume(m_audio, *m_device) : std::nullopt;
    if (!reading)
        return;
    // Filters out signals that change nothing noticeable: 0.5000 to 0.5004 is silent, 0.50 to 0.51
    // is reported, and a mute flip is reported at any level.
    if (m_last && std::abs(m_last->level - reading->level) < 0.001f && m_last->muted == reading->muted) {
        m_last = reading;
        return;
    }
    if (m_emit)
        m_emit(SystemEvent::volumeChanged(*reading));
    m_last = reading;
}

// Calls done exactly once on each path, with failures reported through the result.
void CoreAudioVolumeProvider::perform(const SystemCommand& command, CommandCompletion done)
{
    if (!m_device || !settable())
        return done(CommandResult::unsupported(QStringLiteral("The current output device has no software volume")));
    const std::uint32_t sink = *m_device;
    int status = 0;
    switch (command.kind()) {
    case SystemCommand::Case::setVolume:
        // A missing level counts as 0, and 1.3 is cut to 1.
        status = m_audio.setVolume(sink, std::clamp(command.level().value_or(0.f), 0.f, 1.f));
        break;
    case SystemCommand::Case::toggleMute: {
        const auto current = m_audio.sink(sink);
        if (!current || !current->hasMute)
            return done(CommandResult::unsupported(QStringLiteral("Device can't be muted")));
        status = m_audio.setMuted(sink, !current->muted);
        break;
    }
    default:
        return done(CommandResult::unsupported(QStringLiteral("Not a volume command")));
    }
    done(status == 0 ? CommandResult::ok() : CommandResult::failed(QStringLiteral("Sound server error ") + QString::number(status)));
}

} // namespace vesk
