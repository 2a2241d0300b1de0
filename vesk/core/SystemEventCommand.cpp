/*
 * Builds commands, guards the reading of their payloads and puts commands and results into text. A
 * command has a field for each payload whatever its case; the factories fill those the case uses
 * and leave the rest at their defaults, so memberwise equality is not disturbed by unused fields.
 * The accessors check the case before they hand out a field. description() dereferences their
 * answers without a test, so its case labels must agree with the accessors' conditions.
 */
#include "vesk/core/SystemEventCommand.h"

#include "vesk/core/TextSafety.h"

namespace vesk {

// Keeps the level as given: 1.5 stays 1.5 here, as clamping is left to the provider.
SystemCommand SystemCommand::setVolume(float level)
{
    SystemCommand command(Case::setVolume);
    command.m_level = level;
    return command;
}

// No label and an empty label stay distinct, and two commands differing only in that are unequal.
SystemCommand SystemCommand::startTimer(double duration, std::optional<QString> label)
{
    SystemCommand command(Case::startTimer);
    command.m_duration = duration;
    command.m_label = std::move(label);
    return command;
}

SystemCommand SystemCommand::addTimerTime(const QUuid& id, double seconds)
{
    SystemCommand command = timerCommand(Case::addTimerTime, id);
    command.m_seconds = seconds;
    return command;
}

// Shared by the factories whose command names an existing timer. The case passed must be one
// timerID() lists, or the id is stored but can't be read back.
SystemCommand SystemCommand::timerCommand(Case c, const QUuid& id)
{
    SystemCommand command(c);
    command.m_id = id;
    return command;
}

std::optional<float> SystemCommand::level() const
{
    return m_case == Case::setVolume ? std::optional(m_level) : std::nullopt;
}

std::optional<double> SystemCommand::duration() const
{
    return m_case == Case::startTimer ? std::optional(m_duration) : std::nullopt;
}

// None has two meanings: another case, or a startTimer given no label. kind() tells them apart.
std::optional<QString> SystemCommand::label() const
{
    return m_case == Case::startTimer ? m_label : std::nullopt;
}

std::optional<QUuid> SystemCommand::timerID() const
{
    // A new case that carries an id belongs in the first group; in the second its id would read as
    // none, and description() relies on the id being present.
    switch (m_case) {
    case Case::pauseTimer:
    case Case::resumeTimer:
    case Case::resetTimer:
    case Case::addTimerTime:
    case Case::cancelTimer: return m_id;
    case Case::setVolume:
    case Case::startTimer:
    case Case::toggleMute: break;
    }
    return std::nullopt;
}

std::optional<double> SystemCommand::seconds() const
{
    return m_case == Case::addTimerTime ? std::optional(m_seconds) : std::nullopt;
}

QString toString(SystemCommand::Case c)
{
    using C = SystemCommand::Case;
    switch (c) {
    case C::setVolume: return QStringLiteral("setVolume");
    case C::startTimer: return QStringLiteral("startTimer");
    case C::pauseTimer: return QStringLiteral("pauseTimer");
    case C::resumeTimer: return QStringLiteral("resumeTimer");
    case C::resetTimer: return QStringLiteral("resetTimer");
    case C::addTimerTime: return QStringLiteral("addTimerTime");
    case C::cancelTimer: return QStringLiteral("cancelTimer");
    case C::toggleMute: return QStringLiteral("toggleMute");
    }
    return {};
}

QString description(const SystemCommand& command)
{
    const QString name = toString(command.kind());
    // Six significant digits also hide the float's widening: a level of 0.1f, about 0.1000000015
    // as a double, prints as "0.1".
    const auto number = [](double v) { return QString::number(v, 'g', 6); };
    switch (command.kind()) {
    case SystemCommand::Case::setVolume: return name + QLatin1Char('(') + number(double(*command.level())) + QLatin1Char(')');
    case SystemCommand::Case::startTimer:
        return name + QStringLiteral("(duration: ") + number(*command.duration()) + QLatin1Char(')');
    case SystemCommand::Case::addTimerTime:
        return name + QStringLiteral("(id: ") + command.timerID()->toString(QUuid::WithoutBraces)
               + QStringLiteral(", seconds: ") + number(*command.seconds()) + QLatin1Char(')');
    case SystemCommand::Case::pauseTimer:
    case SystemCommand::Case::resumeTimer:
    case SystemCommand::Case::resetTimer:
    case SystemCommand::Case::cancelTimer:
        return name + QStringLiteral("(id: ") + command.timerID()->toString(QUuid::WithoutBraces) + QLatin1Char(')');
    case SystemCommand::Case::toggleMute: return name;
    }
    return name;
}

// Muting goes to the same capability as the level, and all commands on timers share the other one.
Capability capabilityFor(const SystemCommand& command)
{
    switch (command.kind()) {
    case SystemCommand::Case::setVolume:
    case SystemCommand::Case::toggleMute: return Capability::volume;
    case SystemCommand::Case::startTimer:
    case SystemCommand::Case::pauseTimer:
    case SystemCommand::Case::resumeTimer:
    case SystemCommand::Case::resetTimer:
    case SystemCommand::Case::addTimerTime:
    case SystemCommand::Case::cancelTimer: return Capability::timer;
    }
    return Capability::timer;
}

QString toString(CommandResult::Case c)
{
    switch (c) {
    case CommandResult::Case::unsupported: return QStringLiteral("unsupported");
    case CommandResult::Case::failed: return QStringLiteral("failed");
    case CommandResult::Case::ok: return QStringLiteral("ok");
    }
    return {};
}

// An ok result is the bare name. The other texts may hold anything a provider passed on, so they
// go through traceSafe() first.
QString description(const CommandResult& result)
{
    if (result.isOk())
        return toString(result.kind());
    return toString(result.kind()) + QLatin1Char('(') + traceSafe(result.text()) + QLatin1Char(')');
}

} // namespace vesk
