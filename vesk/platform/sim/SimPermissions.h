#pragma once

#include "vesk/platform/Permissions.h"

#include <QList>

#include <functional>
#include <set>

namespace vesk {

// Settable answers; requests are counted and may grant at once when scripted to.
class SimPermissions final : public Permissions {
public:
    bool accessibility = false;
    bool screenCapture = false;
    ContactsAccess contacts = ContactsAccess::notDetermined;
    std::set<Kind> ungated;                // kinds this simulated desktop does not ask for
    bool grantOnRequest = false;           // a request grants at once
    ContactsAccess contactsAnswer = ContactsAccess::authorized; // what a contacts request leaves
    bool holdContactsAnswer = false;       // keep the answer until answerContacts()
    int accessibilityRequests = 0;
    int screenCaptureRequests = 0;
    int contactsRequests = 0;

    bool accessibilityTrusted() const override { return accessibility; }
    bool screenCaptureAllowed() const override { return screenCapture; }
    ContactsAccess contactsAccess() const override { return contacts; }
    bool gates(Kind kind) const override { return !ungated.count(kind); }
    void requestAccessibility() override
    {
        ++accessibilityRequests;
        if (grantOnRequest)
            accessibility = true;
    }
    void requestScreenCapture() override
    {
        ++screenCaptureRequests;
        if (grantOnRequest)
            screenCapture = true;
    }
    void requestContacts(std::function<void()> answered) override
    {
        ++contactsRequests;
        m_pending.append(std::move(answered));
        if (!holdContactsAnswer)
            answerContacts();
    }
    void answerContacts()
    {
        contacts = contactsAnswer;
        const auto pending = std::exchange(m_pending, {});
        for (const auto& done : pending)
            if (done)
                done();
    }

private:
    QList<std::function<void()>> m_pending;
};

} // namespace vesk
