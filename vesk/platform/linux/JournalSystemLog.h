#pragma once

#include "vesk/platform/SystemLog.h"

namespace vesk {

// journald when its socket is there (subsystem and category as fields), else syslog(3).
class JournalSystemLog final : public SystemLog {
public:
    JournalSystemLog();
    ~JournalSystemLog() override;
    void write(const QString& subsystem, const QString& category, const QString& text) override;

private:
    bool m_journal = false;
};

} // namespace vesk
