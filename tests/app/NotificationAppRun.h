#pragma once

// The application run for its notifications: a client posts on the private bus (notify-send, or
// gdbus for what notify-send cannot say), the user works the island with the real pointer and
// keyboard (xdotool), paced on the app's trace.
#include "AppTestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <optional>

namespace vesk::test {

struct NotificationAppRun : AppRun {
    QString gdbus = findTool("gdbus");

    bool ready() const { return servicesReady() && !gdbus.isEmpty(); }

    // The chat client as installed on the desktop: its desktop entry names it "Chat".
    void installChat()
    {
        QDir().mkpath(path(QStringLiteral("data/applications")));
        QFile entry(path(QStringLiteral("data/applications/org.example.Chat.desktop")));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Chat\nExec=true\n");
    }

    // gdbus's complaint about the last call.
    QString callError;
    // Calls a method of the server and waits for its answer: the answer, or none when the call
    // failed. Numbers go with their type: untyped, gdbus takes the types from the server's
    // introspection, gives that up after 3 s on a busy machine and sends an int32, which no
    // method of the server takes.
    std::optional<QString> call(const QStringList& method)
    {
        QProcess tool;
        tool.setProcessEnvironment(bus.environment());
        tool.start(gdbus, QStringList{"call", "--address", bus.address, "--timeout", QString::number(patienceMs / 1000),
                                      "--dest", "org.freedesktop.Notifications", "--object-path",
                                      "/org/freedesktop/Notifications", "--method"}
                              + method);
        const bool answered = tool.waitForFinished(patienceMs) && tool.exitStatus() == QProcess::NormalExit
                              && tool.exitCode() == 0;
        callError = QString::fromUtf8(tool.readAllStandardError());
        if (!answered)
            return std::nullopt;
        return QString::fromUtf8(tool.readAllStandardOutput());
    }
    // True once the server has answered the close.
    bool closeNotification(const QString& id)
    {
        return call({"org.freedesktop.Notifications.CloseNotification", "uint32 " + id}).has_value();
    }
    // Posts "Ann: Did you reach home?" with an inline reply; the server's id for it.
    QString notify()
    {
        const auto out = call({"org.freedesktop.Notifications.Notify", "Chat", "uint32 0", "", "Ann", "Did you reach home?",
                               "['inline-reply', 'Reply']", "{'desktop-entry': <'org.example.Chat'>}", "int32 0"});
        return QRegularExpression(QStringLiteral("uint32 (\\d+)")).match(out.value_or(QString())).captured(1);
    }

    // Waits until the island shows a notification as a pill; its activity id.
    QString waitForVisibleNotification()
    {
        static const QRegularExpression visible(QStringLiteral("(notification-[0-9A-F-]+):visible"));
        QString id;
        (void)QTest::qWaitFor([&] {
            const QStringList lines = linesAfterMark(QStringLiteral("activities → "));
            if (!lines.isEmpty())
                id = visible.match(lines.last()).captured(1);
            return !id.isEmpty();
        }, patienceMs);
        return id;
    }

    // Opens the pill's card with one click and waits until the reply field holds the keyboard.
    bool openCard(QPoint pill)
    {
        const QByteArray focused("reply field (Chat): has the keyboard");
        const qsizetype before = trace.size();
        if (!clickAt(pill) || !waitFor(QStringLiteral("→ expanded")))
            return false;
        return QTest::qWaitFor([&] {
            trace += app.readAllStandardError();
            return trace.indexOf(focused, before) >= 0;
        }, patienceMs);
    }

    // Where the X server sends the keys, against the windows on the screen: what a typed reply
    // that never arrived needs to explain itself.
    QString keyboardReport()
    {
        const QString focus = runTool(findTool("xdotool"), {"getwindowfocus", "-f"}, x.env()).trimmed();
        QString report = QStringLiteral("X input focus: ") + (focus.isEmpty() ? QStringLiteral("(none)") : focus);
        if (!focus.isEmpty())
            report += QStringLiteral(" ") + runTool(findTool("xwininfo"), {"-id", focus}, x.env()).section(QLatin1Char('\n'), 1, 1).trimmed();
        return report + QStringLiteral("\nwindows on the screen:") + runTool(findTool("xwininfo"), {"-root", "-children"}, x.env()) + QLatin1Char('\n');
    }

    bool typeReply(const QString& text)
    {
        return xdotool({"type", "--delay", "60", text}) && xdotool({"key", "Return"});
    }
};

} // namespace vesk::test
