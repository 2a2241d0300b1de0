#pragma once

// A test that needs Qt on a real X server, while its own process is bound to the offscreen
// platform: it starts a private Xvfb and runs itself again in a child on that display; the child,
// marked by a switch in its environment, does the checks.
#include "platform/PrivateServices.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace vesk::test {

// True in the child copy, which goes on with the checks.
inline bool inXvfbChild(const char* childSwitch) { return !qEnvironmentVariableIsEmpty(childSwitch); }

// Runs the test `testName` (Suite.Name) again in a child on a fresh Xvfb of `screen`
// ("WIDTHxHEIGHTxDEPTH"); the child must pass that one test and skip nothing.
inline void runInXvfbChild(const char* childSwitch, const QString& testName, const QString& screen)
{
    VESK_REQUIRE_TOOL(findTool("Xvfb"), "Xvfb");
    PrivateX x(screen);
    ASSERT_FALSE(x.display.isEmpty()) << "Xvfb did not start: " << x.server.readAllStandardError().toStdString();

    QProcess child;
    QProcessEnvironment env = x.env();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(childSwitch), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testName});
    const bool finished = child.waitForFinished(2 * patienceMs);
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (!finished) {
        child.kill();
        child.waitForFinished(patienceMs);
    }
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("SKIPPED"))) << output.toStdString();
}

} // namespace vesk::test
