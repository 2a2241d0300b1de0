// The clipboard history over the real X11 clipboard: xclip and a fixture owner copy on a private
// Xvfb; the checks run in a child copy of this test program bound to that display (this process
// is bound to the offscreen platform).
#include "home/ClipboardTestSupport.h"
#include "platform/PrivateServices.h"
#include "support/TestSupport.h"
#include "vesk/core/Defaults.h"
#include "vesk/platform/linux/QtPasteboard.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test::clipboard_x11_test {

using Item = ClipboardStore::Item;

namespace {

constexpr auto childSwitch = "VESK_CLIPBOARD_X11_CHILD";

// Runs a client to its end while this process's event loop keeps answering the X server.
QByteArray run(const QString& program, const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(patienceMs))
        return "(did not start)";
    if (!input.isNull()) {
        p.write(input);
        p.closeWriteChannel();
    }
    if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, patienceMs))
        return "(did not end)";
    return p.readAllStandardOutput();
}

// A program that keeps the clipboard until another takes it: the fixture, or xclip in the
// foreground ("-quiet"; by default it forks after connecting, and the process the X server knows
// is gone by the time anyone asks).
struct Owner {
    QProcess process;
    explicit Owner(const QStringList& args)
    {
        process.start(fixtureProgram("clipboard_owner"), args);
        waitUntilOwning();
    }
    Owner(const QString& xclip, const QByteArray& input)
    {
        process.start(xclip, {"-selection", "clipboard", "-quiet"});
        process.write(input);
        process.closeWriteChannel(); // it then owns the clipboard; the change shows when
    }
    QByteArray out;
    void waitUntilOwning()
    {
        const bool done = QTest::qWaitFor(
            [&] {
                out += process.readAllStandardOutput();
                return out.contains("owning") || process.state() == QProcess::NotRunning;
            },
            patienceMs);
        EXPECT_TRUE(done && out.contains("owning"));
    }
    ~Owner()
    {
        process.kill();
        process.waitForFinished(patienceMs);
    }
    void waitUntilAsked()
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                out += process.readAllStandardOutput();
                return out.contains("asked");
            },
            patienceMs));
    }
};

bool inChild() { return !qEnvironmentVariableIsEmpty(childSwitch); }

// Runs the named test again in a child bound to a private Xvfb.
void runInChildOnX(const char* test)
{
    const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    VESK_REQUIRE_TOOL(xclip, "xclip");
    PrivateX x;
    VESK_REQUIRE_TOOL(x.display, "Xvfb");
    QProcess child;
    QProcessEnvironment env = x.env();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(childSwitch), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ClipboardOnX11.") + QLatin1String(test)});
    const bool finished = child.waitForFinished(4 * patienceMs);
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

// Whether the main thread runs a call queued now: it would not while a transfer held it.
bool mainThreadAnswers()
{
    bool answered = false;
    QMetaObject::invokeMethod(qApp, [&] { answered = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&] { return answered; }, patienceMs);
}

} // namespace

