#pragma once

#include "vesk/platform/OutputAudio.h"
#include "vesk/platform/linux/PulseConnection.h"

#include <condition_variable>
#include <map>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

struct pa_context;
struct pa_sink_info;
struct pa_server_info;
struct pa_operation;

namespace vesk {

// The PulseAudio (or PipeWire's pulse) server's default sink. A subscription on the server keeps a
// picture of the sinks and the default sink's name; reads answer from it, writes go to the server
// and change the picture at once. The server's own thread only updates the picture and hands the
// announcements to the main thread.
class PulseOutputAudio final : public OutputAudio {
    Q_OBJECT
public:
    // Waits (up to `connectTimeoutMs`) for the first picture, so the default sink is known when the
    // constructor returns. Without a server every read answers none. Without a connection given it
    // opens its own.
    explicit PulseOutputAudio(std::shared_ptr<PulseConnection> connection = nullptr, QObject* parent = nullptr,
                              int connectTimeoutMs = 3000);
    ~PulseOutputAudio() override;

    std::optional<std::uint32_t> defaultSink() const override;
    std::optional<OutputSink> sink(std::uint32_t index) const override;
    QString serverName() const override;
    int setVolume(std::uint32_t index, float volume) override;
    int setMuted(std::uint32_t index, bool muted) override;

    bool isConnected() const;

private:
    struct Entry {
        OutputSink sink;
        QString name;
        std::uint8_t channels = 2;
        // Our writes the server has not finished yet: until it has, its older notices must not
        // undo them in the picture.
        int writesInFlight = 0;
    };
    struct WriteTicket {
        PulseOutputAudio* self;
        std::uint32_t index;
    };

    void ready(pa_context* c);
    void subscription(pa_context* c, int type, std::uint32_t index);
    static void sinkInfo(pa_context* c, const pa_sink_info* info, int eol, void* self);
    static void serverInfo(pa_context* c, const pa_server_info* info, void* self);
    static void writeDone(pa_context* c, int success, void* ticket);

    // On the server's thread.
    void requestAll();
    void lost();
    // Called with m_mutex held; announces on the main thread when the default sink moved.
    void announceDefaultIfMoved(std::optional<std::uint32_t> before);
    std::optional<std::uint32_t> defaultLocked() const;
    void announceWrite(std::uint32_t index);
    // Sends one write with the loop locked; the picture is already changed.
    int sendWrite(std::uint32_t index, const std::function<pa_operation*(pa_context*, WriteTicket*)>& send);

    std::shared_ptr<PulseConnection> m_connection;
    int m_user = 0;
    pa_context* m_context = nullptr;           // set once ready, with the server's thread held
    PulseConnection::Operations m_operations; // with the server's thread held

    mutable std::mutex m_mutex;
    std::condition_variable m_firstPicture;
    std::map<std::uint32_t, Entry> m_sinks;
    std::set<WriteTicket*> m_tickets; // writes whose answer has not come; freed at the end otherwise
    QString m_defaultName;
    QString m_serverName;
    bool m_ready = false;    // the context can take requests
    bool m_haveServer = false;
    bool m_haveSinks = false;
    bool m_failed = false;
};

} // namespace vesk
