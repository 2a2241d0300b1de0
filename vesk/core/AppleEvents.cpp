#include "vesk/core/AppleEvents.h"

#include "vesk/core/MainThread.h"
#include "vesk/core/Scheduler.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>

#include <thread>

namespace vesk {

namespace {

QString decodeUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Index just past the string literal opening at `at` (a double quote); `value` gets its text with
// the escapes resolved. Returns -1 when the literal is not closed.
qsizetype skipStringLiteral(const QString& s, qsizetype at, QString* value = nullptr)
{
    for (qsizetype i = at + 1; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('"'))
            return i + 1;
        if (c == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar e = s.at(++i);
            if (value) {
                if (e == QLatin1Char('n'))
                    *value += QLatin1Char('\n');
                else if (e == QLatin1Char('t'))
                    *value += QLatin1Char('\t');
                else if (e == QLatin1Char('r'))
                    *value += QLatin1Char('\r');
                else
                    *value += e;
            }
            continue;
        }
        if (value)
            *value += c;
    }
    return -1;
}

// Index of the end of the line that `at` is on (the line feed or return itself, or the end).
qsizetype endOfLine(const QString& s, qsizetype at)
{
    while (at < s.size() && s.at(at) != QLatin1Char('\n') && s.at(at) != QLatin1Char('\r'))
        ++at;
    return at;
}

// Index just past the (nestable) block comment opening at `at`, or the end of the text.
qsizetype skipBlockComment(const QString& s, qsizetype at)
{
    int depth = 0;
    for (qsizetype i = at; i + 1 < s.size(); ++i) {
        if (s.at(i) == QLatin1Char('(') && s.at(i + 1) == QLatin1Char('*')) {
            ++depth;
            ++i;
        } else if (s.at(i) == QLatin1Char('*') && s.at(i + 1) == QLatin1Char(')')) {
            ++i;
            if (--depth == 0)
                return i + 1;
        }
    }
    return s.size();
}

// Whether the keyword `word` (any letter case) stands at `at` as a whole word.
bool wordAt(const QString& s, qsizetype at, QLatin1StringView word)
{
    if (at > 0 && isIdentifierChar(s.at(at - 1)))
        return false;
    if (QStringView(s).mid(at, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    const qsizetype after = at + word.size();
    return after <= s.size() && (after == s.size() || !isIdentifierChar(s.at(after)));
}

qsizetype skipBlanks(const QString& s, qsizetype at)
{
    while (at < s.size() && (s.at(at) == QLatin1Char(' ') || s.at(at) == QLatin1Char('\t')))
        ++at;
    return at;
}

// The text in a failed error's debug form: in double quotes, with backslash escapes.
QString debugForm(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '"': out += QStringLiteral("\\\""); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case 0: out += QStringLiteral("\\0"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                out += QStringLiteral("\\u{%1}").arg(unsigned(c.unicode()), 0, 16);
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

} // namespace

QString toString(const AppleEvents::ScriptError& error)
{
    switch (error.kind) {
    case AppleEvents::ScriptError::Kind::failed: return QStringLiteral("failed(") + debugForm(error.text) + QLatin1Char(')');
    case AppleEvents::ScriptError::Kind::notAuthorized: return QStringLiteral("notAuthorized");
    case AppleEvents::ScriptError::Kind::timedOut: return QStringLiteral("timedOut");
    }
    return {};
}

AppleEvents::AppleEvents(std::shared_ptr<AutomationPermissions> permissions, Scheduler& scheduler, Clock clock,
                         QObject* parent)
    : QObject(parent), m_permissions(std::move(permissions)), m_scheduler(scheduler), m_clock(std::move(clock))
{
}

AppleEvents::~AppleEvents()
{
    for (auto& [id, run] : m_runs) {
        if (QProcess* process = run.process) {
            process->disconnect(this);
            process->kill();
            process->waitForFinished(2000);
        }
    }
}

void AppleEvents::setRunner(const Runner& runner)
{
    m_runner = runner;
}

QString AppleEvents::unavailableReason() const
{
    const QString reason = m_permissions->unavailableReason();
    if (!reason.isEmpty())
        return reason;
    if (m_runner.program.isEmpty())
        return QStringLiteral("no Apple-event script runner on this system");
    return {};
}

// ---- Script runs ----

QString AppleEvents::busyKeyFor(const QString& script)
{
    if (auto target = scriptTarget(script))
        return *target;
    // Scripts without a target are told apart by their text; the prefix keeps them off targets.
    return QStringLiteral("script\n") + script;
}

bool AppleEvents::isBusy(const QString& target) const
{
    return m_busy.value(target) > 0;
}

void AppleEvents::run(const QString& script, double timeoutSeconds, QObject* context, RunDone done)
{
    startRun(script, timeoutSeconds, busyKeyFor(script), context, std::move(done));
}

bool AppleEvents::runUnlessBusy(const QString& script, double timeoutSeconds, QObject* context, RunDone done)
{
    const QString key = busyKeyFor(script);
    if (m_busy.value(key) > 0)
        return false;
    startRun(script, timeoutSeconds, key, context, std::move(done));
    return true;
}

void AppleEvents::startRun(const QString& script, double timeoutSeconds, const QString& busyKey, QObject* context,
                           RunDone done)
{
    const quint64 id = ++m_nextRun;
    RunState& run = m_runs[id];
    run.target = scriptTarget(script);
    run.busyKey = busyKey;
    run.waiter = {context, context != nullptr};
    run.done = std::move(done);
    ++m_busy[busyKey];

    if (m_runner.program.isEmpty()) {
        answerRun(id, ScriptError::failed(QStringLiteral("no Apple-event script runner on this system")));
        endRun(id);
        return;
    }

    auto* process = new QProcess(this);
    run.process = process;
    process->setProgram(m_runner.program);
    process->setArguments(m_runner.arguments + QStringList{QStringLiteral("-e"), script});
    process->setStandardInputFile(QProcess::nullDevice());
    connect(process, &QProcess::errorOccurred, this, [this, id, process](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        answerRun(id, ScriptError::failed(process->errorString()));
        endRun(id); // a runner that never started sends no finished signal
    });
    connect(process, &QProcess::finished, this, [this, id](int exitCode, QProcess::ExitStatus status) {
        runnerFinished(id, exitCode, status == QProcess::CrashExit);
    });
    process->start();

    // Armed for every run still in flight; it acts only for an authorised target (runTimedOut).
    if (auto it = m_runs.find(id); it != m_runs.end())
        it->second.timeout = m_scheduler.schedule(timeoutSeconds, [this, id] { runTimedOut(id); });
}

void AppleEvents::runnerFinished(quint64 id, int exitCode, bool crashed)
{
    auto it = m_runs.find(id);
    if (it == m_runs.end() || !it->second.process)
        return;
    QProcess* process = it->second.process;
    const QString out = decodeUtf8(process->readAllStandardOutput());
    const QString err = decodeUtf8(process->readAllStandardError());
    if (!crashed && exitCode == 0)
        answerRun(id, out.trimmed());
    else if (err.contains(QLatin1String("-1743")) || err.contains(QLatin1String("not authorized"), Qt::CaseInsensitive))
        answerRun(id, ScriptError::notAuthorized());
    else
        answerRun(id, ScriptError::failed(err.trimmed()));
    endRun(id);
}

void AppleEvents::answerRun(quint64 id, const Result& result)
{
    auto it = m_runs.find(id);
    if (it == m_runs.end() || it->second.answered)
        return; // the first finisher won
    RunState& run = it->second;
    run.answered = true;
    RunDone done = std::move(run.done);
    run.done = nullptr;
    if (!done)
        return;
    const Waiter waiter = run.waiter;
    QMetaObject::invokeMethod(this, [waiter, done = std::move(done), result] {
        if (waiter.live())
            done(result);
    }, Qt::QueuedConnection);
}

void AppleEvents::endRun(quint64 id)
{
    auto it = m_runs.find(id);
    if (it == m_runs.end())
        return;
    if (--m_busy[it->second.busyKey] <= 0)
        m_busy.remove(it->second.busyKey);
    if (QProcess* process = it->second.process) {
        process->disconnect(this);
        process->deleteLater();
    }
    m_runs.erase(it);
}

void AppleEvents::runTimedOut(quint64 id)
{
    auto it = m_runs.find(id);
    if (it == m_runs.end() || it->second.answered || !it->second.target || !it->second.process
        || it->second.process->state() == QProcess::NotRunning)
        return;
    // The permission question goes through the bounded, de-duplicated check, so a query that hangs
    // can neither hold this run forever beyond its rules nor stack up one blocked thread per run.
    status(*it->second.target, false, this, [this, id](AutomationStatus status) {
        if (status == AutomationStatus::granted)
            timedOutAuthorised(id);
        // Any other answer: the target may be waiting for the user's consent; let the script run.
    });
}

void AppleEvents::timedOutAuthorised(quint64 id)
{
    auto it = m_runs.find(id);
    if (it == m_runs.end() || it->second.answered || !it->second.process
        || it->second.process->state() == QProcess::NotRunning)
        return;
    answerRun(id, ScriptError::timedOut());
    QPointer<QProcess> process = it->second.process;
    process->terminate();
    // The run stays in flight until the runner is gone; one that ignores the request is killed.
    m_scheduler.schedule(killGrace, [process] {
        if (process && process->state() != QProcess::NotRunning)
            process->kill();
    }).detach();
}

// ---- Automation status ----

AutomationStatus AppleEvents::knownOrNotDetermined(const QString& bundleID) const
{
    const auto it = m_known.constFind(bundleID);
    return it == m_known.constEnd() ? AutomationStatus::notDetermined : it->status;
}

bool AppleEvents::holdsBack(const QHash<QString, InFlight>& checks, const QString& bundleID, double staleAfter) const
{
    const auto it = checks.constFind(bundleID);
    if (it == checks.constEnd())
        return false;
    return double(it->startedAt.msecsTo(m_clock())) < staleAfter * 1000.0;
}

void AppleEvents::status(const QString& bundleID, bool ask, QObject* context, StatusDone done)
{
    const Waiter waiter{context, context != nullptr};
    const QDateTime now = m_clock();

    if (!ask) {
        const auto it = m_known.constFind(bundleID);
        if (it != m_known.constEnd() && it->status == AutomationStatus::granted
            && double(it->at.msecsTo(now)) < grantedReuse * 1000.0) {
            deliverStatus(waiter, std::move(done), AutomationStatus::granted);
            return;
        }
    }

    // One check of each kind at a time per target: a second caller gets what is known instead of
    // a second query or a second prompt. A check that does not ask never holds back one that may
    // ask (the user asked for the prompt), and a check stuck for long no longer holds anything back,
    // up to a few outstanding queries per target.
    const bool heldBack = ask ? holdsBack(m_askingChecks, bundleID, askingCheckStaleAfter)
                              : holdsBack(m_checks, bundleID, checkStaleAfter)
                                    || holdsBack(m_askingChecks, bundleID, askingCheckStaleAfter);
    if (heldBack || m_outstanding.value(bundleID) >= maxOutstandingChecks) {
        deliverStatus(waiter, std::move(done), knownOrNotDetermined(bundleID));
        return;
    }

    const quint64 check = ++m_nextCheck;
    (ask ? m_askingChecks : m_checks).insert(bundleID, InFlight{check, now});
    ++m_outstanding[bundleID];
    const quint64 waiterId = ++m_nextStatusWaiter;
    StatusWaiter& added = m_statusWaiters[waiterId];
    added.bundleID = bundleID;
    added.waiter = waiter;
    added.done = std::move(done);
    added.wait = m_scheduler.schedule(ask ? askingStatusWait : statusWait,
                                      [this, waiterId] { statusWaitEnded(waiterId); });
    m_waiterOfCheck.emplace(check, waiterId);

    QPointer<AppleEvents> self(this);

    // The system query blocks (with `ask`, for as long as the prompt is open), so it gets a thread
    // of its own. Only the backend and plain values cross over; the answer comes back to the main
    // thread, where all bookkeeping lives.
    std::thread([permissions = m_permissions, self, bundleID, ask, check] {
        const AutomationStatus status = permissions->determine(bundleID, ask);
        postToMain([self, bundleID, ask, check, status] {
            if (self)
                self->checkReturned(bundleID, ask, check, status);
        });
    }).detach();
}

void AppleEvents::checkReturned(const QString& bundleID, bool ask, quint64 check, AutomationStatus status)
{
    QHash<QString, InFlight>& checks = ask ? m_askingChecks : m_checks;
    if (const auto it = checks.constFind(bundleID); it != checks.constEnd() && it->check == check)
        checks.erase(it);
    if (--m_outstanding[bundleID] <= 0)
        m_outstanding.remove(bundleID);
    const auto known = m_known.constFind(bundleID);
    if (known == m_known.constEnd() || known->check <= check)
        m_known.insert(bundleID, Known{status, m_clock(), check});
    if (const auto waiter = m_waiterOfCheck.find(check); waiter != m_waiterOfCheck.end()) {
        const quint64 waiterId = waiter->second;
        m_waiterOfCheck.erase(waiter);
        answerStatus(waiterId, status);
    }
}

void AppleEvents::statusWaitEnded(quint64 waiterId)
{
    const auto it = m_statusWaiters.find(waiterId);
    if (it != m_statusWaiters.end())
        answerStatus(waiterId, knownOrNotDetermined(it->second.bundleID));
}

void AppleEvents::answerStatus(quint64 waiterId, AutomationStatus status)
{
    auto it = m_statusWaiters.find(waiterId);
    if (it == m_statusWaiters.end())
        return; // already answered
    StatusWaiter waiter = std::move(it->second);
    m_statusWaiters.erase(it);
    deliverStatus(waiter.waiter, std::move(waiter.done), status);
}

void AppleEvents::deliverStatus(const Waiter& waiter, StatusDone done, AutomationStatus status)
{
    if (!done)
        return;
    QMetaObject::invokeMethod(this, [waiter, done = std::move(done), status] {
        if (waiter.live())
            done(status);
    }, Qt::QueuedConnection);
}

// ---- Parsing ----

std::optional<QString> AppleEvents::scriptTarget(const QString& script)
{
    const QString& s = script;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s.at(i);
        const QChar next = i + 1 < s.size() ? s.at(i + 1) : QChar();
        if (c == QLatin1Char('"')) {
            const qsizetype end = skipStringLiteral(s, i);
            if (end < 0)
                return std::nullopt;
            i = end;
        } else if ((c == QLatin1Char('-') && next == QLatin1Char('-')) || c == QLatin1Char('#')) {
            i = endOfLine(s, i);
        } else if (c == QLatin1Char('(') && next == QLatin1Char('*')) {
            i = skipBlockComment(s, i);
        } else if (c == QLatin1Char('|')) {
            const qsizetype close = s.indexOf(QLatin1Char('|'), i + 1);
            if (close < 0)
                return std::nullopt;
            i = close + 1;
        } else if (c == QChar(0x00AB)) { // «raw code»
            const qsizetype close = s.indexOf(QChar(0x00BB), i + 1);
            if (close < 0)
                return std::nullopt;
            i = close + 1;
        } else if (wordAt(s, i, QLatin1StringView("application"))) {
            qsizetype j = skipBlanks(s, i + 11);
            if (j > i + 11 && wordAt(s, j, QLatin1StringView("id"))) {
                const qsizetype k = skipBlanks(s, j + 2);
                if (k < s.size() && s.at(k) == QLatin1Char('"')) {
                    QString value;
                    if (skipStringLiteral(s, k, &value) > 0 && !value.isEmpty())
                        return value;
                }
            }
            i += 11;
        } else {
            ++i;
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> AppleEvents::decodeData(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("\u00ABdata [A-Za-z ]{4}([0-9A-Fa-f]+)\u00BB"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString digits = match.captured(1);
    if (digits.size() % 2 != 0)
        return std::nullopt;
    return QByteArray::fromHex(digits.toLatin1());
}

} // namespace vesk
