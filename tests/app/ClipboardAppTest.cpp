// The application binary recording what other programs copy on a private X server: xclip and the
// clipboard_owner fixture copy, the trace and the History folder show what was recorded.
#include "app/AppTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QImage>
#include <QBuffer>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <list>

#include <sys/stat.h>

namespace vesk::test::clipboard_app_test {

namespace {

int unixMode(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

struct RunningApp : AppRun {
    std::list<QProcess> owners; // each leaves by itself once another program takes the clipboard

    QString history(const QString& name = {}) const
    {
        return path(QStringLiteral("data/vesk/History")) + (name.isEmpty() ? QString() : QLatin1Char('/') + name);
    }

    void setting(const Pref::BoolKey& key, bool value)
    {
        QDir().mkpath(path(QStringLiteral("config/vesk")));
        Defaults(path(QStringLiteral("config/vesk/defaults.json"))).write(key, value);
    }
    void setting(const Pref::TextListKey& key, const QStringList& value)
    {
        QDir().mkpath(path(QStringLiteral("config/vesk")));
        Defaults(path(QStringLiteral("config/vesk/defaults.json"))).write(key, value);
    }

    // xclip against the app's display; copies stay served by xclip's own background process.
    QByteArray xclip(const QStringList& args, const QByteArray& input = {})
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStandardPaths::findExecutable(QStringLiteral("xclip")), QStringList{"-selection", "clipboard"} + args);
        if (!p.waitForStarted(patienceMs))
            return {};
        if (!input.isNull())
            p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(patienceMs);
        return p.readAllStandardOutput();
    }

    // xclip in the foreground, so the process the X server knows stays the owner (by default it
    // forks after connecting and that process is gone by the time anyone asks).
    void xclipHeld(const QByteArray& input)
    {
        QProcess& p = owners.emplace_back();
        p.setProcessEnvironment(environment());
        p.start(QStandardPaths::findExecutable(QStringLiteral("xclip")), {"-selection", "clipboard", "-quiet"});
        ASSERT_TRUE(p.waitForStarted(patienceMs));
        p.write(input);
        // QProcess writes only from an event loop or a wait of its own; xclip takes the clipboard
        // once its input has ended.
        ASSERT_TRUE(p.waitForBytesWritten(patienceMs));
        p.closeWriteChannel();
    }

    void owner(const QStringList& args)
    {
        QProcess& p = owners.emplace_back();
        p.setProcessEnvironment(environment());
        p.start(fixtureProgram(QStringLiteral("clipboard_owner")), args);
        ASSERT_TRUE(p.waitForStarted(patienceMs));
        QByteArray out;
        while (!out.contains("owning") && p.waitForReadyRead(patienceMs))
            out += p.readAllStandardOutput();
        ASSERT_TRUE(out.contains("owning"));
    }

    QJsonArray records() const
    {
        QFile file(history(QStringLiteral("clipboard.json")));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).array() : QJsonArray();
    }

    void relaunch()
    {
        app.terminate();
        ASSERT_TRUE(app.waitForFinished(patienceMs));
        trace += app.readAllStandardError();
        mark = trace.size();
        start();
    }

    ~RunningApp()
    {
        for (QProcess& p : owners) {
            p.kill();
            p.waitForFinished(patienceMs);
        }
    }
};

bool haveXclip() { return !QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty(); }

} // namespace

TEST(ClipboardApp, CopiesAreRecordedConfirmedAndKeptPrivately)
{
    RunningApp a;
    VESK_REQUIRE(a.servicesReady(), "Xvfb, pulseaudio and dbus-daemon");
    VESK_REQUIRE(haveXclip(), "xclip");
    a.start();

    a.xclip({}, "hello vesk");
    ASSERT_TRUE(a.waitFor("clipboard: 1 items")) << a.trace.constData();
    // The display is asked for before the count is traced.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !a.linesWith("presenter surface → hud").isEmpty(); }, patienceMs));
    EXPECT_EQ(unixMode(a.history()), 0700);
    EXPECT_EQ(unixMode(a.history("clipboard.json")), 0600);
    // Contents never reach the trace.
    EXPECT_FALSE(a.trace.contains("hello vesk"));

    QImage picture(300, 180, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString source = a.path(QStringLiteral("copied.png"));
    ASSERT_TRUE(picture.save(source, "PNG"));
    a.xclip({"-t", "image/png", "-i", source});
    ASSERT_TRUE(a.waitFor("clipboard: 2 items"));
    const QJsonObject image = a.records()[0].toObject();
    const QString imageFile = "clip-" + image["id"].toString() + ".img";
    EXPECT_EQ(image["image"].toString(), imageFile);
    QFile copied(source), saved(a.history(imageFile));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), copied.readAll());
    EXPECT_EQ(unixMode(saved.fileName()), 0600);

    a.xclip({"-t", "text/uri-list"}, "file://" + source.toUtf8() + "\r\n");
    ASSERT_TRUE(a.waitFor("clipboard: 3 items"));
    EXPECT_EQ(a.records()[0].toObject()["files"].toArray(), QJsonArray{QUrl::fromLocalFile(source).toString()});
}

