#pragma once

#include "vesk/platform/AppAudio.h"
#include "vesk/platform/linux/PulseConnection.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

struct pa_context;
struct pa_client_info;
struct pa_sink_input_info;
struct pa_source_output_info;
struct pa_source_info;
struct pa_server_info;

namespace vesk {

// Which PulseAudio (or PipeWire-pulse) clients record and play. A subscription keeps a picture of
// the clients, their playback and recording streams and the default source; each change re-reads
// the lists, and `changed` reaches the main thread only when the answer to a read would differ.
// A client counts once it has a stream; it records while one of its recording streams is not
// corked, and plays likewise. Without a connection given it opens its own.
class PulseAppAudio final : public AppAudio {
    Q_OBJECT
public:
    explicit PulseAppAudio(std::shared_ptr<PulseConnection> connection = nullptr, QObject* parent = nullptr,
                           int connectTimeoutMs = 3000);
    ~PulseAppAudio() override;

    QList<AudioProcess> processes() const override;
    bool defaultInputRunning() const override;

private:
    struct Client {
        std::int32_t pid = 0;
        QString appID;
    };
    struct Stream {
        std::uint32_t client = 0;
        bool running = false;
    };
    // Four lists read together; the picture changes when all four are in.
    struct Reading {
        std::map<std::uint32_t, Client> clients;
        std::map<std::uint32_t, Stream> inputs;  // recording streams
        std::map<std::uint32_t, Stream> outputs; // playback streams
        std::map<QString, bool> sources;         // name → running
        QString defaultSource;
        int pending = 0;
    };

    void lost();
    static void clientInfo(pa_context*, const pa_client_info* info, int eol, void* self);
    static void sinkInputInfo(pa_context*, const pa_sink_input_info* info, int eol, void* self);
    static void sourceOutputInfo(pa_context*, const pa_source_output_info* info, int eol, void* self);
    static void sourceInfo(pa_context*, const pa_source_info* info, int eol, void* self);
    static void serverInfo(pa_context*, const pa_server_info* info, void* self);

    // On the server's thread.
    void readAll();
    void partDone();
    static QList<AudioProcess> processesOf(const Reading& r);
    static bool defaultRunningOf(const Reading& r);

    std::shared_ptr<PulseConnection> m_connection;
    int m_user = 0;
    pa_context* m_context = nullptr;           // on the server's thread
    PulseConnection::Operations m_operations; // likewise

    mutable std::mutex m_mutex;
    Reading m_picture;
    Reading m_next;     // on the server's thread only
    bool m_rereadDue = false; // a change came while a reading was under way
    bool m_firstDone = false;
    bool m_failed = false;
    std::condition_variable m_first;
};

} // namespace vesk
