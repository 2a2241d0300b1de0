/*
 * Answers system queries straight from public fields, with no computation, caching or change
 * signal. A caller assigns a field and the next query returns the new value. The defaults describe
 * a complete machine, apart from an empty screen list and an undetermined contacts answer.
 */
#pragma once

#include "vesk/platform/SystemInfo.h"

namespace vesk {

// System facts set by the test or demo; every field is answered as stored.
class SimSystemInfo final : public SystemInfo {
public:
    std::optional<QString> model = QStringLiteral("Sim Computer 1,1");
    std::optional<QString> processor = QStringLiteral("Sim CPU @ 3.00GHz");
    // 16 GiB: 16 × 1024 × 1024 × 1024 bytes.
    quint64 memoryBytes = 17'179'869'184ULL;
    QString system = QStringLiteral("SimOS 1.0");
    std::vector<ReportScreenInfo> screenList;
    // Three answers are possible: on, off, or no value at all, which is distinct from the default
    // of off.
    std::optional<bool> motion = false;
    std::optional<bool> transparency = false;
    bool accessibility = true;
    bool screenCapture = true;
    ContactsAuthorization contacts = ContactsAuthorization::notDetermined;

    std::optional<QString> hardwareModel() const override { return model; }
    std::optional<QString> processorName() const override { return processor; }
    quint64 physicalMemoryBytes() const override { return memoryBytes; }
    QString operatingSystem() const override { return system; }
    std::vector<ReportScreenInfo> screens() const override { return screenList; }
    std::optional<bool> reduceMotion() const override { return motion; }
    std::optional<bool> reduceTransparency() const override { return transparency; }
    bool accessibilityTrusted() const override { return accessibility; }
    bool screenCaptureAllowed() const override { return screenCapture; }
    ContactsAuthorization contactsAuthorization() const override { return contacts; }
};

} // namespace vesk
