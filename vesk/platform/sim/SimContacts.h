#pragma once

#include "vesk/platform/Contacts.h"

#include <QHash>

#include <atomic>

namespace vesk {

// Contacts answered from tables a test fills before the queries run; counts the queries and the
// requests for access.
class SimContacts final : public Contacts {
public:
    QHash<QString, QList<ContactCard>> byPhone; // by the query text as given
    QHash<QString, QList<ContactCard>> byName;
    bool failing = false;
    bool grants = true;
    mutable std::atomic<int> queries = 0;
    std::atomic<int> accessRequests = 0;

    std::optional<QList<ContactCard>> matchingPhone(const QString& number) const override
    {
        ++queries;
        return failing ? std::nullopt : std::optional(byPhone.value(number));
    }
    std::optional<QList<ContactCard>> matchingName(const QString& name) const override
    {
        ++queries;
        return failing ? std::nullopt : std::optional(byName.value(name));
    }
    bool requestAccess() override
    {
        ++accessRequests;
        return grants;
    }
};

} // namespace vesk
