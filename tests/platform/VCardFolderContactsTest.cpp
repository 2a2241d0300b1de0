// Contacts from a folder of vCards: matching numbers and names, inline photos, broken cards.
#include "vesk/platform/linux/VCardFolderContacts.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk::test::vcard_folder_contacts_test {

using namespace vesk;

namespace {

// A failed ASSERT_TRUE returns from this helper only, so the calling test goes on without the
// file. The destructor of `f` closes it, so the text is on disk before a reader looks at the
// folder.
void write(const QTemporaryDir& dir, const char* name, const QByteArray& text)
{
    QFile f(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// An unset optional becomes an empty list here, so an expected empty list doesn't tell "no answer"
// from "no match".
QStringList names(const std::optional<QList<ContactCard>>& cards)
{
    QStringList out;
    for (const ContactCard& c : cards.value_or(QList<ContactCard>()))
        out << c.fullName;
    return out;
}

TEST(VCardFolderContacts, MatchesNumbersAndNames)
{
    QTemporaryDir dir;
    write(dir, "anna.vcf",
          "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna Lopez\r\nN:Lopez;Anna;;;\r\nTEL;TYPE=CELL:+1 (555) 123-4567\r\n"
          "PHOTO;ENCODING=b;TYPE=PNG:" + QByteArray("picture").toBase64() + "\r\nEND:VCARD\r\n");
    // The literal is split before "ez" because a hex escape takes every hex digit that follows,
    // and the "e" would become part of \xB1. In the last card the line break and one space after
    // "Ben" are folding and vanish; the second space stays, which gives "Ben Ode".
    write(dir, "two.vcf",
          "BEGIN:VCARD\nFN:Jos\xC3\xA9 N\xC3\xBA\xC3\xB1" "ez\nNICKNAME:Pepe\nTEL:555 0100\n"
          "PHOTO;VALUE=uri:https://example.org/p.png\nEND:VCARD\n"
          "BEGIN:VCARD\nFN:Broken\n" // never ended: skipped alone
          "BEGIN:VCARD\nFN:Ben\n  Ode\nitem1.TEL:tel:+44-20-7946-0000\nPHOTO:data:image/png;base64,"
          + QByteArray("ben").toBase64() + "\nEND:VCARD\n");
    write(dir, "notes.txt", "BEGIN:VCARD\nFN:Not a card file\nEND:VCARD\n");
    VCardFolderContacts contacts(dir.path());

    struct Row {
        const char* query;
        QStringList phone;
        QStringList name;
    };
    // Every query goes through both lookups, so a row also shows that a number finds no name and a
    // name no number. 555-123-4567 is the last ten digits of the stored 15551234567. Name words
    // match as beginnings in any order, without regard to case or accents, and each word has to
    // match: "anna x" fails on the "x".
    for (const Row& row : {Row{"+15551234567", {"Anna Lopez"}, {}},
                           Row{"555-123-4567", {"Anna Lopez"}, {}},  // one ends with the other
                           Row{"4567", {}, {}},                      // too short to end with
                           Row{"5550100", {"José Núñez"}, {}},
                           Row{"anna", {}, {"Anna Lopez"}},
                           Row{"LOP ann", {}, {"Anna Lopez"}},
                           Row{"jose nunez", {}, {"José Núñez"}},
                           Row{"pep", {}, {"José Núñez"}},
                           Row{"Ben Ode", {}, {"Ben Ode"}},
                           Row{"Broken", {}, {}},
                           Row{"anna x", {}, {}}}) {
        SCOPED_TRACE(row.query);
        EXPECT_EQ(names(contacts.matchingPhone(QString::fromUtf8(row.query))), row.phone);
        EXPECT_EQ(names(contacts.matchingName(QString::fromUtf8(row.query))), row.name);
    }
    EXPECT_EQ(contacts.matchingName(QStringLiteral("Anna"))->first().thumbnail, "picture");
    EXPECT_EQ(contacts.matchingName(QStringLiteral("Ben"))->first().thumbnail, "ben");
    EXPECT_EQ(contacts.matchingName(QStringLiteral("Pepe"))->first().thumbnail, QByteArray()); // links are not fetched
    EXPECT_EQ(contacts.matchingName(QStringLiteral("Pepe"))->first().nickname, "Pepe");
}

TEST(VCardFolderContacts, OversizedInputIsLeftOut)
{
    QTemporaryDir dir;
    // The limit is exceeded by ten bytes before encoding, so it is the decoded size that is too
    // big. Only the photo is dropped, and the card is still found by name.
    write(dir, "big-photo.vcf",
          "BEGIN:VCARD\nFN:Big Photo\nPHOTO;ENCODING=b:" + QByteArray(VCardFolderContacts::maxPhotoBytes + 10, 'x').toBase64()
              + "\nEND:VCARD\n");
    // The note alone is as long as the file limit, so the lines around it push the file over.
    write(dir, "huge.vcf", "BEGIN:VCARD\nFN:Huge\nNOTE:" + QByteArray(VCardFolderContacts::maxFileBytes, 'x') + "\nEND:VCARD\n");
    VCardFolderContacts contacts(dir.path());
    EXPECT_EQ(names(contacts.matchingName(QStringLiteral("Big"))), QStringList{"Big Photo"});
    EXPECT_TRUE(contacts.matchingName(QStringLiteral("Big"))->first().thumbnail.isEmpty());
    EXPECT_TRUE(names(contacts.matchingName(QStringLiteral("Huge"))).isEmpty());
    // A missing folder gives a set optional holding an empty list, not an unset one; the arrow
    // relies on that.
    EXPECT_TRUE(VCardFolderContacts(dir.filePath("missing")).matchingName(QStringLiteral("x"))->isEmpty());
}

} // namespace

} // namespace vesk::test::vcard_folder_contacts_test
