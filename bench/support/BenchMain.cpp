// Benchmark entry: a QApplication on the offscreen platform, with every XDG root and the settings
// store inside a temporary folder, like the tests, so a run never touches the real home.
#include "vesk/core/Defaults.h"
#include "vesk/core/FileLocations.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.path()));
    QApplication app(argc, argv);
    vesk::FileLocations::setTestRoot(root.path());
    vesk::Defaults defaults(root.filePath(QStringLiteral("defaults.json")));
    vesk::Defaults screenCapture(root.filePath(QStringLiteral("screencapture.json")));
    vesk::Defaults::installStandard(&defaults);
    vesk::Defaults::installScreenCapture(&screenCapture);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    vesk::Defaults::installStandard(nullptr);
    vesk::Defaults::installScreenCapture(nullptr);
    return 0;
}
