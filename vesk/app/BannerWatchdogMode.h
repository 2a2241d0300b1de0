#pragma once

#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

namespace vesk {

// The banner-restoring helper: a second copy of vesk started with "--banner-watchdog <pid>" that
// waits for that process to end, puts hidden notification banners back and exits.
namespace BannerWatchdogMode {

inline constexpr auto flag = "--banner-watchdog";

struct Request {
    qint64 pid = 0;
};
struct Refusal {
    QString message;
};

// Reads the command line. No flag: nullopt (normal start). The flag with anything but a positive
// number in plain decimal digits (no sign, space or leading zero) is refused: a helper must never
// watch the wrong process.
std::optional<std::variant<Request, Refusal>> parse(const QStringList& arguments);

// Runs the helper until the watched process has exited (at once when it is already gone), then
// calls `restoreBanners` and returns the exit status. Needs a QCoreApplication; waits without
// polling (pidfd) where the kernel supports it.
int run(qint64 pid, const std::function<void()>& restoreBanners);

// Starts the helper for this process: our own executable, stdout and stderr to the null device.
// Failures are ignored; the helper is never stopped by us.
void launchForThisProcess();

} // namespace BannerWatchdogMode
} // namespace vesk
