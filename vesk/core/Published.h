#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vesk {

// Ends an observation when destroyed (or on reset()). Safe to outlive the observed object.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    Subscription(Subscription&& o) noexcept : m_cancel(std::exchange(o.m_cancel, {})) {}
    Subscription& operator=(Subscription&& o) noexcept
    {
        if (this != &o) {
            reset();
            m_cancel = std::exchange(o.m_cancel, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset()
    {
        if (auto c = std::exchange(m_cancel, {}))
            c();
    }

private:
    std::function<void()> m_cancel;
};

// A published property: every change is announced to observers with the new value *before* the
// value is stored. An observer that needs the new value takes it from the announcement; one that
// must read the owner's stored state after the change defers its work to the next main-loop turn.
template <class T>
class Published {
public:
    using Observer = std::function<void(const T&)>;

    Published() = default;
    explicit Published(T initial) : m_value(std::move(initial)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& value() const { return m_value; }
    const T& operator()() const { return m_value; }

    // An observer may set a newer value while being told of this one. The newer value then wins:
    // the rest of this announcement is skipped (they hear the newer one instead) and this value is
    // never stored, so every observer's last announced value is the stored one.
    void set(T v)
    {
        const std::uint64_t generation = ++m_generation;
        if (!announce(v, generation))
            return;
        m_value = std::move(v);
        ++m_stored;
    }

    // Announces and stores only a value that differs from the stored one; tells whether it did.
    bool setIfChanged(T v)
        requires std::equality_comparable<T>
    {
        if (v == m_value)
            return false;
        set(std::move(v));
        return true;
    }

    // Changes the stored value in place without telling anyone. For an owner that gathers many
    // changes into one announcement: it calls announceStored() afterwards.
    template <class Change>
    void changeQuietly(Change&& change)
    {
        change(m_value);
    }
    // Announces the stored value as a new one (what set() of an equal copy does).
    void announceStored() { set(T(m_value)); }
    // Counts the values stored by set(); a quiet change does not count.
    std::uint64_t storedCount() const { return m_stored; }

    // Calls `observer` at once with the current value, then with every new value.
    // Observing does not change the value, so owners may hand out a const property to observers.
    [[nodiscard]] Subscription subscribe(Observer observer) const
    {
        auto sub = observe(observer);
        observer(m_value);
        return sub;
    }

    // Calls `observer` with every new value from now on.
    [[nodiscard]] Subscription observe(Observer observer) const
    {
        auto entry = std::make_shared<Entry>(Entry{std::move(observer), true});
        m_state->entries.push_back(entry);
        std::weak_ptr<State> weak = m_state;
        return Subscription([weak, entry] {
            entry->active = false;
            if (auto state = weak.lock())
                std::erase(state->entries, entry);
        });
    }

private:
    struct Entry {
        Observer fn;
        bool active;
    };
    struct State {
        std::vector<std::shared_ptr<Entry>> entries;
    };

    // False when a newer set() started during the announcement.
    bool announce(const T& v, std::uint64_t generation)
    {
        // Observers may subscribe or cancel while being told; work on a snapshot.
        const auto snapshot = m_state->entries;
        for (const auto& e : snapshot) {
            if (e->active)
                e->fn(v);
            if (generation != m_generation)
                return false;
        }
        return true;
    }

    T m_value{};
    std::uint64_t m_generation = 0;
    std::uint64_t m_stored = 0;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace vesk
