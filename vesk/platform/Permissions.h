#pragma once

#include <functional>

namespace vesk {

// What the desktop may withhold from this application: the trust to read and drive other
// applications' windows, screen capture and the address book. A desktop that does not gate one of
// them answers it as granted and says so through gates(), so the settings can be honest about it.
class Permissions {
public:
    enum class Kind { accessibility, screenCapture, contacts };
    enum class ContactsAccess { notDetermined, restricted, denied, authorized, limited };

    virtual ~Permissions() = default;

    // Probes without asking the user; cheap and safe from any thread.
    virtual bool accessibilityTrusted() const = 0;
    virtual bool screenCaptureAllowed() const = 0;
    virtual ContactsAccess contactsAccess() const = 0;
    // Whether this desktop asks the user for `kind` at all.
    virtual bool gates(Kind kind) const = 0;

    // Ask the user (where the desktop has a question to show). The contacts answer arrives on the
    // thread the request came from, whatever it is.
    virtual void requestAccessibility() = 0;
    virtual void requestScreenCapture() = 0;
    virtual void requestContacts(std::function<void()> answered) = 0;
};

} // namespace vesk
