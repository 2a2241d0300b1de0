#include "vesk/app/SingleInstance.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "vesk/core/FileLocations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include <csignal>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vesk::test::single_instance_test {
namespace {

using namespace std::chrono;
using Held = std::unique_ptr<SingleInstance>;
using Another = SingleInstance::AnotherInstance;

// A second process holding the lock, the way a running copy does.
class Holder {
public:
    explicit Holder(const QString& lockPath)
    {
        m_process.start(test::fixtureProgram(QStringLiteral("lock_holder")), {lockPath});
        m_process.waitForStarted();
        while (!m_process.readAllStandardOutput().contains("locked") && m_process.waitForReadyRead(test::patienceMs)) {
        }
    }
    ~Holder() { kill(); }
    qint64 pid() const { return m_process.processId(); }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(test::patienceMs);
    }

private:
    QProcess m_process;
};

// How many process file descriptors of `pid` this process holds.
int pidfdsOf(qint64 pid)
{
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (!QFileInfo(fds.filePath(fd)).symLinkTarget().contains(QLatin1String("pidfd")))
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (info.open(QIODevice::ReadOnly)
            && info.readAll().contains("\nPid:\t" + QByteArray::number(pid) + '\n'))
            ++count;
    }
    return count;
}

TEST(SingleInstance, ASecondAcquireIsRefusedUntilTheFirstIsReleased)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run/vesk.lock"));
    auto first = SingleInstance::acquire({}, path);
    ASSERT_TRUE(std::holds_alternative<Held>(first));
    EXPECT_EQ(std::get<Held>(first)->lockPath(), path);
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    auto second = SingleInstance::acquire({}, path);
    ASSERT_TRUE(std::holds_alternative<Another>(second));
    EXPECT_EQ(std::get<Another>(second), (Another{::getpid(), QCoreApplication::applicationFilePath()}));

    std::get<Held>(first).reset();
    EXPECT_TRUE(std::holds_alternative<Held>(SingleInstance::acquire({}, path)));
}

TEST(SingleInstance, AnotherProcessHoldsTheLockUntilItEnds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vesk.lock"));
    Holder holder(path);
    auto refused = SingleInstance::acquire({}, path);
    ASSERT_TRUE(std::holds_alternative<Another>(refused));
    EXPECT_EQ(std::get<Another>(refused).pid, holder.pid());
    EXPECT_EQ(std::get<Another>(refused).executablePath,
              QFileInfo(test::fixtureProgram(QStringLiteral("lock_holder"))).canonicalFilePath());

    holder.kill(); // SIGKILL: the kernel drops the lock, nothing stale is left
    EXPECT_TRUE(std::holds_alternative<Held>(SingleInstance::acquire({}, path)));
}

// The watchdog's relaunch: the new copy starts while the hung one still holds the lock, and waits
// for it to be killed instead of quitting.
TEST(SingleInstance, ARelaunchedCopyWaitsBoundedForTheOldLock)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vesk.lock"));
    {
        // The holder is killed while the new copy waits: it takes the lock instead of quitting.
        // Its speed is not checked; the outcome shows the path taken.
        Holder dying(path);
        const qint64 pid = dying.pid();
        // The kill comes once the new copy waits on the holder's exit (it holds a process file
        // descriptor of the holder then), not after a guessed time.
        const int before = pidfdsOf(pid);
        std::atomic<bool> sawWait = false;
        std::thread killer([pid, before, &sawWait] {
            const auto deadline = steady_clock::now() + milliseconds(test::patienceMs);
            while (!(sawWait = pidfdsOf(pid) > before) && steady_clock::now() < deadline)
                std::this_thread::sleep_for(2ms);
            ::kill(pid_t(pid), SIGKILL);
        });
        auto outcome = SingleInstance::acquire(SingleInstance::relaunchWait, path);
        killer.join();
        EXPECT_TRUE(sawWait);
        EXPECT_TRUE(std::holds_alternative<Held>(outcome));
    }
    {
        // A holder that stays: the wait ends at its bound and names the holder.
        Holder staying(path);
        const quint64 since = traceMark();
        const auto began = steady_clock::now();
        auto outcome = SingleInstance::acquire(400ms, path);
        EXPECT_GE(steady_clock::now() - began, 400ms);
        ASSERT_TRUE(std::holds_alternative<Another>(outcome));
        EXPECT_EQ(std::get<Another>(outcome).pid, staying.pid());
        // Said once, as the wait begins: a relaunch's watcher knows the new copy is waiting.
        EXPECT_EQ(traceLinesSince(since, QStringLiteral("single instance:")),
                  QStringList{QStringLiteral("single instance: waiting for the copy holding the lock (pid %1)").arg(staying.pid())});
    }
    EXPECT_EQ(SingleInstance::waitRequested({QStringLiteral("vesk")}), 0ms);
    EXPECT_EQ(SingleInstance::waitRequested({QStringLiteral("vesk"), QStringLiteral("--wait-for-lock")}),
              SingleInstance::relaunchWait);
}

