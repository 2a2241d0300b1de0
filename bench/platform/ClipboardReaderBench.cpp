// Reading another application's copy far over the read limit: a private Xvfb, the clipboard owner
// rig serving 40 MiB of text incrementally, and the reader's whole read of it (the first 32 MiB
// kept, the rest deleted unread until the owner's last piece), on its own connection as in the app.
#include "vesk/platform/linux/X11ClipboardReader.h"

#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

using namespace vesk;

namespace {

void BM_ReadBigCopy(benchmark::State& state)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        state.SkipWithError("Xvfb is not installed");
        return;
    }
    QProcess server;
    server.start(xvfb, {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
    QByteArray number;
    while (!number.contains('\n') && server.waitForReadyRead(30000))
        number += server.readAllStandardOutput();
    const QByteArray previous = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":" + number.trimmed());
    QProcess owner;
    owner.start(QStringLiteral(VESK_BENCH_RIGS_DIR "/clipboard_owner"), {"incr", "40"});
    QByteArray out;
    while (!out.contains("owning\n") && owner.waitForReadyRead(30000))
        out += owner.readAllStandardOutput();
    {
        X11ClipboardReader reader;
        for (auto _ : state) {
            const X11ClipboardReader::Contents contents = reader.read(5000);
            if (contents.data.value(QStringLiteral("text/plain")).size() != X11ClipboardReader::maxTypeBytes)
                state.SkipWithError("the copy's beginning was not read");
        }
    }
    owner.kill();
    owner.waitForFinished();
    server.terminate();
    server.waitForFinished();
    qputenv("DISPLAY", previous);
}
BENCHMARK(BM_ReadBigCopy)->Name("clipboard read of a 40 MiB copy (INCR)")->Unit(benchmark::kMillisecond);

} // namespace