TEST(ClipboardOnX11, RecordsOtherApplicationsCopiesAndNeverItsOwn)
{
    if (!inChild())
        return runInChildOnX("RecordsOtherApplicationsCopiesAndNeverItsOwn");

    const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    QDir(FileLocations::historyDir()).removeRecursively();
    QtPasteboard pasteboard;
    ManualScheduler scheduler;
    QStringList ignored;
    ClipboardStore::Environment env;
    env.pasteboard = &pasteboard;
    env.scheduler = &scheduler;
    env.now = systemClock();
    env.ignoredApps = [&] { return ignored; };
    ClipboardStore store(std::move(env));
    int copies = 0;
    store.onCopy = [&] { ++copies; };
    // Waits for the clipboard to change after the count it was given.
    const auto changedAfter = [&](qint64 count) {
        return QTest::qWaitFor([&] { return pasteboard.changeCount() > count; }, patienceMs);
    };
    qint64 mark = 0;

    std::vector<std::unique_ptr<Owner>> owners;
    // Text from xclip, judged by the owning program.
    mark = pasteboard.changeCount();
    owners.push_back(std::make_unique<Owner>(xclip, "hello vesk"));
    ASSERT_TRUE(changedAfter(mark));
    EXPECT_EQ(pasteboard.changeOwner(), QStringLiteral("xclip"));
    store.poll();
    ASSERT_EQ(store.items.value().size(), 1);
    EXPECT_EQ(textOf(store.items.value()[0]), "hello vesk");
    EXPECT_EQ(store.items.value()[0].appBundleID, QStringLiteral("xclip"));

    // Put back: the clipboard serves it, and our own change is counted once and never recorded.
    const qint64 before = pasteboard.changeCount();
    store.copy(store.items.value()[0]);
    EXPECT_EQ(pasteboard.changeCount(), before + 1);
    EXPECT_EQ(run(xclip, {"-selection", "clipboard", "-o"}), "hello vesk");
    store.poll();
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(store.items.value().size(), 1);

    // An ignored program, then a password manager's secret hint: nothing recorded.
    ignored = {QStringLiteral("xclip")};
    mark = pasteboard.changeCount();
    owners.push_back(std::make_unique<Owner>(xclip, "ignored"));
    ASSERT_TRUE(changedAfter(mark));
    store.poll();
    ignored.clear();
    // Each owner stays until the next one takes the clipboard over (and then leaves by itself), so
    // no owner's disappearance counts as a change in between.
    mark = pasteboard.changeCount();
    owners.push_back(std::make_unique<Owner>(QStringList{"secret", "hunter2"}));
    ASSERT_TRUE(changedAfter(mark));
    store.poll();
    EXPECT_EQ(copies, 1);

    // An owner that never answers: one stalled read, nothing recorded; the next copy counts.
    mark = pasteboard.changeCount();
    owners.push_back(std::make_unique<Owner>(QStringList{"silent"}));
    ASSERT_TRUE(changedAfter(mark));
    store.poll();
    EXPECT_TRUE(pasteboard.lastReadTimedOut());
    EXPECT_EQ(copies, 1);
    mark = pasteboard.changeCount();
    owners.push_back(std::make_unique<Owner>(QStringList{"text", "after the silence"}));
    ASSERT_TRUE(changedAfter(mark));
    store.poll();
    ASSERT_EQ(copies, 2);
    EXPECT_EQ(textOf(store.items.value()[0]), "after the silence");
    EXPECT_EQ(store.items.value()[0].appBundleID, QStringLiteral("clipboard_owner"));

    // An image: its file holds the copied bytes exactly.
    QTemporaryDir dir;
    const QByteArray png = pngBytes(320, 200, Qt::blue);
    QFile source(dir.filePath("copied.png"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write(png);
    source.close();
    mark = pasteboard.changeCount();
    run(xclip, {"-selection", "clipboard", "-t", "image/png", "-i", source.fileName()});
    ASSERT_TRUE(changedAfter(mark));
    store.poll();
    ASSERT_EQ(copies, 3);
    const Item image = store.items.value()[0];
    ASSERT_TRUE(std::holds_alternative<Item::Image>(image.content));
    store.waitForSaves();
    QFile saved(QDir(FileLocations::historyDir()).filePath(ClipboardStore::imageFileName(image.id)));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), png);
}

