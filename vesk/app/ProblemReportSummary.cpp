/*
 * Builds the plain-text summary of a report from the values in SummarySources. systemSummary
 * gathers the lines in a list, from the description through system, displays and permissions to
 * the settings, and joins them at the end. The small helpers above it turn single values into
 * fixed English words, while the date follows the given locale. Values the system can't supply
 * show as "?" or "unknown", or their line is left out, so a gap doesn't stop the summary.
 */
#include "vesk/app/ProblemReportSummary.h"

#include "vesk/core/Defaults.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/core/Trace.h"
#include "vesk/platform/SystemInfo.h"

#include <QStringList>

#include <algorithm>

namespace vesk {

namespace {

const QString separator = QStringLiteral(" \u00b7 ");

QString onOff(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }
// A plain bool picks the overload above as the exact match, so passing *on there doesn't recurse.
// An empty optional stays distinct from "off".
QString onOff(std::optional<bool> on) { return on ? onOff(*on) : QStringLiteral("unknown"); }
QString allowed(bool yes) { return yes ? QStringLiteral("allowed") : QStringLiteral("not allowed"); }

QString contactsWord(ContactsAuthorization status)
{
    switch (status) {
    case ContactsAuthorization::notDetermined: return QStringLiteral("not asked");
    case ContactsAuthorization::restricted: return QStringLiteral("restricted");
    case ContactsAuthorization::denied: return QStringLiteral("denied");
    case ContactsAuthorization::authorized: return QStringLiteral("allowed");
    case ContactsAuthorization::limited: return QStringLiteral("limited");
    }
    // Covers a value outside the enum; with no default in the switch, the compiler can point out a
    // status added later.
    return QStringLiteral("unknown");
}

// A main external 1920 by 1080 display at scale 1 without a notch reads "Display 1: 1920×1080 pt
// @1x, external, no notch, main". An inset of 0 or less counts as no notch.
QString screenLine(int number, const ReportScreenInfo& s)
{
    QString line = QStringLiteral("Display %1: ").arg(number) + wholeNumberText(s.width) + QChar(0x00d7)
                   + wholeNumberText(s.height) + QStringLiteral(" pt @") + wholeNumberText(s.scale)
                   + QStringLiteral("x, ") + (s.builtIn ? QStringLiteral("built-in") : QStringLiteral("external"))
                   + QStringLiteral(", ")
                   + (s.notchTopInset > 0 ? QStringLiteral("notch ") + wholeNumberText(s.notchTopInset) + QStringLiteral(" pt")
                                          : QStringLiteral("no notch"));
    if (s.isMain)
        line += QStringLiteral(", main");
    return line;
}

// Matches code units below 0x20 and 0x7f. A settings key holding a line break would otherwise
// split its entry and could pass for another line of the summary.
bool hasControlCharacters(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// The locale's long time format without its time-zone field ("h:mm:ss AP t" -> "h:mm:ss AP").
QString timeWithSecondsFormat(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // Text between single quotes is literal in a Qt format, so a "t" there must survive. The
        // quote itself is still copied to the output, or the literal would later be read as format
        // letters. A doubled quote flips the flag twice and leaves it as it was.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        out += c;
    }
    // Dropping the zone leaves its space behind: "HH:mm:ss t" becomes "HH:mm:ss " and is trimmed
    // to "HH:mm:ss".
    return out.simplified();
}

} // namespace

// Converts to local time first, so date and time come from the same local moment even near
// midnight. In US English, 09:05:07 on 4 March 2026 gives "Wednesday, March 4, 2026 at 9:05:07
// AM"; other languages get a comma instead of the English "at".
QString summaryDateText(const QDateTime& when, const QLocale& locale)
{
    const QDateTime local = when.toLocalTime();
    const bool english = locale.language() == QLocale::English;
    return locale.toString(local.date(), QLocale::LongFormat) + (english ? QStringLiteral(" at ") : QStringLiteral(", "))
           + locale.toString(local.time(), timeWithSecondsFormat(locale));
}

QString systemSummary(const QString& description, const SummarySources& src)
{
    const SystemInfo& sys = src.system;
    QStringList lines;
    lines << QStringLiteral("What happened:");
    // Only a truly empty description gets the placeholder; one made of spaces is printed as it
    // came.
    lines << (description.isEmpty() ? QStringLiteral("(not described)") : description);
    lines << QString();
    lines << QStringLiteral("vesk ") + src.versionText;
    lines << QStringLiteral("Created ") + summaryDateText(src.now, src.locale);
    lines << QStringLiteral("System ") + sys.operatingSystem();
    if (src.session)
        lines << QStringLiteral("Session ")
                     + (*src.session == DisplayServer::Session::wayland ? QStringLiteral("Wayland (vesk runs through XWayland)")
                                                                        : QStringLiteral("X11"));
    // The shift by 30 divides by 1024³ and rounds down: 17,179,869,184 bytes give 16 GB, while
    // 16,500,000,000 give 15.
    lines << QStringLiteral("Computer ") + sys.hardwareModel().value_or(QStringLiteral("?")) + separator
                 + sys.processorName().value_or(QStringLiteral("?")) + separator
                 + QString::number(sys.physicalMemoryBytes() >> 30) + QStringLiteral(" GB");
    const std::vector<ReportScreenInfo> screens = sys.screens();
    // Displays are numbered from 1 in the order the system lists them; with none, no line is
    // added.
    for (std::size_t i = 0; i < screens.size(); ++i)
        lines << screenLine(int(i) + 1, screens[i]);
    lines << QStringLiteral("Reduce Motion ") + onOff(sys.reduceMotion()) + QStringLiteral(" \u00b7 Reduce Transparency ")
                 + onOff(sys.reduceTransparency());
    lines << QString();
    lines << QStringLiteral("Permissions:");
    lines << QStringLiteral("  Accessibility: ") + allowed(sys.accessibilityTrusted());
    // A grant means nothing where no recording can start: the line says why instead.
    lines << QStringLiteral("  Screen Recording: ")
                 + (src.recordingUnavailable ? QStringLiteral("unavailable (") + *src.recordingUnavailable + QLatin1Char(')')
                                             : allowed(sys.screenCaptureAllowed()));
    lines << QStringLiteral("  Contacts: ") + contactsWord(sys.contactsAuthorization());
    lines << QString();
    lines << QStringLiteral("Settings (on/off only):");
    QStringList keys = src.settings.keys();
    // Sorting gives a fixed order, so two reports can be compared line by line. It goes by code
    // unit, which puts capitals before small letters.
    std::sort(keys.begin(), keys.end());
    for (const QString& key : keys) {
        if (hasControlCharacters(key))
            continue;
        const auto value = src.settings.value(key);
        // Only values stored as bool are printed. For a text or number setting even the key is
        // left out, which keeps the "on/off only" promise of the heading.
        if (value && std::holds_alternative<bool>(*value))
            lines << QStringLiteral("  ") + key + QStringLiteral(": ") + onOff(std::get<bool>(*value));
    }
    const QString onlyInVesk = Pref::keyName(Pref::notificationsOnlyInVesk.name);
    // The loop above sees stored keys only. This setting is stated even when it was never stored,
    // using its fallback and marked as the default, and it then follows the sorted entries.
    if (!src.settings.contains(onlyInVesk))
        lines << QStringLiteral("  ") + onlyInVesk + QStringLiteral(": ") + onOff(Pref::notificationsOnlyInVesk.fallback)
                     + QStringLiteral(" (default)");
    lines << QString();
    lines << QStringLiteral("Diagnostics log: ") + onOff(src.diagnosticsOn);
    // join() puts breaks only between lines, so the last one gets its own. The empty strings added
    // earlier become the blank lines between sections.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace vesk
