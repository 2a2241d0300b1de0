// The X11 clipboard reader against real owners on a private Xvfb: copies far over its read limit,
// in one property and incrementally, from the fixture owner and from xclip, each followed by a
// small copy; and an incremental transfer given up on while its owner still sends.
#include "fixtures/NumberedLines.h"
#include "platform/PrivateServices.h"
#include "support/TestSupport.h"
#include "vesk/platform/linux/X11ClipboardReader.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <memory>
#include <thread>

namespace vesk::test::x11_clipboard_reader_test {

namespace {

const QString plain = QStringLiteral("text/plain");

// A program that owns the clipboard until another takes it (and then ends by itself).
struct Owner {
    QProcess process;
    QByteArray out;
    Owner(const QString& program, const QStringList& args, const QByteArray& input = {})
    {
        process.start(program, args);
        if (!input.isNull()) {
            process.write(input);
            process.closeWriteChannel();
        }
    }
    ~Owner()
    {
        process.kill();
        process.waitForFinished(patienceMs);
    }
    bool printed(const QByteArray& line)
    {
        return QTest::qWaitFor(
            [&] {
                out += process.readAllStandardOutput();
                return out.contains(line + '\n') || process.state() == QProcess::NotRunning;
            },
            patienceMs)
            && out.contains(line + '\n');
    }
};

// The window that owns the clipboard now.
quint32 clipboardOwner()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    quint32 window = 0;
    if (!xcb_connection_has_error(c)) {
        xcb_intern_atom_reply_t* clipboard = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 9, "CLIPBOARD"), nullptr);
        if (clipboard) {
            xcb_get_selection_owner_reply_t* owner =
                xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard->atom), nullptr);
            window = owner ? owner->owner : 0;
            std::free(owner);
        }
        std::free(clipboard);
    }
    xcb_disconnect(c);
    return window;
}

// Starts an owner and waits until it holds the clipboard.
std::unique_ptr<Owner> take(const QString& program, const QStringList& args, const QByteArray& input = {})
{
    const quint32 before = clipboardOwner();
    auto owner = std::make_unique<Owner>(program, args, input);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clipboardOwner() != before; }, patienceMs)) << args.join(' ').toStdString();
    return owner;
}

// The reader on a private X server, which the owners started meanwhile use too.
struct Display {
    PrivateX x;
    const QByteArray previous = qgetenv("DISPLAY");
    Display() { qputenv("DISPLAY", x.display.toLatin1()); }
    ~Display() { qputenv("DISPLAY", previous); }
};

} // namespace

