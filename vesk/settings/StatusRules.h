#pragma once

#include "vesk/settings/Checks.h"
#include "vesk/settings/Feature.h"

#include <QStringList>

#include <optional>

namespace vesk {

class CapabilityRegistry;

// The Status pane's model: the four groups of features (nineteen where Apple's apps are here) and
// the rules that give each its status, a pure function of what the pane knows when it renders.
namespace StatusRules {

enum class NowPlaying { off, running, failed };

struct BrowserSource {
    QString name;
    bool optedIn = false;
    QString unavailable; // why its tabs cannot be read here; empty when they can
};

struct Inputs {
    Checks checks;
    const CapabilityRegistry* registry = nullptr;
    bool notificationsEnabled = true;
    bool volumeKeysEnabled = false;
    QString volumeKeysRefusal; // why the keys, though asked for, stay the desktop's
    QString volumeKeysReach;   // when the keys reach vesk only part of the time (empty: always)
    QString noFileSending;     // why dropped files cannot be sent on from the tray
    // Apple's own apps and their scripting are here: iMessage replies, Apple Music, FaceTime calls
    // declined with a message, browser tabs read by script. Where they aren't (Linux), their rows
    // give way to what this desktop has.
    bool appleEvents = true;
    QList<BrowserSource> browsers;
    std::optional<NowPlaying> nowPlaying; // none: no system-wide source exists
};

QList<FeatureGroup> groups(const Inputs& inputs);

Feature::Status automationStatus(AutomationStatus status, const QString& bundleID, const QString& app);
Feature::Status capabilityStatus(const CapabilityState& state);
Feature::Status nowPlayingStatus(std::optional<NowPlaying> status);
Feature::Status accessibilityStatus(const Checks& checks);
// "From Safari and Firefox", or the line for no opted-in browser.
QString browserMediaLine(const QList<BrowserSource>& browsers);

// The Summary's two lines.
QString summaryCount(const QList<Feature>& features);
QString summaryNeeds(const QList<Feature>& features);
// The row's second line and the chip's label.
QString detail(const Feature& feature);
QString chipLabel(const Feature::Status& status);

} // namespace StatusRules
} // namespace vesk