TEST(ClipboardApp, IgnoredSecretAndUnansweredCopiesRecordNothing)
{
    RunningApp a;
    VESK_REQUIRE(a.servicesReady(), "Xvfb, pulseaudio and dbus-daemon");
    VESK_REQUIRE(haveXclip(), "xclip");
    a.setting(Pref::clipboardIgnoredApps, {QStringLiteral("xclip")});
    a.start();

    // Each copy stays until the app has judged it: the next copy would hide it from the poll.
    a.xclipHeld("from an ignored program");
    ASSERT_TRUE(a.waitFor("clipboard: a copy not kept (ignored application)")) << a.trace.constData();
    a.owner({"secret", "hunter2"});
    ASSERT_TRUE(a.waitFor("clipboard: a copy not kept (marked not to be kept)")) << a.trace.constData();
    // Never answering: the read gives up after one stall, well inside the hang watchdog's patience.
    a.owner({"silent"});
    ASSERT_TRUE(a.waitFor("clipboard: a copy not kept (unanswered)")) << a.trace.constData();
    a.owner({"text", "recorded"});
    ASSERT_TRUE(a.waitFor("clipboard: 1 items")) << a.trace.constData();
    QStringList clipboardLines;
    for (const QString& line : a.linesWith("clipboard:"))
        clipboardLines << line.mid(line.indexOf("clipboard:"));
    EXPECT_EQ(clipboardLines, QStringList({"clipboard: a copy not kept (ignored application)",
                                           "clipboard: a copy not kept (marked not to be kept)",
                                           "clipboard: a copy not kept (unanswered)", "clipboard: 1 items"}));
    // The recorded copy's display comes after its count; the copies before it, had they asked for
    // one, would have come first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !a.linesWith("presenter surface → hud").isEmpty(); }, patienceMs));
    EXPECT_EQ(a.linesWith("presenter surface → hud").size(), 1);
    EXPECT_EQ(QDir(a.history()).entryList({"clip-*"}, QDir::Files).size(), 0);
    const QJsonArray records = a.records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].toObject()["text"].toString(), "recorded");
    EXPECT_EQ(records[0].toObject()["app"].toString(), "clipboard_owner");
    EXPECT_TRUE(QDir(a.path(QStringLiteral("state/vesk/logs"))).entryList({"hang-*"}).isEmpty());
}

TEST(ClipboardApp, WithoutTheCopiedPillACopyIsRecordedQuietlyAndRestoredAtRelaunch)
{
    RunningApp a;
    VESK_REQUIRE(a.servicesReady(), "Xvfb, pulseaudio and dbus-daemon");
    VESK_REQUIRE(haveXclip(), "xclip");
    a.setting(Pref::pillsCopied, false);
    // A saved history from earlier today, one record of it without "earlier".
    const double now = double(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0;
    const auto id = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); };
    const QJsonArray saved{QJsonObject{{"id", id()}, {"date", now - 1}, {"text", "lacks earlier"}},
                           QJsonObject{{"id", id()}, {"date", now - 2}, {"earlier", false}, {"text", "kept"}}};
    QDir().mkpath(a.history());
    QFile file(a.history(QStringLiteral("clipboard.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(saved).toJson());
    file.close();
    a.start();
    // The history is read in the background: it may come back before the island rests or after.
    const auto restored = [&](const char* line) {
        return QTest::qWaitFor([&] { return !a.linesWith(line).isEmpty(); }, patienceMs) && a.linesWith(line).size() == 1;
    };
    EXPECT_TRUE(restored("clipboard: restored 1 + 0 earlier")) << a.trace.constData();

    a.xclip({}, "quiet copy");
    ASSERT_TRUE(a.waitFor("clipboard: 2 items"));
    a.xclip({}, "second quiet copy");
    ASSERT_TRUE(a.waitFor("clipboard: 3 items"));

    a.relaunch();
    EXPECT_TRUE(restored("clipboard: restored 3 + 0 earlier")) << a.trace.constData();
    // The first run's whole trace is in by now, to its last turn.
    EXPECT_TRUE(a.linesWith("presenter surface → hud").isEmpty());
}

} // namespace vesk::test::clipboard_app_test
