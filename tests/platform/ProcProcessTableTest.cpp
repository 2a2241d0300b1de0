#include "support/TestSupport.h"
#include "vesk/platform/linux/ProcProcessTable.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace vesk::test::ProcProcessTableTest {

TEST(ProcProcessTable, EndsOnlyProcessesWithTheseLeadingArguments)
{
    // Two copies of one program streaming: the one at the path asked for, and one whose path only
    // starts like it.
    QTemporaryDir dir;
    const QString program = dir.filePath("vesk-nowplaying");
    const QString longer = program + "-old";
    ASSERT_TRUE(QFile::copy(fixtureProgram("fake_nowplaying_adapter"), program));
    ASSERT_TRUE(QFile::copy(fixtureProgram("fake_nowplaying_adapter"), longer));
    const QString script = dir.filePath("hang");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hang\n");
    file.close();
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("FAKE_NOWPLAYING_SCRIPT", script);
    QProcess stream;
    QProcess other;
    for (QProcess* p : {&stream, &other}) {
        p->setProcessEnvironment(env);
        p->setArguments({"stream", "--debounce=60"});
    }
    stream.setProgram(program);
    other.setProgram(longer);
    stream.start();
    other.start();
    ASSERT_TRUE(stream.waitForStarted(patienceMs) && other.waitForStarted(patienceMs));
    ProcProcessTable table;
    EXPECT_EQ(table.terminateMatching({program + "-other", "stream"}), 0);
    EXPECT_EQ(table.terminateMatching({program, "stream"}), 1);
    EXPECT_TRUE(stream.waitForFinished(patienceMs));
    EXPECT_EQ(stream.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished(patienceMs);
    EXPECT_EQ(table.terminateMatching({}), 0);
}

} // namespace vesk::test::ProcProcessTableTest
