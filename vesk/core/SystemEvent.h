#pragma once

#include "vesk/core/CapabilityState.h"
#include "vesk/core/SystemEventRecords.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace vesk {

// What a provider reports through the event callback it was started with. Events have no equality;
// compare their payloads.
class SystemEvent {
public:
    enum class Case {
        screenshotCaptured,
        volumeChanged,
        batteryChanged,
        timerStarted,
        timerUpdated,
        timerCompleted,
        timerCancelled,
        downloadProgress,
        downloadFinished,
        downloadCancelled,
        capabilityChanged,
    };

    static SystemEvent screenshotCaptured(ScreenshotInfo info) { return {Case::screenshotCaptured, std::move(info)}; }
    static SystemEvent volumeChanged(VolumeInfo info) { return {Case::volumeChanged, std::move(info)}; }
    // The new reading and the one before it (absent for the first).
    static SystemEvent batteryChanged(BatteryInfo info, std::optional<BatteryInfo> previous)
    {
        return {Case::batteryChanged, BatteryChange{std::move(info), std::move(previous)}};
    }
    static SystemEvent timerStarted(TimerInfo info) { return {Case::timerStarted, std::move(info)}; }
    static SystemEvent timerUpdated(TimerInfo info) { return {Case::timerUpdated, std::move(info)}; }
    static SystemEvent timerCompleted(TimerInfo info) { return {Case::timerCompleted, std::move(info)}; }
    static SystemEvent timerCancelled(TimerInfo info) { return {Case::timerCancelled, std::move(info)}; }
    static SystemEvent downloadProgress(DownloadInfo info) { return {Case::downloadProgress, std::move(info)}; }
    static SystemEvent downloadFinished(DownloadInfo info) { return {Case::downloadFinished, std::move(info)}; }
    static SystemEvent downloadCancelled(DownloadInfo info) { return {Case::downloadCancelled, std::move(info)}; }
    static SystemEvent capabilityChanged(CapabilityState state) { return {Case::capabilityChanged, std::move(state)}; }

    Case kind() const { return m_case; }

    // The payload of the event's own case, or null for any other case.
    const ScreenshotInfo* screenshot() const { return std::get_if<ScreenshotInfo>(&m_payload); }
    const VolumeInfo* volume() const { return std::get_if<VolumeInfo>(&m_payload); }
    const BatteryInfo* battery() const;
    const BatteryInfo* previousBattery() const; // null also when the first reading has none before it
    const TimerInfo* timer() const { return std::get_if<TimerInfo>(&m_payload); }       // the four timer cases
    const DownloadInfo* download() const { return std::get_if<DownloadInfo>(&m_payload); } // the three download cases
    const CapabilityState* capabilityState() const { return std::get_if<CapabilityState>(&m_payload); }

private:
    struct BatteryChange {
        BatteryInfo info;
        std::optional<BatteryInfo> previous;
    };
    using Payload = std::variant<ScreenshotInfo, VolumeInfo, BatteryChange, TimerInfo, DownloadInfo, CapabilityState>;

    SystemEvent(Case c, Payload payload) : m_case(c), m_payload(std::move(payload)) {}

    Case m_case;
    Payload m_payload;
};

// The case name: "screenshotCaptured", …, "capabilityChanged".
QString toString(SystemEvent::Case c);
// The event's textual description: its case name, then its payload in parentheses, e.g.
// "batteryChanged(percentage: 20, charging: false, previous: 21)". Traces that print only the case
// name take the text before the first "(". Free text of the user's (file names, labels, device
// names, reasons) is left out, so the text is safe for any trace line.
QString description(const SystemEvent& event);

// The single event output of the registry and every started provider.
using EventSink = std::function<void(const SystemEvent&)>;

} // namespace vesk
