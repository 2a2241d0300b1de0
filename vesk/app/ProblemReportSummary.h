#pragma once

#include "vesk/platform/DisplayServer.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace vesk {

class Defaults;
class SystemInfo;

// What the summary is made from; every fact is read from these while its line is built.
struct SummarySources {
    const SystemInfo& system;
    const Defaults& settings;     // the application's settings store
    QDateTime now;
    QString versionText;          // appVersionText()
    bool diagnosticsOn = true;    // the diagnostics log is switched on
    QLocale locale = QLocale();
    // The kind of session the app runs in; none: not stated.
    std::optional<DisplayServer::Session> session;
    // Why nothing can be recorded in this session; none where recordings can start.
    std::optional<QString> recordingUnavailable;
};

// The text of "About this report.txt": the user's description, the version, the system, the
// session, the screens, the accessibility display options, three permissions, every stored on/off setting,
// and whether the diagnostics log is on (the crash reports travel beside it in the zip). Apart from the
// description it holds no free text, and settings appear only as on or off.
QString systemSummary(const QString& description, const SummarySources& sources);

// "Wednesday, March 4, 2026 at 9:05:07 AM" in US English: the full date and the time with
// seconds, in the locale given and the local time zone.
QString summaryDateText(const QDateTime& when, const QLocale& locale);

} // namespace vesk
