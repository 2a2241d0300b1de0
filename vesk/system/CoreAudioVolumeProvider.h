#pragma once

#include "vesk/core/CapabilityProvider.h"
#include "vesk/platform/OutputAudio.h"

#include <QMetaObject>

#include <optional>
#include <vector>

namespace vesk {

// The level, mute flag and name of an output device (a sink index); none when it has no volume to
// read.
std::optional<VolumeInfo> readVolume(const OutputAudio& audio, std::uint32_t device);

// The volume capability: follows the default output device and reports each change of its volume
// or mute as volumeChanged (its own first reading, at start and after a device switch, is silent),
// and carries out setVolume and toggleMute on it.
class CoreAudioVolumeProvider final : public CapabilityProvider {
public:
    explicit CoreAudioVolumeProvider(OutputAudio& audio);
    ~CoreAudioVolumeProvider() override;

    QString id() const override { return QStringLiteral("coreaudio.volume"); }
    ImplementationPath path() const override { return ImplementationPath::publicAPI; }
    std::set<Capability> capabilities() const override { return {Capability::volume}; }

    CapabilityState state(Capability capability) const override;
    void start(EventSink sink) override;
    void stop() override;
    void perform(const SystemCommand& command, CommandCompletion done) override;

    // The bound device (the sink index); none when there is no output.
    std::optional<std::uint32_t> device() const { return m_device; }

private:
    void bindDevice();
    void unbindDevice();
    void defaultDeviceChanged();
    void volumeDidChange();
    bool settable() const;

    OutputAudio& m_audio;
    EventSink m_emit;
    std::optional<std::uint32_t> m_device;
    std::optional<VolumeInfo> m_last;
    QMetaObject::Connection m_deviceListener;
    QMetaObject::Connection m_defaultDeviceListener;
};

} // namespace vesk
