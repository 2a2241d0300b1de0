#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_operation;

namespace vesk {

// One connection to the PulseAudio (or PipeWire-pulse) server, shared by the backends that read it:
// the server's thread, the context, its subscription (the union of what every user asked for) and
// the one place that tears them down. Each user hears, on the server's thread, when the context is
// ready, when it is lost and of the events of its facilities.
class PulseConnection final {
public:
    struct User {
        std::uint32_t mask = 0; // pa_subscription_mask_t bits
        std::function<void(pa_context*)> ready;
        std::function<void()> lost;
        std::function<void(pa_context*, int type, std::uint32_t index)> event;
    };

    // Starts connecting; without a server the users only ever hear `lost`.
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

private:
    enum class State { connecting, ready, lost };
    static void contextState(pa_context* c, void* self);
    static void subscription(pa_context* c, int type, std::uint32_t index, void* self);
    // With the server's thread held.
    void subscribe();

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    State m_state = State::connecting; // with the server's thread held
    std::map<int, User> m_users;       // likewise
    int m_nextKey = 1;
};

} // namespace vesk
