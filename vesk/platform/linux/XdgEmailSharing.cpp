#include "vesk/platform/linux/XdgEmailSharing.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace vesk {

namespace {
QString xdgEmail() { return QStandardPaths::findExecutable(QStringLiteral("xdg-email")); }
} // namespace

QString XdgEmailSharing::emailUnavailableReason() const
{
    return xdgEmail().isEmpty() ? QStringLiteral("xdg-email is not installed") : QString();
}

bool XdgEmailSharing::composeEmail(const QString& subject, const QString& attachmentPath)
{
    const QString program = xdgEmail();
    if (program.isEmpty())
        return false;
    // An argument list, never a shell line; the attachment is absolute so it can't read as an option.
    return QProcess::startDetached(program, {QStringLiteral("--utf8"), QStringLiteral("--subject"), subject,
                                             QStringLiteral("--attach"), QDir(attachmentPath).absolutePath()});
}

} // namespace vesk
