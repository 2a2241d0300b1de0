#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace vesk {

// The two entrance beats: a short pre-signal (only when the lifecycle asks for one), then the neck.
enum class EmergeBeat { signal, neck };

QString toString(EmergeBeat beat);
inline size_t qHash(EmergeBeat beat, size_t seed = 0) noexcept { return ::qHash(int(beat), seed); }

// Where an activity is in its lifecycle. `emerging` carries its beat, which takes part in equality.
// Use the named values: ActivityState::visible, ActivityState::emerging(EmergeBeat::neck).
class ActivityState {
public:
    enum class Case { emerging, idle, visible, interactive, returning, active, completed, dismissed, expired, missed };

    static constexpr ActivityState emerging(EmergeBeat beat) { return ActivityState(Case::emerging, beat); }
    static const ActivityState idle;
    static const ActivityState visible;
    static const ActivityState interactive;
    static const ActivityState returning;
    static const ActivityState active;
    static const ActivityState completed;
    static const ActivityState dismissed;
    static const ActivityState expired;
    static const ActivityState missed;

    // Defaults to idle, the state producers insert without presenting.
    constexpr ActivityState() = default;

    constexpr Case kind() const { return m_case; }
    constexpr bool is(Case c) const { return m_case == c; }
    constexpr bool isEmerging() const { return m_case == Case::emerging; }
    // The beat of `emerging`; none in every other state.
    constexpr std::optional<EmergeBeat> beat() const
    {
        return m_case == Case::emerging ? std::optional<EmergeBeat>(m_beat) : std::nullopt;
    }

    constexpr bool operator==(const ActivityState&) const = default;

private:
    constexpr ActivityState(Case c, EmergeBeat beat = EmergeBeat::signal) : m_case(c), m_beat(beat) {}

    Case m_case = Case::idle;
    EmergeBeat m_beat = EmergeBeat::signal; // kept at signal outside `emerging`, so equality ignores it
};

inline constexpr ActivityState ActivityState::idle{Case::idle};
inline constexpr ActivityState ActivityState::visible{Case::visible};
inline constexpr ActivityState ActivityState::interactive{Case::interactive};
inline constexpr ActivityState ActivityState::returning{Case::returning};
inline constexpr ActivityState ActivityState::active{Case::active};
inline constexpr ActivityState ActivityState::completed{Case::completed};
inline constexpr ActivityState ActivityState::dismissed{Case::dismissed};
inline constexpr ActivityState ActivityState::expired{Case::expired};
inline constexpr ActivityState ActivityState::missed{Case::missed};

// The case name alone ("emerging", "visible", ...).
QString toString(ActivityState::Case c);
// The debug text traces print: the case name, and for emerging the module-qualified beat in
// parentheses ("emerging(vesk.EmergeBeat.signal)").
QString toString(const ActivityState& state);

// Whether the pointer hovers the activity or its detail card is open (at a level).
class ActivityInteraction {
public:
    enum class Case { detail, none, hovering };

    static constexpr ActivityInteraction detail(int level) { return ActivityInteraction(Case::detail, level); }
    static const ActivityInteraction none;
    static const ActivityInteraction hovering;

    constexpr ActivityInteraction() = default;

    constexpr Case kind() const { return m_case; }
    constexpr bool is(Case c) const { return m_case == c; }
    constexpr bool isDetail() const { return m_case == Case::detail; }
    // The level of an open detail card; none otherwise.
    constexpr std::optional<int> detailLevel() const
    {
        return m_case == Case::detail ? std::optional<int>(m_level) : std::nullopt;
    }

    constexpr bool operator==(const ActivityInteraction&) const = default;

private:
    constexpr ActivityInteraction(Case c, int level = 0) : m_case(c), m_level(level) {}

    Case m_case = Case::none;
    int m_level = 0;
};

inline constexpr ActivityInteraction ActivityInteraction::none{Case::none};
inline constexpr ActivityInteraction ActivityInteraction::hovering{Case::hovering};

QString toString(ActivityInteraction::Case c);
// "detail(level: 1)", "none", "hovering".
QString toString(const ActivityInteraction& interaction);

// How long an activity stays once it rests in the active state.
class ActivityExpiration {
public:
    enum class Case { afterActive, untilDismissed };

    static constexpr ActivityExpiration afterActive(double seconds) { return ActivityExpiration(Case::afterActive, seconds); }
    static const ActivityExpiration untilDismissed;

    constexpr ActivityExpiration() = default;

    constexpr Case kind() const { return m_case; }
    // The seconds of `afterActive`; none for `untilDismissed`.
    constexpr std::optional<double> seconds() const
    {
        return m_case == Case::afterActive ? std::optional<double>(m_seconds) : std::nullopt;
    }

    constexpr bool operator==(const ActivityExpiration&) const = default;

private:
    constexpr ActivityExpiration(Case c, double seconds = 0) : m_case(c), m_seconds(seconds) {}

    Case m_case = Case::untilDismissed;
    double m_seconds = 0;
};

inline constexpr ActivityExpiration ActivityExpiration::untilDismissed{Case::untilDismissed};

// The timing of one presentation, given to ActivityManager::present and ::reannounce.
struct ActivityLifecycle {
    double signal = 0;         // seconds of the signal beat; 0 or less: no signal beat
    double emerge = 0;         // seconds of the neck beat
    double hold = 0;           // seconds visible before returning
    double returnDuration = 0; // seconds of the returning beat
    bool persists = false;     // rest as active at the end of the beats instead of ending
    bool endsMissed = false;   // stay listed as missed at the end of the beats (unless hovered)

    bool operator==(const ActivityLifecycle&) const = default;
};

} // namespace vesk
