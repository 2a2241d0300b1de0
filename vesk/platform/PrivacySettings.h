#pragma once

#include <QString>

#include <optional>

namespace vesk {

// The desktop's own settings application, where the user turns a gated permission on: its privacy
// pages by anchor, and whether it runs (so a guidance that launched it can close it again).
class PrivacySettings {
public:
    virtual ~PrivacySettings() = default;
    // Opens the privacy page named by `anchor` ("Privacy_Accessibility", …); false when nothing opened.
    virtual bool openPage(const QString& anchor) = 0;
    virtual bool isRunning() const = 0;
    // The running settings application's process id, for finding its window.
    virtual std::optional<qint64> pid() const = 0;
    virtual void terminate() = 0;
};

} // namespace vesk
