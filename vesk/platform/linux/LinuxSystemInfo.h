#pragma once

#include "vesk/platform/SystemInfo.h"

#include <memory>

namespace vesk {

class DisplayOptions;

// System facts from the kernel's files (DMI in /sys, /proc/cpuinfo, /proc/meminfo), os-release,
// Qt's screen list and the desktop's display options. `root` prefixes every file path (tests
// point it at a folder of sample files); empty reads the real system. Reduce Motion and Reduce
// Transparency are those of `display`, the source the app's own motion follows; without one, the
// portal's settings alone.
class LinuxSystemInfo final : public SystemInfo {
public:
    explicit LinuxSystemInfo(QString root = {}, std::shared_ptr<const DisplayOptions> display = nullptr);

    std::optional<QString> hardwareModel() const override;
    std::optional<QString> processorName() const override;
    quint64 physicalMemoryBytes() const override;
    QString operatingSystem() const override;
    std::vector<ReportScreenInfo> screens() const override;
    std::optional<bool> reduceMotion() const override;
    std::optional<bool> reduceTransparency() const override;
    bool accessibilityTrusted() const override;
    bool screenCaptureAllowed() const override;
    ContactsAuthorization contactsAuthorization() const override;

    // A connector name of a computer's own panel ("eDP-1", "LVDS1", "DSI-1").
    static bool isBuiltInConnector(const QString& name);

private:
    QByteArray readFile(const QString& path) const;
    QString m_root;
    std::shared_ptr<const DisplayOptions> m_display;
};

} // namespace vesk