// Owners that keep a transfer waiting, or take the clipboard back every 10 ms: the transfers wait
// on their own thread while the main thread keeps answering, and a silent owner's copy is never
// recorded.
TEST(ClipboardOnX11, SlowAndRestlessOwnersNeverHoldTheMainThread)
{
    if (!inChild())
        return runInChildOnX("SlowAndRestlessOwnersNeverHoldTheMainThread");

    QDir(FileLocations::historyDir()).removeRecursively();
    // Waits longer than the test's own patience: a transfer stays open until its owner answers,
    // quits or gives the clipboard up.
    QtPasteboard pasteboard(nullptr, 4 * patienceMs);
    ManualScheduler scheduler;
    ClipboardStore::Environment env;
    env.pasteboard = &pasteboard;
    env.scheduler = &scheduler;
    env.now = systemClock();
    env.ignoredApps = [] { return QStringList(); };
    ClipboardStore store(std::move(env));
    const auto changedAfter = [&](qint64 count) {
        return QTest::qWaitFor([&] { return pasteboard.changeCount() > count; }, patienceMs);
    };

    // The owner holds our request: the main thread answers meanwhile, and the copy still arrives.
    qint64 mark = pasteboard.changeCount();
    auto late = std::make_unique<Owner>(QStringList{"late", "worth the wait"});
    late->waitUntilAsked();
    EXPECT_TRUE(mainThreadAnswers());
    store.poll();
    EXPECT_TRUE(pasteboard.fetching());
    EXPECT_EQ(pasteboard.changeCount(), mark);
    late->process.write("\n");
    ASSERT_TRUE(changedAfter(mark));
    store.poll();
    ASSERT_EQ(store.items.value().size(), 1);
    EXPECT_EQ(textOf(store.items.value()[0]), "worth the wait");

    // Taking the clipboard back every 10 ms and serving: one fetch at a time, the copy is recorded
    // once, and the main thread answers throughout.
    mark = pasteboard.changeCount();
    auto restless = std::make_unique<Owner>(QStringList{"retake", "again and again"});
    ASSERT_TRUE(changedAfter(mark));
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(mainThreadAnswers());
        store.poll();
    }
    ASSERT_EQ(store.items.value().size(), 2);
    EXPECT_EQ(textOf(store.items.value()[0]), "again and again");
    restless.reset();
    late.reset();

    // The same, never answering: the fetch waits on, the main thread answers, nothing is recorded.
    auto silent = std::make_unique<Owner>(QStringList{"retake-silent"});
    silent->waitUntilAsked();
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(mainThreadAnswers());
        store.poll();
    }
    EXPECT_TRUE(pasteboard.fetching());
    EXPECT_EQ(store.items.value().size(), 2);

    // The asked owner quits without answering: the wait ends with it, and the next copy is read.
    silent.reset();
    Owner after(QStringList{"text", "after the quit"});
    ASSERT_TRUE(QTest::qWaitFor([&] {
        store.poll();
        return store.items.value().size() == 3;
    }, patienceMs)) << "the transfer to the owner that quit still holds the reader";
    EXPECT_EQ(textOf(store.items.value()[0]), "after the quit");
    // Closing the clipboard cancels the open transfer instead of waiting it out.
}

// With no list saved, a password manager or keychain app owning the clipboard under its Linux
// executable name is never recorded; anything else is.
TEST(ClipboardOnX11, PasswordManagersAreIgnoredByTheirLinuxNames)
{
    if (!inChild())
        return runInChildOnX("PasswordManagersAreIgnoredByTheirLinuxNames");

    QDir(FileLocations::historyDir()).removeRecursively();
    Defaults::standard().remove(QStringLiteral("clipboard.ignoredApps"));
    QtPasteboard pasteboard;
    ManualScheduler scheduler;
    ClipboardStore::Environment env;
    env.pasteboard = &pasteboard;
    env.scheduler = &scheduler;
    env.now = systemClock();
    ClipboardStore store(std::move(env));
    const auto changedAfter = [&](qint64 count) {
        return QTest::qWaitFor([&] { return pasteboard.changeCount() > count; }, patienceMs);
    };

    QTemporaryDir bin;
    const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    std::vector<std::unique_ptr<Owner>> owners;
    for (const char* name : {"1password", "bitwarden", "seahorse", "kwalletmanager5", "kwalletmanager", "keepassxc"}) {
        SCOPED_TRACE(name);
        // A copy, not a link: the process's executable is what names it.
        const QString program = bin.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QFile::copy(xclip, program));
        const qint64 mark = pasteboard.changeCount();
        owners.push_back(std::make_unique<Owner>(program, QByteArray("pw-") + name));
        ASSERT_TRUE(changedAfter(mark));
        EXPECT_EQ(pasteboard.changeOwner(), QString::fromLatin1(name));
        store.poll();
        EXPECT_TRUE(store.items.value().isEmpty());
    }
    const qint64 mark = pasteboard.changeCount();
    owners.push_back(std::make_unique<Owner>(xclip, "kept"));
    ASSERT_TRUE(changedAfter(mark));
    store.poll();
    ASSERT_EQ(store.items.value().size(), 1);
    EXPECT_EQ(textOf(store.items.value()[0]), "kept");
}

} // namespace vesk::test::clipboard_x11_test
