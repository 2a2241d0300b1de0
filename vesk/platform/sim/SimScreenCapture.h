#pragma once

#include "vesk/platform/ScreenCapture.h"

#include <QStringList>

namespace vesk {

// A screen recording scripted by tests: it records the requests and emits what the test says.
class SimScreenCapture final : public ScreenCapture {
    Q_OBJECT
public:
    using ScreenCapture::ScreenCapture;

    QStringList starts; // movie paths asked for
    int stops = 0;
    int kills = 0;
    bool running = false;
    std::optional<QString> alwaysIncludesOwnWindows; // none: leaves them out on request
    std::optional<QString> unavailableReason;        // none: recordings start

    void start(const QString& moviePath) override
    {
        starts << moviePath;
        running = true;
    }
    void stop() override { ++stops; }
    void kill() override
    {
        ++kills;
        if (running) {
            running = false;
            emit failed(QStringLiteral("killed"));
        }
    }

    std::optional<QString> ownWindowsAlwaysIncluded() const override { return alwaysIncludesOwnWindows; }
    std::optional<QString> unavailable() const override { return unavailableReason; }

    void firstFrame() { emit capturing(); }
    void finish()
    {
        running = false;
        emit finished();
    }
    void fail(const QString& reason)
    {
        running = false;
        emit failed(reason);
    }
};

} // namespace vesk
