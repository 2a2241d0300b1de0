#include "vesk/app/Application.h"

#include "vesk/app/AppTrace.h"
#include "vesk/app/UnixSignals.h"
#include "vesk/core/Defaults.h"
#include "vesk/core/DiagnosticsLog.h"
#include "vesk/platform/linux/JournalSystemLog.h"

#include <QApplication>

namespace vesk {

int runApplication(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vesk"));
    QApplication::setOrganizationDomain(QStringLiteral("vesk.app"));
    // An agent: closing its last window must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    Trace::setSystemLog(std::make_shared<JournalSystemLog>());
    Defaults::standard();

    UnixSignals unixSignals;
    QObject::connect(&unixSignals, &UnixSignals::quitRequested, &app, [](int) { QCoreApplication::quit(); });

    Trace::launched(QString::fromLatin1(bundleIdentifier), appVersionText());

    const int code = app.exec();
    flushDiagnosticsLog();
    return code;
}

} // namespace vesk
