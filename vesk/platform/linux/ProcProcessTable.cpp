#include "vesk/platform/linux/ProcProcessTable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

namespace {

// The command line's arguments, from as many of its first bytes as `bytes` (past them, the rest
// cannot change whether the wanted arguments lead it).
QList<QByteArray> commandLine(const QString& path, qint64 bytesWanted)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.read(bytesWanted);
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    return bytes.split('\0');
}

} // namespace

ProcProcessTable::ProcProcessTable(QString procRoot)
    : m_root(procRoot.isEmpty() ? QStringLiteral("/proc") : std::move(procRoot))
{
}

int ProcProcessTable::terminateMatching(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return 0;
    QList<QByteArray> wanted;
    qint64 prefixBytes = 0;
    for (const QString& a : arguments) {
        wanted << a.toLocal8Bit();
        prefixBytes += wanted.last().size() + 1;
    }
    const uid_t me = getuid();
    const pid_t self = getpid();
    QList<pid_t> ended;
    int asked = 0;
    const QStringList entries = QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const pid_t pid = pid_t(entry.toInt(&numeric));
        if (!numeric || pid == self)
            continue;
        const QString dir = m_root + QLatin1Char('/') + entry;
        struct stat info {};
        if (::stat(QFile::encodeName(dir).constData(), &info) != 0 || info.st_uid != me)
            continue;
        // Hundreds of processes on a busy machine: each is read for no more than the wanted
        // arguments and one byte (a longer argument must not match).
        const QList<QByteArray> args = commandLine(dir + QStringLiteral("/cmdline"), prefixBytes + 1);
        if (args.size() < wanted.size() || args.mid(0, wanted.size()) != wanted)
            continue;
        if (::kill(pid, SIGTERM) == 0) {
            ended << pid;
            ++asked;
        }
    }
    // A short wait, so a new process started right after does not meet the old one.
    QElapsedTimer timer;
    timer.start();
    while (!ended.isEmpty() && timer.elapsed() < 1000) {
        ended.removeIf([](pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; });
        if (!ended.isEmpty())
            QThread::msleep(10);
    }
    return asked;
}

} // namespace vesk
