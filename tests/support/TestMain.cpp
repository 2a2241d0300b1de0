// Test entry: a QApplication on the offscreen platform, every XDG root inside a temporary folder so
// no test touches the real home, the test-runner switch set before anything traces, and the display
// options switched by the standard store's test keys.
#include "vesk/core/FileLocations.h"
#include "vesk/island/motion/VeskMotion.h"
#include "vesk/platform/sim/SimDisplayOptions.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    qputenv("VESK_UNDER_TESTS", "1");
    qputenv("VESK_BINARY_DIR", VESK_TEST_BINARY_DIR);
    qputenv("VESK_FIXTURES", VESK_TEST_FIXTURES_DIR);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.path()));
    QApplication app(argc, argv);
    vesk::FileLocations::setTestRoot(root.path());
    vesk::SimDisplayOptions displayOptions;
    vesk::VeskMotion::display().follow(&displayOptions);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