// Children started while the lock is held (the banner helper, script runners, a relaunched copy)
// must not keep it alive after we let go.
TEST(SingleInstance, ChildrenDoNotInheritTheLock)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vesk.lock"));
    auto held = SingleInstance::acquire({}, path);
    ASSERT_TRUE(std::holds_alternative<Held>(held));

    const QString fixture = dir.filePath(QStringLiteral("hang.json"));
    QFile file(fixture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{"hang", true}}).toJson());
    file.close();
    QProcess child;
    child.start(test::fixtureProgram(QStringLiteral("fake_script_runner")), {fixture, QStringLiteral("-e"), QString()});
    ASSERT_TRUE(child.waitForStarted());

    std::get<Held>(held).reset();
    EXPECT_TRUE(std::holds_alternative<Held>(SingleInstance::acquire({}, path)));
    child.kill();
    child.waitForFinished();
}

TEST(SingleInstance, AnUnusableLockFolderIsReported)
{
    auto outcome = SingleInstance::acquire({}, QStringLiteral("/dev/null/vesk.lock"));
    ASSERT_TRUE(std::holds_alternative<SingleInstance::Unavailable>(outcome));
    EXPECT_TRUE(std::get<SingleInstance::Unavailable>(outcome).reason.startsWith(QStringLiteral("cannot open /dev/null/vesk.lock: ")));
}


// Without XDG_RUNTIME_DIR the lock goes under the temporary folder, where anyone can make the
// folder first: only a real 0700 folder of ours is used, else the lock is reported unavailable.
TEST(SingleInstance, TheRuntimeFallbackIsUsedOnlyWhenItIsOursAlone)
{
    QTemporaryDir tmp;
    const QString fallback = tmp.filePath(QStringLiteral("vesk-runtime-%1").arg(::getuid()));
    const QByteArray native = QFile::encodeName(fallback);
    struct Case {
        const char* name;
        std::function<void()> plant;
        bool usable;
    };
    std::vector<Case> cases = {
        {"missing: made owner-only", [] {}, true},
        {"ours, 0700", [&] { ASSERT_EQ(::mkdir(native.constData(), 0700), 0); }, true},
        {"open to all",
         [&] {
             ASSERT_EQ(::mkdir(native.constData(), 0700), 0);
             ASSERT_EQ(::chmod(native.constData(), 0777), 0);
         },
         false},
        {"a link to a private folder",
         [&] {
             ASSERT_EQ(::mkdir(QFile::encodeName(tmp.filePath(QStringLiteral("real"))).constData(), 0700), 0);
             ASSERT_TRUE(QFile::link(tmp.filePath(QStringLiteral("real")), fallback));
         },
         false},
        {"a file", [&] { ASSERT_TRUE(QFile(fallback).open(QIODevice::WriteOnly)); }, false},
    };
    if (::geteuid() == 0) // only root can give a folder to another user
        cases.push_back({"another user's, 0700", [&] {
                             ASSERT_EQ(::mkdir(native.constData(), 0700), 0);
                             ASSERT_EQ(::chown(native.constData(), 65534, 65534), 0);
                         },
                         false});
    const QByteArray savedTmp = qgetenv("TMPDIR");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QString savedRoot = QFileInfo(FileLocations::homeDir()).path();
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    qunsetenv("XDG_RUNTIME_DIR");
    FileLocations::setTestRoot({});
    for (const Case& c : cases) {
        QDir(fallback).removeRecursively();
        QFile::remove(fallback);
        c.plant();
        std::unique_ptr<Holder> stranger;
        if (!c.usable && QFileInfo(fallback).isDir()) // the stranger's copy holds a lock in it
            stranger = std::make_unique<Holder>(fallback + QStringLiteral("/vesk.lock"));
        auto outcome = SingleInstance::acquire({}, SingleInstance::defaultLockPath());
        EXPECT_EQ(std::holds_alternative<Held>(outcome), c.usable) << c.name;
        EXPECT_EQ(std::holds_alternative<SingleInstance::Unavailable>(outcome), !c.usable) << c.name;
        if (c.usable) {
            struct stat st {};
            ASSERT_EQ(::lstat(native.constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0700u) << c.name;
        }
    }
    qputenv("TMPDIR", savedTmp);
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    FileLocations::setTestRoot(savedRoot);
}

} // namespace
} // namespace vesk::test::single_instance_test
