/*
 * Finds a caller's picture in the contacts and keeps it for the views that draw that caller.
 * load() marks the caller's key as looked up and hands lookup() and decode() to the background
 * reader, whose answer adds the picture to the published map. photo() only reads that map, so a
 * view asks for a load first and draws again when the map changes.
 */
#include "vesk/calls/ContactPhotos.h"

#include "vesk/notifications/NotificationText.h"
#include "vesk/platform/SystemInfo.h"

#include <QBuffer>
#include <QImageReader>

namespace vesk {

namespace {
// The limit is on the area, not on either side: 8192 by 2048 is exactly the limit and still
// passes.
constexpr qint64 maxPhotoPixels = 4096LL * 4096;
}

ContactPhotos::ContactPhotos(std::shared_ptr<Contacts> contacts, const SystemInfo& system, QObject* parent)
    : QObject(parent), m_contacts(std::move(contacts)), m_system(system)
{
}

ContactPhotos::~ContactPhotos() = default;

QString ContactPhotos::cacheKey(const QString& caller)
{
    return cleanMessageText(caller).toLower();
}

std::optional<QImage> ContactPhotos::photo(const QString& caller) const
{
    const auto& map = photos.value();
    const auto it = map.find(cacheKey(caller));
    return it == map.end() ? std::nullopt : std::optional(*it);
}

void ContactPhotos::load(const QString& caller)
{
    const QString key = cacheKey(caller);
    if (key.isEmpty() || key == QLatin1String("incoming call") || m_looked.contains(key))
        return;
    // Entered before the lookup starts, so a view that asks again while one is under way does not
    // start a second.
    m_looked.insert(key);
    const ContactsAuthorization status = m_system.contactsAuthorization();
    if (status != ContactsAuthorization::authorized && status != ContactsAuthorization::limited)
        return;
    // The background step writes this holder and the answer reads it. That step captures the
    // contacts by shared pointer and not `this`, so it can outlive the object.
    auto found = std::make_shared<std::optional<QImage>>();
    m_lookups.run(
        [found, contacts = m_contacts, caller] {
            const auto data = lookup(caller, *contacts);
            *found = data ? decode(*data) : std::nullopt;
        },
        [this, found, key] {
            if (!*found)
                return;
            // The map is changed as a copy and set whole, since setting it is what tells the
            // subscribers.
            QHash<QString, QImage> map = photos.value();
            map.insert(key, **found);
            photos.set(std::move(map));
        });
}

std::optional<QImage> ContactPhotos::decode(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Read from the picture's header before any pixels are decoded. The product below is taken in
    // 64 bits so that large sides cannot overflow it.
    const QSize size = reader.size();
    // A picture that claims more pixels than any photo has is not decoded at all.
    if (!size.isValid() || qint64(size.width()) * size.height() > maxPhotoPixels)
        return std::nullopt;
    QImage image = reader.read();
    return image.isNull() ? std::nullopt : std::optional(image);
}

std::optional<QByteArray> ContactPhotos::lookup(const QString& caller, const Contacts& contacts)
{
    qsizetype numbers = 0, letters = 0;
    for (const QChar c : caller) {
        if (c.isNumber())
            ++numbers;
        else if (c.isLetter())
            ++letters;
    }
    const auto thumbnail = [](const ContactCard& c) {
        return c.thumbnail.isEmpty() ? std::nullopt : std::optional(c.thumbnail);
    };
    // "12 34 56" has six digits and no letters and is searched as a number; "Room 12" goes by
    // name.
    if (numbers >= 6 && letters <= numbers) {
        const QList<ContactCard> found = contacts.matchingPhone(caller).value_or(QList<ContactCard>());
        // Two contacts sharing a number give no picture rather than a guess; a search without a
        // result counts as empty.
        return found.size() == 1 ? thumbnail(found.first()) : std::nullopt;
    }
    const QList<ContactCard> found = contacts.matchingName(caller).value_or(QList<ContactCard>());
    const QString target = caller.trimmed().toLower();
    QList<ContactCard> exact;
    for (const ContactCard& c : found)
        if (c.fullName.toLower() == target || c.nickname.toLower() == target)
            exact << c;
    // A search for "Ann" that finds "Ann" and "Ann Lee" has one exact match, and that one wins.
    if (exact.size() == 1)
        return thumbnail(exact.first());
    // A single loose match is enough when nothing matches exactly. Several loose or several exact
    // matches give nothing.
    if (exact.isEmpty() && found.size() == 1)
        return thumbnail(found.first());
    return std::nullopt;
}

} // namespace vesk
