#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vesk {

// Handing files to the user's sharing services.
class Sharing {
public:
    // Nothing when the files were sent; else the service's error code.
    using AirDropDone = std::function<void(std::optional<int> errorCode)>;
    // The code a sharing service reports when the user cancelled its picker.
    static constexpr int userCancelledCode = 3072;

    virtual ~Sharing() = default;

    // Why no e-mail can be composed on this system; empty when it can.
    virtual QString emailUnavailableReason() const = 0;
    bool canComposeEmail() const { return emailUnavailableReason().isEmpty(); }
    // Opens a new message in the user's mail program, with `subject` and the file attached, ready
    // for the user to address and send. Nothing is sent. False when the composer could not start.
    virtual bool composeEmail(const QString& subject, const QString& attachmentPath) = 0;

    // Why files cannot be sent to nearby devices here; empty when they can.
    virtual QString airDropUnavailableReason() const = 0;
    // Offers the files to nearby devices; `done` runs once, on the main thread, after this returns.
    // Only called while airDropUnavailableReason() is empty.
    virtual void sendByAirDrop(const QStringList& paths, AirDropDone done) = 0;
};

} // namespace vesk
