#pragma once

#include "vesk/platform/OutputAudio.h"

#include <condition_variable>
#include <map>
#include <mutex>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_sink_info;
struct pa_server_info;

namespace vesk {

// The PulseAudio (or PipeWire's pulse) server's default sink. A subscription on the server keeps a
// picture of the sinks and the default sink's name; reads answer from it, writes go to the server
// and change the picture at once. The server's own thread only updates the picture and hands the
// announcements to the main thread.
class PulseOutputAudio final : public OutputAudio {
    Q_OBJECT
public:
    // Waits (up to `connectTimeoutMs`) for the first picture, so the default sink is known when the
    // constructor returns. Without a server every read answers none.
    explicit PulseOutputAudio(QObject* parent = nullptr, int connectTimeoutMs = 3000);
    ~PulseOutputAudio() override;

    std::optional<std::uint32_t> defaultSink() const override;
    std::optional<OutputSink> sink(std::uint32_t index) const override;
    int setVolume(std::uint32_t index, float volume) override;
    int setMuted(std::uint32_t index, bool muted) override;

    bool isConnected() const;

private:
    struct Entry {
        OutputSink sink;
        QString name;
        std::uint8_t channels = 2;
    };

    static void contextState(pa_context* c, void* self);
    static void subscription(pa_context* c, int type, std::uint32_t index, void* self);
    static void sinkInfo(pa_context* c, const pa_sink_info* info, int eol, void* self);
    static void serverInfo(pa_context* c, const pa_server_info* info, void* self);

    // On the server's thread.
    void requestAll();
    void lost();
    // Called with m_mutex held; announces on the main thread when the default sink moved.
    void announceDefaultIfMoved(std::optional<std::uint32_t> before);
    std::optional<std::uint32_t> defaultLocked() const;
    void announceWrite(std::uint32_t index);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;

    mutable std::mutex m_mutex;
    std::condition_variable m_firstPicture;
    std::map<std::uint32_t, Entry> m_sinks;
    QString m_defaultName;
    bool m_ready = false;    // the context can take requests
    bool m_haveServer = false;
    bool m_haveSinks = false;
    bool m_failed = false;
};

} // namespace vesk
