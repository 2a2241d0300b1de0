#include "vesk/app/PlatformBackends.h"
#include "vesk/app/ProblemReport.h"
#include "vesk/platform/ScreenCapture.h"

#include <QCoreApplication>

namespace vesk {

ProblemReportSetup ProblemReportSetup::forThisSystem(const PlatformBackends& platform)
{
    ProblemReportSetup setup;
    setup.systemInfo = platform.systemInfo;
    setup.sharing = platform.sharing;
    setup.reveal = platform.reveal;
    setup.displayServer = platform.displayServer;
    if (platform.screenCapture)
        setup.recordingUnavailable = platform.screenCapture->unavailable().value_or(QString());
    // Apport names a report after the crashed executable's path with "/" turned into "_"
    // ("_usr_bin_vesk.1000.crash"). systemd-coredump keeps only memory images, which hold the
    // text the app was showing, so those never go into a report.
    const QString executable = QCoreApplication::applicationFilePath();
    if (!executable.isEmpty()) {
        QString mangled = executable;
        mangled.replace(QLatin1Char('/'), QLatin1Char('_'));
        setup.crashFolders.push_back({QStringLiteral("/var/crash"),
                                      [mangled](const QString& name) {
                                          return name.startsWith(mangled + QLatin1Char('.'))
                                                 && name.endsWith(QLatin1String(".crash"));
                                      },
                                      true});
    }
    return setup;
}

} // namespace vesk
