/*
 * Checks that the path exists, hands it to Qt as a local file URL, and calls the completion, if
 * given, before returning.
 */
#include "vesk/platform/linux/DesktopFileOpener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace vesk {

void DesktopFileOpener::open(const QString& path, Completion done)
{
    std::optional<QString> error;
    if (!QFileInfo::exists(path))
        error = QStringLiteral("The file does not exist");
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        error = QStringLiteral("No application could open the file");
    if (done)
        done(error);
}

} // namespace vesk
