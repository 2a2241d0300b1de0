#pragma once

#include "vesk/core/Preferences.h"

#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace vesk {

// Urgency of a pill; a smaller raw value is more urgent and sorts first.
enum class Tier : int {
    critical = 1, // pre-empts a showing pill that is not itself critical
    live = 2,
    media = 3,
    transient = 4, // short confirmations
    ambient = 5,
};

QString toString(Tier tier);
// 1…5 give a tier; any other number gives none.
std::optional<Tier> tierFromRawValue(int rawValue);
inline int rawValue(Tier tier) { return int(tier); }

// Colour vocabulary of pills and of the compact pill's lead; the island views give each a colour.
enum class Tint { neutral, green, red, amber, orange, indigo, blue };

QString toString(Tint tint);

// What clicking a pill does. The only case opens a file with the default application; the views
// show a thumbnail of it as the pill's lead picture.
struct PillAction {
    enum class Case { openFile };

    static PillAction openFile(const QUrl& url) { return PillAction{Case::openFile, url}; }

    Case kind = Case::openFile;
    QUrl url = {};

    bool operator==(const PillAction&) const = default;
};

// A small button at a pill's trailing edge.
struct PillTrailingButton {
    QString symbol = {};
    QString accessibilityLabel = {};

    bool operator==(const PillTrailingButton&) const = default;
};

// One transient pill beside the notch. Every pill built gets a fresh id, so two pills built from the
// same arguments differ while a copy equals its original. A pill built without a hold stays for
// 3 s scaled by the pill-duration preference of that moment.
//
//     PillPresentation{.sourceKey = "airdrop", .symbol = "checkmark.circle.fill", .title = "Sent", …}
struct PillPresentation {
    QUuid id = QUuid::createUuid();
    QString sourceKey = {}; // producer slot: a newer pill with the same key replaces the older one
    QString symbol = {}; // lead glyph
    QString title = {};
    std::optional<QString> subtitle = std::nullopt; // absent: a one-line pill
    Tint tint = Tint::neutral;
    Tier tier = Tier::transient;
    double hold = 3.0 * pillDurationFactor(); // seconds on show, from the moment it is shown
    std::optional<PillAction> action = std::nullopt; // absent: a click only dismisses
    std::optional<PillTrailingButton> trailing = std::nullopt;
    std::optional<double> level = std::nullopt; // 0…1: the views draw a battery gauge instead of the glyph

    bool operator==(const PillPresentation&) const = default;
};

// One head-up display drawn in the island's wings.
struct HUDPresentation {
    enum class Kind {
        volume,     // output volume: level, mute flag, device name
        brightness, // same fields
        copied,     // clipboard confirmation: level 0, not muted, no device name
    };

    Kind kind = Kind::volume;
    float level = 0; // 0…1
    bool muted = false;
    QString deviceName = {};

    bool operator==(const HUDPresentation&) const = default;
};

QString toString(HUDPresentation::Kind kind);

// The event engine's timing constants.
struct Timing final {
    Timing() = delete;

    static constexpr double criticalHold = 8.0; // hold of the low-battery pill, not scaled
    static constexpr double pillGap = 0.4;      // between a dismissed pill and the next waiting one
    static constexpr double dwell = 1.6;        // a head-up display lingers this long after its last update
    static constexpr int maxQueued = 3;         // most pills that may wait
};

} // namespace vesk
