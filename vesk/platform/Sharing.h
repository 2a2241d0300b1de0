#pragma once

#include <QString>

namespace vesk {

// Handing files to the user's sharing services.
class Sharing {
public:
    virtual ~Sharing() = default;

    // Why no e-mail can be composed on this system; empty when it can.
    virtual QString emailUnavailableReason() const = 0;
    bool canComposeEmail() const { return emailUnavailableReason().isEmpty(); }
    // Opens a new message in the user's mail program, with `subject` and the file attached, ready
    // for the user to address and send. Nothing is sent. False when the composer could not start.
    virtual bool composeEmail(const QString& subject, const QString& attachmentPath) = 0;
};

} // namespace vesk
