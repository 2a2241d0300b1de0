#pragma once

#include <QString>

namespace vesk {

// The system log (journald or syslog): one entry per trace line, at the default level, never
// redacted, tagged with the application's subsystem and category.
class SystemLog {
public:
    virtual ~SystemLog() = default;
    virtual void write(const QString& subsystem, const QString& category, const QString& text) = 0;
};

} // namespace vesk
