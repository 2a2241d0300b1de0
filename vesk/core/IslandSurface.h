#pragma once

#include "vesk/core/Activity.h"
#include "vesk/core/HomeTab.h"
#include "vesk/core/Pill.h"
#include "vesk/core/WingsLayout.h"

#include <QString>

#include <optional>
#include <variant>

namespace vesk {

// An activity is settled when it re-announces or rests (active, completed or missed); otherwise it
// is still entering.
bool isSettled(const Activity& activity);

// What the island body shows. Two surfaces are equal when they are the same case with equal
// payloads (a detail card's level takes part, a home surface compares its tab).
//
//     IslandSurface::compact(activity), IslandSurface::detail(activity, 1), IslandSurface::resting()
class IslandSurface {
public:
    enum class Kind { hud, compact, wings, detail, home, resting, dropApproach, dropZones };

    static IslandSurface hud(const HUDPresentation& hud) { return IslandSurface(Hud{hud}); }
    static IslandSurface compact(const Activity& activity) { return IslandSurface(Compact{activity}); }
    static IslandSurface wings(const WingsContent& content) { return IslandSurface(Wings{content}); }
    static IslandSurface detail(const Activity& activity, int level) { return IslandSurface(Detail{activity, level}); }
    static IslandSurface home(HomeTab tab) { return IslandSurface(Home{tab}); }
    static IslandSurface resting() { return IslandSurface(Resting{}); }
    static IslandSurface dropApproach() { return IslandSurface(DropApproach{}); }
    static IslandSurface dropZones() { return IslandSurface(DropZones{}); }

    IslandSurface() = default; // resting

    Kind kind() const { return Kind(m_value.index()); }
    bool is(Kind kind) const { return this->kind() == kind; }

    // The head-up display of `hud`; null otherwise.
    const HUDPresentation* hudPresentation() const;
    // The activity of `compact` or `detail`; null otherwise.
    const Activity* activity() const;
    // The content of `wings`; null otherwise.
    const WingsContent* wingsContent() const;
    // The level of `detail`.
    std::optional<int> detailLevel() const;
    // The tab of `home`.
    std::optional<HomeTab> homeTab() const;

    // Names what is shown without its changing details: "hud", "compact-<id>-settled" or
    // "compact-<id>-entrance", "wings-<ids, '~' before each one not settled>", "detail-<id>",
    // "home", "resting", "drop-approach", "drop-zones".
    QString identity() const;

    bool operator==(const IslandSurface&) const = default;

private:
    struct Hud {
        HUDPresentation hud;
        bool operator==(const Hud&) const = default;
    };
    struct Compact {
        Activity activity;
        bool operator==(const Compact&) const = default;
    };
    struct Wings {
        WingsContent content;
        bool operator==(const Wings&) const = default;
    };
    struct Detail {
        Activity activity;
        int level = 0;
        bool operator==(const Detail&) const = default;
    };
    struct Home {
        HomeTab tab = HomeTab::music;
        bool operator==(const Home&) const = default;
    };
    struct Resting {
        bool operator==(const Resting&) const = default;
    };
    struct DropApproach {
        bool operator==(const DropApproach&) const = default;
    };
    struct DropZones {
        bool operator==(const DropZones&) const = default;
    };
    // Alternatives in the order of Kind.
    using Value = std::variant<Hud, Compact, Wings, Detail, Home, Resting, DropApproach, DropZones>;

    template <class T>
    explicit IslandSurface(T value) : m_value(std::move(value)) {}

    Value m_value = Resting{};
};

QString toString(IslandSurface::Kind kind);

} // namespace vesk
