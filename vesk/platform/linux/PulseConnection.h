#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QFileSystemWatcher;
class QObject;
class QTimer;

struct pa_threaded_mainloop;
struct pa_context;
struct pa_operation;

namespace vesk {

// One connection to the PulseAudio (or PipeWire-pulse) server, shared by the backends that read it:
// the server's thread, the context, its subscription (the union of what every user asked for) and
// the one place that tears them down. Each user hears, on the server's thread, when the context is
// ready, when it is lost and of the events of its facilities. A server that is missing or goes away
// is connected to again when it (re)starts: its socket appearing wakes the connection, and a failed
// attempt is retried with a growing back-off; users hear `ready` again then.
class PulseConnection final {
public:
    struct User {
        std::uint32_t mask = 0; // pa_subscription_mask_t bits
        std::function<void(pa_context*)> ready;
        std::function<void()> lost;
        std::function<void(pa_context*, int type, std::uint32_t index)> event;
    };

    // Starts connecting; until a server answers the users hear `lost`. Built on the main thread,
    // which runs the reconnection.
    PulseConnection();
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Adds a user and answers its key. A user added once the context is ready hears `ready` at once
    // (on the caller's thread, with the server's thread held); one added after the loss hears `lost`.
    int add(User user);
    // After this returns, the user's callbacks no longer run.
    void remove(int key);

    // Holds the server's thread while requests are sent from another thread.
    class Lock {
    public:
        explicit Lock(PulseConnection& c);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* m_loop;
    };

    pa_context* context() const { return m_context; }

    // A user's requests in flight, so that none answers into a user that has gone: a user that
    // ends before the connection cancels them. Used with the server's thread held.
    class Operations {
    public:
        // Keeps `op` (may be null: the request was not sent); answers whether it was sent.
        bool track(pa_operation* op);
        // Withdraws every request still in flight; their callbacks will not run.
        void cancelAll();

    private:
        std::vector<pa_operation*> m_ops;
    };

    // Where the server's socket is expected: $PULSE_SERVER's unix path, else the runtime folder's
    // pulse/native; empty for a server reached otherwise (TCP).
    static QString socketPath();

private:
    enum class State { connecting, ready, lost };
    // With the server's thread held: a fresh context for the server (a failed one cannot reconnect).
    void connectContext();
    void dropContext();
    // On the main thread.
    void reconnect();
    void retryLater();
    void watchSocket();
    static void contextState(pa_context* c, void* self);
    static void subscription(pa_context* c, int type, std::uint32_t index, void* self);
    // With the server's thread held.
    void subscribe();

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    State m_state = State::connecting; // with the server's thread held
    std::map<int, User> m_users;       // likewise
    int m_nextKey = 1;
    // The main thread's side: retries and the socket's folder.
    std::unique_ptr<QObject> m_main;
    QTimer* m_retry = nullptr;
    QFileSystemWatcher* m_socketWatch = nullptr;
    int m_failures = 0; // attempts failed in a row, for the back-off
};

} // namespace vesk
