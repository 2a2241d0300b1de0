#pragma once

#include "vesk/platform/Permissions.h"

namespace vesk {

// X11 gives every client the input and the screen, and the address book is our own vCard folder:
// nothing is gated, everything is granted, and a request has nothing to ask.
class X11Permissions final : public Permissions {
public:
    bool accessibilityTrusted() const override { return true; }
    bool screenCaptureAllowed() const override { return true; }
    ContactsAccess contactsAccess() const override { return ContactsAccess::authorized; }
    bool gates(Kind) const override { return false; }
    void requestAccessibility() override {}
    void requestScreenCapture() override {}
    void requestContacts(std::function<void()> answered) override
    {
        if (answered)
            answered();
    }
};

} // namespace vesk
