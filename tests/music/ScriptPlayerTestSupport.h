#pragma once

#include "vesk/core/AppleEvents.h"
#include "vesk/core/Scheduler.h"
#include "vesk/platform/sim/SimAutomationPermissions.h"
#include "vesk/platform/sim/SimUrlLoader.h"
#include "vesk/platform/sim/SimWorkspace.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace vesk::test {

// The script runner the players and browser sources talk to: the fake runner answering by script
// substring, in sequence, and logging every script; Automation answers, applications and downloads
// from tables; time on the manual scheduler.
struct ScriptRig {
    QTemporaryDir dir;
    ScopedDefaults defaults;
    ManualScheduler scheduler;
    Clock clock = scheduler.clockFrom(QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC));
    std::shared_ptr<SimAutomationPermissions> permissions = std::make_shared<SimAutomationPermissions>();
    AppleEvents events{permissions, scheduler, clock};
    SimWorkspace workspace;
    SimUrlLoader loader;
    int fixtures = 0;

    ScriptRig() { answer({}); }

    // Rules as the fake runner reads them: {"contains": text, "replies": [{"stdout": …}, …]}.
    void answer(const QJsonArray& rules, const QJsonObject& otherwise = {{"stdout", ""}})
    {
        QJsonObject fixture = otherwise;
        fixture.insert(QStringLiteral("answers"), rules);
        fixture.insert(QStringLiteral("log"), dir.filePath(QStringLiteral("scripts.log")));
        const QString path = dir.filePath(QStringLiteral("fixture-%1.json").arg(++fixtures));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(fixture).toJson());
        events.setRunner({fixtureProgram(QStringLiteral("fake_script_runner")), {path}});
    }
    static QJsonObject rule(const QString& contains, const QStringList& outputs)
    {
        QJsonArray replies;
        for (const QString& out : outputs)
            replies.append(QJsonObject{{"stdout", out}});
        return {{"contains", contains}, {"replies", replies}};
    }
    static QJsonObject failing(const QString& contains, const QString& error)
    {
        return {{"contains", contains}, {"replies", QJsonArray{QJsonObject{{"exit", 1}, {"stderr", error}}}}};
    }

    // The scripts run so far, in the order they started.
    QStringList scripts() const
    {
        QFile file(dir.filePath(QStringLiteral("scripts.log")));
        QStringList out;
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                out << QJsonDocument::fromJson(line).object().value(QStringLiteral("script")).toString();
        return out;
    }
    QStringList scriptsWith(const QString& part) const { return scripts().filter(part); }
    // Waits for a condition that a child process or a permission query brings about.
    static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, patienceMs); }
    bool idle() const
    {
        return !events.isBusy(QStringLiteral("com.apple.Music")) && !events.isBusy(QStringLiteral("com.spotify.client"))
               && !events.isBusy(QStringLiteral("com.google.Chrome"));
    }
    // Lets every answer already due arrive, with no runner left running. An answer is handed on
    // through queued calls (a command's answer asks for the status, which runs the status script),
    // so no runner running is not yet quiet: the queued calls are drained until none starts one.
    void settle()
    {
        for (int quietPasses = 0; quietPasses < 3;) {
            for (int i = 0; i < 8; ++i)
                QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            if (idle()) {
                ++quietPasses;
                continue;
            }
            quietPasses = 0;
            if (!waitFor([&] { return idle(); }))
                return;
        }
    }
};

} // namespace vesk::test
