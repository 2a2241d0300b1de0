#include "vesk/core/HistoryFolder.h"

#include "vesk/core/FileLocations.h"
#include "vesk/core/PrivateFiles.h"
#include "vesk/core/StoredFile.h"
#include "vesk/core/Trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vesk::HistoryFolder {

std::optional<QString> historyFolderURL()
{
    const QString folder = FileLocations::historyDir();
    if (folder.isEmpty())
        return std::nullopt;
    const QFileInfo info(folder);
    // Something else under the folder's name would fail every read and every save: it is set
    // aside like a stored file that is refused.
    if ((info.exists() || info.isSymLink()) && !info.isDir())
        StoredFile::setAsideTraced(QStringLiteral("store"), folder, QStringLiteral("is not a folder"));
    if (!QFileInfo(folder).isDir())
        ensurePrivateDirectory(folder);
    return folder;
}

void writeHistoryFile(const QByteArray& bytes, const QString& fileName)
{
    writeHistoryFile(QList<WritePiece>{QByteArrayView(bytes)}, fileName);
}

void writeHistoryFile(const QList<WritePiece>& pieces, const QString& fileName)
{
    const auto folder = historyFolderURL();
    if (!folder)
        return;
    const QString path = QDir(*folder).filePath(fileName);
    // Owner-only from the first byte; narrowing again afterwards still reports a file system that
    // will not keep the mode.
    const bool written = writeFileAtomically(path, pieces).ok;
    const bool narrowed = written && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    if (!written || !narrowed)
        Trace::storeWriteFailed(fileName);
}

void removeLeftoverTemporaries(bool soleWriter)
{
    const QString folder = FileLocations::historyDir();
    if (!folder.isEmpty())
        removeStaleTemporaries(folder, {}, soleWriter ? 0 : 60);
}

std::optional<QStringList> folderContents(const QString& folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return std::nullopt;
    return dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace vesk::HistoryFolder
