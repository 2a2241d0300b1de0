// vesk-nowplaying: what MPRIS players report, as JSON lines, and one-shot transport commands.
//   vesk-nowplaying stream [--debounce=<ms>]
//   vesk-nowplaying send 0|1|4|5
//   vesk-nowplaying seek <microseconds>
// Exit status 64 for a bad argument, 2 when there is no session bus.

#include "tools/nowplaying/Mpris.h"
#include "tools/nowplaying/PlayerCommands.h"
#include "tools/nowplaying/PlayerStream.h"
#include "vesk/platform/linux/BusReadLimit.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <charconv>
#include <csignal>
#include <cstring>
#include <string_view>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

bool digitsOnly(std::string_view text)
{
    return !text.empty() && text.size() <= 18 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<long long> parseDigits(std::string_view text)
{
    if (!digitsOnly(text))
        return std::nullopt;
    long long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return nowplaying::exitBadArgument;
    const std::string_view mode = argv[1];
    int debounce = 60;
    std::optional<long long> number;
    if (mode == "stream") {
        for (int i = 2; i < argc; ++i) {
            const std::string_view arg = argv[i];
            constexpr std::string_view option = "--debounce=";
            const auto ms = arg.starts_with(option) ? parseDigits(arg.substr(option.size())) : std::nullopt;
            if (!ms || *ms > 10'000)
                return nowplaying::exitBadArgument;
            debounce = int(*ms);
        }
        // The stream is only worth anything to the process that started it.
        const pid_t parent = getppid();
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent || parent == 1)
            return 0;
    } else if (mode == "send" || mode == "seek") {
        if (argc != 3 || !(number = parseDigits(argv[2])))
            return nowplaying::exitBadArgument;
        if (mode == "send" && *number != 0 && *number != 1 && *number != 4 && *number != 5)
            return nowplaying::exitBadArgument;
    } else {
        return nowplaying::exitBadArgument;
    }

    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return nowplaying::exitNoBus;
    vesk::liftBusReadLimit(bus);
    if (mode == "send")
        return nowplaying::sendCommand(bus, int(*number));
    if (mode == "seek")
        return nowplaying::seekTo(bus, *number);
    nowplaying::PlayerStream stream(bus, debounce);
    stream.start();
    return app.exec();
}
