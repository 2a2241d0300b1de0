#pragma once

#include "vesk/platform/PrivacySettings.h"

#include <QStringList>

namespace vesk {

// Records the pages it was asked to open; opening one starts the simulated settings application
// unless `opensPages` is off.
class SimPrivacySettings final : public PrivacySettings {
public:
    QStringList anchors;
    bool running = false;
    bool opensPages = true;
    qint64 runningPid = 4242;
    int terminations = 0;

    bool openPage(const QString& anchor) override
    {
        anchors << anchor;
        if (opensPages)
            running = true;
        return opensPages;
    }
    bool isRunning() const override { return running; }
    std::optional<qint64> pid() const override { return running ? std::optional<qint64>(runningPid) : std::nullopt; }
    void terminate() override
    {
        ++terminations;
        running = false;
    }
};

} // namespace vesk
