#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace vesk {

// One output sink as the sound server describes it.
struct OutputSink {
    std::uint32_t index = 0;
    QString description;       // the name people see ("Built-in Audio Analog Stereo")
    float volume = 0;          // average of the channels, 1 = the sink's nominal full volume
    bool muted = false;
    bool hasVolume = true;     // the volume can be read and set
    bool hasMute = true;

    bool operator==(const OutputSink&) const = default;
};

// The sound server's default output sink, its volume and mute. Reads answer at once from what the
// backend last heard from the server; a write updates that picture at once, so a read right after
// a write sees the written value. Signals arrive on the main thread.
class OutputAudio : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~OutputAudio() override = default;

    // The default sink's index; none while no server is reachable or it names no sink.
    virtual std::optional<std::uint32_t> defaultSink() const = 0;
    virtual std::optional<OutputSink> sink(std::uint32_t index) const = 0;
    // The server's own name for itself (e.g. "pulseaudio", "PulseAudio (on PipeWire 1.0.5)");
    // empty until it has answered.
    virtual QString serverName() const = 0;

    // 0 when the request was handed to the server, else a negative error code.
    virtual int setVolume(std::uint32_t index, float volume) = 0;
    virtual int setMuted(std::uint32_t index, bool muted) = 0;

signals:
    void defaultSinkChanged();
    // The volume, mute or description of a sink changed.
    void sinkChanged(std::uint32_t index);
};

} // namespace vesk
