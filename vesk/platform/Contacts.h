#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace vesk {

// One contact as a caller lookup needs it.
struct ContactCard {
    QString fullName;
    QString nickname;
    QByteArray thumbnail; // encoded picture; empty when the contact has none

    bool operator==(const ContactCard&) const = default;
};

// The user's contacts. Queries may run on any thread and answer none when the store cannot be read.
class Contacts {
public:
    virtual ~Contacts() = default;

    virtual std::optional<QList<ContactCard>> matchingPhone(const QString& number) const = 0;
    virtual std::optional<QList<ContactCard>> matchingName(const QString& name) const = 0;
    // Asks once for access; answers whether it was granted. Main thread.
    virtual bool requestAccess() = 0;
};

} // namespace vesk
