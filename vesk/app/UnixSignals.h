#pragma once

#include <QObject>

class QSocketNotifier;

namespace vesk {

// Turns SIGINT and SIGTERM into a clean quit of the Qt event loop (a self-pipe, so the handler
// itself only writes one byte).
class UnixSignals final : public QObject {
    Q_OBJECT
public:
    explicit UnixSignals(QObject* parent = nullptr);
    ~UnixSignals() override;

    // Whether SIGINT or SIGTERM came since this was made, even before the event loop runs (the
    // launch looks between its steps, so a quit asked for during a slow launch is not held by it).
    static bool requested();

signals:
    void quitRequested(int signal);

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace vesk
