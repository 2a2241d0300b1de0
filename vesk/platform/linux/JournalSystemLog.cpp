/*
 * Picks one of two sinks in the constructor and keeps it for the object's life: journald, or
 * syslog when the journal socket is absent or systemd support is not built in. The destructor
 * closes syslog only where the constructor opened it.
 */
#include "vesk/platform/linux/JournalSystemLog.h"

#include <QFileInfo>

#include <syslog.h>
#if VESK_HAVE_SYSTEMD
#include <systemd/sd-journal.h>
#endif

namespace vesk {

JournalSystemLog::JournalSystemLog()
{
#if VESK_HAVE_SYSTEMD
    m_journal = QFileInfo::exists(QStringLiteral("/run/systemd/journal/socket"));
#endif
    if (!m_journal)
        ::openlog("vesk", LOG_PID | LOG_NDELAY, LOG_USER);
}

JournalSystemLog::~JournalSystemLog()
{
    if (!m_journal)
        ::closelog();
}

void JournalSystemLog::write(const QString& subsystem, const QString& category, const QString& text)
{
    const QByteArray message = text.toUtf8();
#if VESK_HAVE_SYSTEMD
    if (m_journal) {
        // The text is a field value, never a format.
        const QByteArray sub = subsystem.toUtf8();
        const QByteArray cat = category.toUtf8();
        ::sd_journal_send("MESSAGE=%s", message.constData(), "PRIORITY=%d", LOG_NOTICE, "SYSLOG_IDENTIFIER=vesk",
                          "VESK_SUBSYSTEM=%s", sub.constData(), "VESK_CATEGORY=%s", cat.constData(), nullptr);
        return;
    }
#endif
    // syslog has no separate fields, so subsystem and category go in front of the text, as in
    // "[net/http] message".
    const QByteArray tag = (subsystem + QLatin1Char('/') + category).toUtf8();
    ::syslog(LOG_NOTICE, "[%s] %s", tag.constData(), message.constData());
}

} // namespace vesk
