#pragma once

#include "vesk/core/Capability.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace vesk {

// What the island asks a provider to do. Equal when the same case carries equal payloads.
class SystemCommand {
public:
    enum class Case { setVolume, startTimer, pauseTimer, resumeTimer, resetTimer, addTimerTime, cancelTimer, toggleMute };

    // Output level 0…1; the provider clamps.
    static SystemCommand setVolume(float level);
    static SystemCommand startTimer(double duration, std::optional<QString> label = std::nullopt);
    static SystemCommand pauseTimer(const QUuid& id) { return timerCommand(Case::pauseTimer, id); }
    static SystemCommand resumeTimer(const QUuid& id) { return timerCommand(Case::resumeTimer, id); }
    static SystemCommand resetTimer(const QUuid& id) { return timerCommand(Case::resetTimer, id); }
    static SystemCommand addTimerTime(const QUuid& id, double seconds);
    static SystemCommand cancelTimer(const QUuid& id) { return timerCommand(Case::cancelTimer, id); }
    static SystemCommand toggleMute() { return SystemCommand(Case::toggleMute); }

    Case kind() const { return m_case; }

    // The payloads; each is present only for the cases that carry it.
    std::optional<float> level() const;                  // setVolume
    std::optional<double> duration() const;              // startTimer
    std::optional<QString> label() const;                // startTimer, when given
    std::optional<QUuid> timerID() const;                // pause/resume/reset/addTimerTime/cancel
    std::optional<double> seconds() const;               // addTimerTime

    bool operator==(const SystemCommand&) const = default;

private:
    explicit SystemCommand(Case c) : m_case(c) {}
    static SystemCommand timerCommand(Case c, const QUuid& id);

    Case m_case;
    float m_level = 0;
    double m_duration = 0;
    std::optional<QString> m_label;
    QUuid m_id;
    double m_seconds = 0;
};

QString toString(SystemCommand::Case c);
// "setVolume(0.5)", "startTimer(duration: 300)", "addTimerTime(id: …, seconds: 60)", "toggleMute".
// The timer label is left out.
QString description(const SystemCommand& command);

// The capability a provider must serve to carry the command out: volume or timer.
Capability capabilityFor(const SystemCommand& command);

// A provider's answer to a command. Equal when the same case carries the same text.
class CommandResult {
public:
    enum class Case { unsupported, failed, ok };

    // Nobody can carry the command out; the reason is shown or traced as is.
    static CommandResult unsupported(const QString& reason) { return CommandResult(Case::unsupported, reason); }
    // The provider tried and failed.
    static CommandResult failed(const QString& text) { return CommandResult(Case::failed, text); }
    static CommandResult ok() { return CommandResult(Case::ok, {}); }

    Case kind() const { return m_case; }
    bool isOk() const { return m_case == Case::ok; }
    // The reason of unsupported or the failure text; empty for ok.
    const QString& text() const { return m_text; }

    bool operator==(const CommandResult&) const = default;

private:
    CommandResult(Case c, QString text) : m_case(c), m_text(std::move(text)) {}

    Case m_case;
    QString m_text;
};

QString toString(CommandResult::Case c);
// "ok", "unsupported(<reason>)", "failed(<text>)"; the text escaped and capped for trace use.
QString description(const CommandResult& result);

// Commands are answered asynchronously: the performer calls the completion exactly once, on the
// main thread — at once when it can answer at once, later when it has to wait for the system.
using CommandCompletion = std::function<void(CommandResult)>;

} // namespace vesk