// Whatever becomes of a copy over the limit, it is its own beginning or nothing, and the next
// copy is read exactly.
TEST(X11ClipboardReader, ABigCopyIsKeptAsItsBeginningAndNeverFeedsTheNextRead)
{
    const QString xclip = findTool("xclip");
    VESK_REQUIRE_TOOL(findTool("Xvfb"), "Xvfb");
    VESK_REQUIRE_TOOL(xclip, "xclip");
    Display display;
    ASSERT_FALSE(display.x.display.isEmpty());
    X11ClipboardReader reader;
    ASSERT_TRUE(reader.connected());
    const QString fixture = fixtureProgram(QStringLiteral("clipboard_owner"));

    struct Case {
        const char* label;
        bool viaXclip;
        QStringList args;
        int mib;
    };
    const std::vector<Case> cases{
        {"one property", false, {"lines", "40"}, 40},
        {"incremental", false, {"incr", "40"}, 40},
        {"incremental, under the limit", false, {"incr", "3"}, 3},
        {"xclip (incremental)", true, {"-selection", "clipboard", "-quiet"}, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray whole = QByteArray::fromStdString(numberedLines(std::size_t(c.mib) << 20));
        auto big = c.viaXclip ? take(xclip, c.args, whole) : take(fixture, c.args);
        const X11ClipboardReader::Contents read = reader.read(patienceMs);
        ASSERT_FALSE(read.unanswered);
        const QByteArray text = read.data.value(plain);
        if (whole.size() <= X11ClipboardReader::maxTypeBytes) {
            EXPECT_TRUE(text == whole) << text.size() << " of " << whole.size() << " bytes";
            EXPECT_TRUE(read.oversized.isEmpty());
        } else {
            EXPECT_EQ(read.oversized, QStringList{plain});
            EXPECT_EQ(text.size(), X11ClipboardReader::maxTypeBytes);
            EXPECT_TRUE(whole.startsWith(text)) << text.left(80).toStdString();
        }
        // The rest was deleted unread, piece by piece, until the owner sent its last.
        if (c.args.first() == QLatin1String("incr")) {
            EXPECT_TRUE(big->printed("incr ended"));
        }

        const QByteArray small = QByteArray("a small copy after ") + c.label;
        auto after = take(fixture, {"text", QString::fromUtf8(small)});
        const X11ClipboardReader::Contents next = reader.read(patienceMs);
        EXPECT_FALSE(next.unanswered);
        EXPECT_EQ(next.data.value(plain), small);
        EXPECT_TRUE(next.oversized.isEmpty());
    }
}

// An incremental transfer given up on while its owner still sends (the owner went quiet past the
// wait, or another took the clipboard): the pieces it sends later go nowhere, and neither the same
// copy read again nor the next copy takes one for an answer.
TEST(X11ClipboardReader, PiecesOfATransferGivenUpOnNeverAnswerALaterRead)
{
    VESK_REQUIRE_TOOL(findTool("Xvfb"), "Xvfb");
    Display display;
    ASSERT_FALSE(display.x.display.isEmpty());
    X11ClipboardReader reader;
    ASSERT_TRUE(reader.connected());
    const QString fixture = fixtureProgram(QStringLiteral("clipboard_owner"));
    const QByteArray whole = QByteArray::fromStdString(numberedLines(std::size_t(40) << 20));
    const auto check = [&](const X11ClipboardReader::Contents& read, const QByteArray& expected) {
        EXPECT_FALSE(read.unanswered);
        if (expected.size() > X11ClipboardReader::maxTypeBytes) {
            EXPECT_EQ(read.oversized, QStringList{plain});
            EXPECT_EQ(read.data.value(plain).size(), X11ClipboardReader::maxTypeBytes);
            EXPECT_TRUE(expected.startsWith(read.data.value(plain))) << read.data.value(plain).left(80).toStdString();
        } else {
            EXPECT_EQ(read.data.value(plain), expected);
            EXPECT_TRUE(read.oversized.isEmpty());
        }
    };

    // The owner holds every piece after the first until it is told: the wait (the app's own) runs out.
    auto held = take(fixture, {"incr-late", "40"});
    EXPECT_TRUE(reader.read(5000).unanswered);
    ASSERT_TRUE(held->printed("holding")) << "given up on before the incremental transfer";
    held->process.write("\n");
    // Released, it sends its next piece to the window of the transfer given up on, now gone.
    EXPECT_TRUE(held->printed("incr broken"));
    check(reader.read(patienceMs), whole);
    auto between = take(fixture, {"text", "between the held copies"});
    check(reader.read(patienceMs), "between the held copies");

    // Held again, and another application copies meanwhile: the transfer ends with the hand-over.
    held = take(fixture, {"incr-late", "40"});
    X11ClipboardReader::Contents given;
    std::thread reading([&] { given = reader.read(patienceMs); });
    const auto stop = qScopeGuard([&] {
        if (reading.joinable()) {
            reader.cancel();
            reading.join();
        }
    });
    ASSERT_TRUE(held->printed("holding"));
    auto after = take(fixture, {"text", "after the held copy"});
    reading.join();
    EXPECT_TRUE(given.unanswered);
    held->process.write("\n");
    EXPECT_TRUE(held->printed("incr broken"));
    check(reader.read(patienceMs), "after the held copy");
}

} // namespace vesk::test::x11_clipboard_reader_test

namespace vesk::test::x11_clipboard_reader_test {

// A copy owned by the compositor's bridge is read like any other, but credited to nobody: the
// compositor only stands in for the Wayland program that made it.
TEST(X11ClipboardReader, ACopyTheCompositorBridgedHasNoOwner)
{
    VESK_REQUIRE_TOOL(findTool("Xvfb"), "Xvfb");
    Display display;
    ASSERT_FALSE(display.x.display.isEmpty());
    auto owner = take(fixtureProgram(QStringLiteral("clipboard_owner")), {"text", "bridged copy"});
    const pid_t ownerPid = pid_t(owner->process.processId());
    for (const bool bridge : {false, true}) {
        SCOPED_TRACE(bridge ? "the owner is the bridge" : "the owner is itself");
        X11ClipboardReader reader([bridge, ownerPid](pid_t pid) { return bridge && pid == ownerPid; });
        const X11ClipboardReader::Contents read = reader.read(patienceMs);
        EXPECT_EQ(read.data.value(plain), "bridged copy");
        EXPECT_EQ(read.owner, bridge ? std::nullopt : std::optional<QString>(QStringLiteral("clipboard_owner")));
    }
}

} // namespace vesk::test::x11_clipboard_reader_test
