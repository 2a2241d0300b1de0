// The clipboard history over the real X11 clipboard: xclip and a fixture owner copy on a private
// Xvfb; the checks run in a child copy of this test program bound to that display (this process
// is bound to the offscreen platform).
#include "home/ClipboardTestSupport.h"
#include "platform/PrivateServices.h"
#include "support/TestSupport.h"
#include "vesk/platform/linux/QtPasteboard.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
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
    void waitUntilOwning()
    {
        QByteArray out;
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
};

} // namespace

TEST(ClipboardOnX11, RecordsOtherApplicationsCopiesAndNeverItsOwn)
{
    if (qEnvironmentVariableIsEmpty(childSwitch)) {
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
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ClipboardOnX11.*"});
        const bool finished = child.waitForFinished(4 * patienceMs);
        const QString output = QString::fromLocal8Bit(child.readAll());
        ASSERT_TRUE(finished) << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }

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

} // namespace vesk::test::clipboard_x11_test
