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
    static inline const QSize screenSize{1280, 800};
    QString gdbus = findTool("gdbus");

    bool ready() const
    {
        return servicesReady() && !gdbus.isEmpty() && !findTool("xdotool").isEmpty();
    }

    bool xdotool(const QStringList& args)
    {
        QProcess tool;
        tool.setProcessEnvironment(x.env());
        tool.start(findTool("xdotool"), args);
        return tool.waitForFinished(patienceMs) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    }
    // Waits until the island's pointer tracking last found the pointer over it (`over`) or away
    // (as it starts: it traces only a change).
    bool waitForPointer(bool over)
    {
        return QTest::qWaitFor([&] {
            QString last;
            for (const QString& line : linesWith(QStringLiteral("notch: ")))
                if (line.contains(QStringLiteral("notch: takes the pointer")) || line.contains(QStringLiteral("notch: lets the pointer through")))
                    last = line;
            return last.contains(QStringLiteral("takes")) == over;
        }, patienceMs);
    }
    // Moves the pointer to `at` with a real motion as its last step: a warp (`mousemove`) makes no
    // input event, so pointer tracking never hears of it. The warp lands 2 px short, since --sync to
    // where the pointer already is never returns.
    bool moveTo(QPoint at)
    {
        return xdotool({"mousemove", "--sync", QString::number(at.x() - 2), QString::number(at.y())})
               && xdotool({"mousemove_relative", "--sync", "2", "0"});
    }
    // A click given once the island's pointer tracking has seen the pointer leave it and then
    // arrive, so its finding is not one left over from an earlier visit.
    bool clickAt(QPoint at)
    {
        if (!moveTo(QPoint(10, 700)) || !waitForPointer(false) || !moveTo(at) || !waitForPointer(true))
            return false;
        return xdotool({"click", "1"});
    }

    // The chat client as installed on the desktop: its desktop entry names it "Chat".
    void installChat()
    {
        QDir().mkpath(path(QStringLiteral("data/applications")));
        QFile entry(path(QStringLiteral("data/applications/org.example.Chat.desktop")));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Chat\nExec=true\n");
    }

    // Where the pill shows on the screen, from the first "pill rect" line after the mark (in the
    // panel) and the "geometry … panel=" line (whose y runs up from the bottom of the screen).
    std::optional<QRect> pillOnScreen()
    {
        static const QRegularExpression pillRect(QStringLiteral(R"(pill rect (-?\d+),(-?\d+) (\d+)×(\d+))"));
        static const QRegularExpression panel(QStringLiteral(R"(panel=\{\{([\d.-]+), ([\d.-]+)\}, \{([\d.]+), ([\d.]+)\}\})"));
        std::optional<QRect> rect;
        (void)QTest::qWaitFor([&] {
            const QStringList pills = linesAfterMark(QStringLiteral("pill rect ")), geometry = linesWith(QStringLiteral("geometry "));
            if (pills.isEmpty() || geometry.isEmpty())
                return false;
            const auto p = pillRect.match(pills.first());
            const auto g = panel.match(geometry.last());
            if (!p.hasMatch() || !g.hasMatch())
                return false;
            const double panelTop = screenSize.height() - g.captured(2).toDouble() - g.captured(4).toDouble();
            rect = QRect(qRound(g.captured(1).toDouble() + p.captured(1).toDouble()), qRound(panelTop + p.captured(2).toDouble()),
                         p.captured(3).toInt(), p.captured(4).toInt());
            return true;
        }, patienceMs);
        return rect;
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

    // Opens the pill's card with a click (until the island is laid out a click passes through) and
    // waits until the reply field holds the keyboard.
    bool openCard(QPoint pill)
    {
        const QByteArray focused("reply field (Chat): has the keyboard");
        for (int attempt = 1; attempt <= 6; ++attempt) {
            const qsizetype before = trace.size();
            if (!clickAt(pill))
                return false;
            if (waitFor(QStringLiteral("→ expanded"), 5000))
                return QTest::qWaitFor([&] {
                    trace += app.readAllStandardError();
                    return trace.indexOf(focused, before) >= 0;
                }, patienceMs);
        }
        return false;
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
