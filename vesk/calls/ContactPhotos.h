#pragma once

#ifndef Q_MOC_RUN // moc cannot parse <concepts>
#include "vesk/core/Published.h"
#endif
#include "vesk/core/BackgroundReads.h"
#include "vesk/platform/Contacts.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>

#include <memory>

namespace vesk {

class SystemInfo;

// Callers' photos from the user's contacts: each caller text is looked up once per run, off the
// main thread, and a found picture is published so that every view of that caller redraws. A
// lookup still under way when this goes (a contacts folder on a share that does not answer) is
// left to end on its own: it answers nothing, and nothing waits for it.
class ContactPhotos final : public QObject {
    Q_OBJECT
public:
    ContactPhotos(std::shared_ptr<Contacts> contacts, const SystemInfo& system, QObject* parent = nullptr);
    ~ContactPhotos() override;

    Published<QHash<QString, QImage>> photos;

    std::optional<QImage> photo(const QString& caller) const;
    void load(const QString& caller);
    bool requestAccess() { return m_contacts->requestAccess(); }

    // The thumbnail of the one contact the text names: by number when it is mostly digits (six or
    // more), else by name. Any thread.
    static std::optional<QByteArray> lookup(const QString& caller, const Contacts& contacts);
    // Cleaned and lower-cased: texts with the same key share one lookup and one picture.
    static QString cacheKey(const QString& caller);
    // The picture, when the data is one of a sensible size.
    static std::optional<QImage> decode(const QByteArray& data);

private:
    std::shared_ptr<Contacts> m_contacts; // shared with a lookup under way
    const SystemInfo& m_system;
    QSet<QString> m_looked;
    BackgroundReads m_lookups{"vesk.contacts"};
};

} // namespace vesk
