#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>

namespace vesk {

// One process that uses audio, as the sound server lists its clients.
struct AudioProcess {
    std::int32_t pid = 0;  // 0 when the server does not know it
    QString bundleID;      // the application's desktop id; empty when it gives none
    bool input = false;    // it records from a running source
    bool output = false;   // it plays into a running sink

    bool operator==(const AudioProcess&) const = default;
};

// Which processes use the microphone and the speakers. Reads answer at once from what the backend
// last heard from the sound server; `changed` arrives on the main thread whenever the list or a
// process's input or output flag changes.
class AppAudio : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AppAudio() override = default;

    // In the server's client order; empty while no server is reachable.
    virtual QList<AudioProcess> processes() const = 0;
    // The default source is running for somebody (the answer when no process can be listed).
    virtual bool defaultInputRunning() const = 0;

signals:
    void changed();
};

} // namespace vesk
