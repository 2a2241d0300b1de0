#pragma once

#include "vesk/platform/OutputAudio.h"

#include <QList>

#include <map>

namespace vesk {

// An in-memory sound server scripted by tests. A write changes the sink and then announces it, as
// the server's own change notice would.
class SimOutputAudio final : public OutputAudio {
    Q_OBJECT
public:
    using OutputAudio::OutputAudio;

    std::map<std::uint32_t, OutputSink> sinks;
    std::optional<std::uint32_t> defaultIndex;
    QString server = QStringLiteral("pulseaudio");
    int writeError = 0; // answered by every write while not 0 (the write then changes nothing)
    struct Write {
        std::uint32_t index;
        std::optional<float> volume;
        std::optional<bool> muted;
        bool operator==(const Write&) const = default;
    };
    QList<Write> writes;

    std::optional<std::uint32_t> defaultSink() const override { return defaultIndex; }
    QString serverName() const override { return server; }
    std::optional<OutputSink> sink(std::uint32_t index) const override
    {
        const auto it = sinks.find(index);
        return it == sinks.end() ? std::nullopt : std::optional(it->second);
    }
    int setVolume(std::uint32_t index, float volume) override
    {
        writes.append({index, volume, std::nullopt});
        if (writeError)
            return writeError;
        sinks[index].volume = volume;
        emit sinkChanged(index);
        return 0;
    }
    int setMuted(std::uint32_t index, bool muted) override
    {
        writes.append({index, std::nullopt, muted});
        if (writeError)
            return writeError;
        sinks[index].muted = muted;
        emit sinkChanged(index);
        return 0;
    }

    // Scripting: the server's own changes.
    void addSink(const OutputSink& s) { sinks[s.index] = s; }
    void changeSink(std::uint32_t index, float volume, bool muted)
    {
        sinks[index].volume = volume;
        sinks[index].muted = muted;
        emit sinkChanged(index);
    }
    void switchDefault(std::optional<std::uint32_t> index)
    {
        defaultIndex = index;
        emit defaultSinkChanged();
    }
};

} // namespace vesk
