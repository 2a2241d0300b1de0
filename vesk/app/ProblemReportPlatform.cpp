// The problem report's backends on this system: the one place they are chosen.
#include "vesk/app/ProblemReport.h"

#include "vesk/platform/linux/FileManagerReveal.h"
#include "vesk/platform/linux/LinuxSystemInfo.h"
#include "vesk/platform/linux/XdgEmailSharing.h"

#include <QCoreApplication>

namespace vesk {

ProblemReportSetup ProblemReportSetup::forThisSystem()
{
    ProblemReportSetup setup;
    setup.systemInfo = std::make_shared<LinuxSystemInfo>();
    setup.sharing = std::make_shared<XdgEmailSharing>();
    setup.reveal = std::make_shared<FileManagerReveal>();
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
