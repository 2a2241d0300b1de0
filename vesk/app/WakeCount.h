#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

namespace vesk {

// A measuring aid for the benchmarks: counts what wakes the main thread (timer events, socket
// activity, queued calls, repaints) per receiver during a window of the run, then writes one line
// per source to standard error, most frequent first, with the mean period. Off unless
// "VESK_WAKE_DUMP" holds "<start>,<length>" in seconds after launch.
class WakeCount final : public QObject {
    Q_OBJECT
public:
    // Installs itself on the application when the variable asks for it; null otherwise.
    static std::unique_ptr<WakeCount> fromEnvironment();
    WakeCount(int startSeconds, int lengthSeconds);
    ~WakeCount() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dump();

    bool m_counting = false;
    int m_lengthSeconds = 0;
    QHash<QString, int> m_counts;
};

} // namespace vesk
