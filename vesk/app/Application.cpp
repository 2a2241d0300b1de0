#include "vesk/app/Application.h"

#include "vesk/app/AppDelegate.h"
#include "vesk/app/AppTrace.h"
#include "vesk/app/BannerWatchdogMode.h"
#include "vesk/app/DisplayCheck.h"
#include "vesk/app/MenuBarPanelHost.h"
#include "vesk/app/PlatformBackends.h"
#include "vesk/app/ProblemReportDialog.h"
#include "vesk/app/UnixSignals.h"
#include "vesk/app/WakeCount.h"
#include "vesk/core/Defaults.h"
#include "vesk/core/DiagnosticsLog.h"
#include "vesk/island/drawing/VeskStyle.h"
#include "vesk/notifications/BannerRestore.h"
#include "vesk/platform/Accessibility.h"
#include "vesk/platform/DisplayServer.h"
#include "vesk/platform/Screens.h"

#include <QApplication>
#include <QToolTip>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vesk {

namespace {

void printLine(const QString& message)
{
    const QByteArray text = message.toLocal8Bit() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
}

int runBannerWatchdog(int argc, char** argv, const BannerWatchdogMode::Request& request)
{
    QCoreApplication helper(argc, argv);
    PlatformBackends platform = PlatformBackends::forBannerWatchdog();
    return BannerWatchdogMode::run(request.pid, [&platform] { restoreBanners(*platform.accessibility, *platform.screens); });
}

} // namespace

int runApplication(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The helper mode is decided before anything of the application exists.
    if (auto helper = BannerWatchdogMode::parse(arguments)) {
        if (const auto* refusal = std::get_if<BannerWatchdogMode::Refusal>(&*helper)) {
            printLine(refusal->message);
            return 2;
        }
        return runBannerWatchdog(argc, argv, std::get<BannerWatchdogMode::Request>(*helper));
    }
    // Qt would abort inside QApplication's constructor.
    if (const auto problem = DisplayCheck::problem(arguments, *PlatformBackends::displayServerOfThisSession())) {
        printLine(*problem);
        return 2;
    }
    if (const auto warning = DisplayCheck::notX11(arguments))
        printLine(*warning);
    // X11 unless the user chose otherwise: Qt itself would pick its wayland plugin on a Wayland
    // session. Asked for on the command line Qt reads (and strips), not in the environment, so the
    // programs vesk starts still choose for themselves.
    static char platformOption[] = "-platform";
    static char xcb[] = "xcb";
    std::vector<char*> qtArguments(argv, argv + argc);
    if (!DisplayCheck::requestedPlatform(arguments))
        qtArguments.insert(qtArguments.begin() + std::min(argc, 1), {platformOption, xcb});
    qtArguments.push_back(nullptr);
    int qtArgumentCount = int(qtArguments.size()) - 1;

    // Qt's shared-memory uploads to the X server wait for it (a round trip) before each repaint of a
    // region still being uploaded, which a moving spectrum repaints on every frame; plain uploads
    // cost a third less there and the same for large repaints. A user's own setting wins.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(qtArgumentCount, qtArguments.data());
    QApplication::setApplicationName(QStringLiteral("vesk"));
    QApplication::setOrganizationDomain(QStringLiteral("vesk.app"));
    // An agent: closing its last window must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    // Tooltips show over the island's dark material as often as over a window: its colours.
    QToolTip::setPalette(VeskStyle::materialPalette());
    const std::unique_ptr<WakeCount> wakeCount = WakeCount::fromEnvironment();

    UnixSignals unixSignals;
    QObject::connect(&unixSignals, &UnixSignals::quitRequested, &app, [](int) { QCoreApplication::quit(); });

    // Outlives the delegate, which runs on it. What the notification server runs on comes first,
    // and the launch begins with the server: applications are answered while the rest is built.
    PlatformBackends platform = PlatformBackends::forNotificationServing();
    Trace::setSystemLog(platform.systemLog);
    Defaults::standard();
    AppDelegate delegate;
    AppDelegate::Options options;
    options.arguments = arguments;
    options.platform = &platform;
    options.quitRequested = [] { return UnixSignals::requested(); };
    if (delegate.beginLaunching(options) == AppDelegate::LaunchOutcome::anotherInstance) {
        flushDiagnosticsLog();
        return 0;
    }
    platform.addTheRestOfThisSystem();

    const AppDelegate::LaunchOutcome outcome = delegate.applicationDidFinishLaunching(options);
    if (outcome == AppDelegate::LaunchOutcome::anotherInstance) {
        flushDiagnosticsLog();
        return 0;
    }
    if (outcome == AppDelegate::LaunchOutcome::quitRequested) {
        delegate.applicationWillTerminate();
        flushDiagnosticsLog();
        return 0;
    }
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    QObject::connect(&delegate, &AppDelegate::reportProblemRequested, &delegate,
                     [&platform] { reportProblem(ProblemReportSetup::forThisSystem(platform)); });
    MenuBarPanelHost menuBar(delegate.makeMenuBarPanelModel());

    const int code = app.exec();
    flushDiagnosticsLog();
    return code;
}

} // namespace vesk
