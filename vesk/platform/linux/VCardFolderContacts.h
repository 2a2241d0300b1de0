#pragma once

#include "vesk/platform/Contacts.h"

namespace vesk {

// Contacts kept as vCards ("*.vcf") in one folder, read afresh for each query: FN, N, NICKNAME,
// TEL and an inline PHOTO. Cards are outside input: files and pictures are size-capped, a PHOTO
// that points elsewhere is ignored (nothing is fetched) and a broken card is skipped alone.
//
// A number matches a TEL when their digits agree, or when one ends with the other and both have
// seven digits or more. A name matches when each of its words begins a word of FN, N or NICKNAME,
// ignoring case and accents.
class VCardFolderContacts final : public Contacts {
public:
    explicit VCardFolderContacts(QString folder);

    std::optional<QList<ContactCard>> matchingPhone(const QString& number) const override;
    std::optional<QList<ContactCard>> matchingName(const QString& name) const override;
    // The folder is the user's own: reading it needs no grant.
    bool requestAccess() override { return true; }

    static constexpr qint64 maxFileBytes = 4 * 1024 * 1024;
    static constexpr qint64 maxPhotoBytes = 1024 * 1024;
    static constexpr int maxFiles = 2000;

    struct Card {
        ContactCard card;
        QStringList nameWords; // folded words of FN, N and NICKNAME
        QStringList phones;    // digits only
    };
    // The cards of one file's text; broken ones are left out.
    static QList<Card> parse(const QByteArray& text);

private:
    std::optional<QList<Card>> read() const;

    QString m_folder;
};

} // namespace vesk
