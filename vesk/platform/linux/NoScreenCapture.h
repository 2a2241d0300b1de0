#pragma once

#include "vesk/platform/ScreenCapture.h"

namespace vesk {

// Where the screen cannot be recorded at all: every start fails at once with the reason, and
// nothing runs.
class NoScreenCapture final : public ScreenCapture {
    Q_OBJECT
public:
    explicit NoScreenCapture(QString reason, QObject* parent = nullptr) : ScreenCapture(parent), m_reason(std::move(reason)) {}

    void start(const QString&) override { emit failed(m_reason); }
    void stop() override {}
    void kill() override {}
    std::optional<QString> ownWindowsAlwaysIncluded() const override { return std::nullopt; }
    std::optional<QString> unavailable() const override { return m_reason; }

private:
    QString m_reason;
};

} // namespace vesk
