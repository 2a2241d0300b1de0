#pragma once

#include "vesk/platform/PrivacySettings.h"

namespace vesk {

// Linux desktops have no privacy pages to send the user to: nothing opens and nothing ever runs.
class NoPrivacySettings final : public PrivacySettings {
public:
    bool openPage(const QString&) override { return false; }
    bool isRunning() const override { return false; }
    std::optional<qint64> pid() const override { return std::nullopt; }
    void terminate() override {}
};

} // namespace vesk
