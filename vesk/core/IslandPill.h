#pragma once

#include "vesk/core/Activity.h"
#include "vesk/core/Pill.h"

#include <QString>

#include <variant>

namespace vesk {

// The pill beside the island: an activity in its neck, visible or returning beat (or completed with
// a completion line), or an event-engine pill that is on show (`returning` false) or leaving after
// the engine withdrew it (`returning` true). Equal when the same case holds equal payloads and, for
// an engine pill, equal `returning` flags.
class IslandPill {
public:
    enum class Kind { activity, legacy };

    static IslandPill ofActivity(const Activity& activity) { return IslandPill(activity); }
    static IslandPill legacy(const PillPresentation& pill, bool returning) { return IslandPill(Legacy{pill, returning}); }

    Kind kind() const { return Kind(m_value.index()); }
    bool is(Kind kind) const { return this->kind() == kind; }

    // The activity of an activity pill; null for an engine pill.
    const Activity* activity() const { return std::get_if<Activity>(&m_value); }
    // The engine pill; null for an activity pill.
    const PillPresentation* legacyPill() const;
    // An engine pill that is leaving; false for an activity pill.
    bool returning() const;

    // "activity-<id>", or "legacy-<UUID in upper case, 8-4-4-4-12>"; `returning` is not part of it.
    QString identity() const;

    bool operator==(const IslandPill&) const = default;

private:
    struct Legacy {
        PillPresentation pill;
        bool returning = false;
        bool operator==(const Legacy&) const = default;
    };
    // Alternatives in the order of Kind.
    using Value = std::variant<Activity, Legacy>;

    template <class T>
    explicit IslandPill(T value) : m_value(std::move(value)) {}

    Value m_value;
};

QString toString(IslandPill::Kind kind);

} // namespace vesk
