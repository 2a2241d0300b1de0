// Callers' photos: which contact a caller text names, and one lookup per caller per run.
#include "support/TestSupport.h"

#include "vesk/calls/ContactPhotos.h"
#include "vesk/platform/sim/SimContacts.h"
#include "vesk/platform/sim/SimSystemInfo.h"

#include <QBuffer>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test::contact_photos_test {

using namespace vesk;
using namespace vesk::test;

namespace {

// Tests the path from a caller's text to a picture in three stages: choosing the one contact the
// text names, loading that contact's photo at most once per caller, and decoding its bytes. The
// choice and the decoding are called directly, while loading goes through a ContactPhotos object
// whose results arrive later and have to be waited for. A simulated contact store supplies the
// matches and counts the queries.
QByteArray png(QColor colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// The photo is read as a C string, so it ends at the first zero byte. That suits short labels;
// real PNG data has to be assigned to `thumbnail` afterwards.
ContactCard card(const char* name, const char* photo, const char* nickname = "")
{
    return ContactCard{QString::fromUtf8(name), QString::fromUtf8(nickname), QByteArray(photo)};
}

TEST(ContactPhotos, WhichContactATextNames)
{
    SimContacts c;
    c.byPhone.insert("+1 (555) 123-4567", {card("Anna Lopez", "anna")});
    // Two different people share this number, so no photo is given rather than possibly the wrong
    // one.
    c.byPhone.insert("5551234567", {card("Anna Lopez", "anna"), card("Ben Ode", "ben")});
    // Of several matches, the card whose whole name equals the text wins: "Anna" gives "anna", not
    // "lopez". "Bo" below has two matches and no such card, and gives none.
    c.byName.insert("Anna", {card("Anna Lopez", "lopez"), card("Anna", "anna")});
    c.byName.insert("Annie", {card("Anna Lopez", "lopez")});
    c.byName.insert("Bo", {card("Bo One", "one"), card("Bo Two", "two")});
    c.byName.insert("Bobby", {card("Robert Ode", "bob", "bobby")});
    // These keys mix digits and letters to test which table is asked. "12345ab", with five digits,
    // and "1234567abcdefgh", with seven digits to eight letters, are stored by name;
    // "1234567abcdef", with seven digits to six letters, is stored by phone.
    c.byName.insert("12345ab", {card("X", "x")});
    c.byName.insert("1234567abcdefgh", {card("Y", "y")});
    c.byPhone.insert("1234567abcdef", {card("Z", "z")});
    struct Row {
        const char* text;
        std::optional<QByteArray> photo;
    };
    for (const Row& row : {Row{"+1 (555) 123-4567", "anna"}, Row{"5551234567", std::nullopt}, Row{"Anna", "anna"},
                           Row{"Annie", "lopez"}, Row{"Bo", std::nullopt}, Row{"Bobby", "bob"}, Row{"12345ab", "x"},
                           Row{"1234567abcdefgh", "y"}, Row{"1234567abcdef", "z"}, Row{"Nobody", std::nullopt}}) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ContactPhotos::lookup(QString::fromUtf8(row.text), c), row.photo);
    }
    // A failing store gives the same answer as no match, even for "Anna", who was found a moment
    // ago.
    c.failing = true;
    EXPECT_EQ(ContactPhotos::lookup(QStringLiteral("Anna"), c), std::nullopt);
}

TEST(ContactPhotos, OneLookupPerCallerAndOnlyWithAccess)
{
    auto shared = std::make_shared<SimContacts>();
    SimContacts& c = *shared;
    SimSystemInfo system;
    system.contacts = ContactsAuthorization::denied;
    c.byName.insert("Anna Lopez", {card("Anna Lopez", "")});
    c.byName["Anna Lopez"][0].thumbnail = png(Qt::red);
    ContactPhotos photos(shared, system);

    photos.load(QStringLiteral("Anna Lopez")); // no access: looked at, never queried
    system.contacts = ContactsAuthorization::authorized;
    // The same caller once case and outer spaces are ignored. The attempt made without access
    // already used up the one lookup, so access granted later brings no query.
    photos.load(QStringLiteral(" anna lopez "));
    // A general alert title names nobody and must not cost a query either; the count of 1 below
    // covers this too.
    photos.load(QStringLiteral(" Incoming Call "));

    // Texts that differ in case or invisible marks share one lookup and one picture.
    c.byName.insert("Ben Ode", {card("Ben Ode", "")});
    c.byName["Ben Ode"][0].thumbnail = png(Qt::red);
    photos.load(QStringLiteral("Ben Ode"));
    photos.load(QStringLiteral("BEN ODE\u200B"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return photos.photo(QStringLiteral("ben ode")).has_value(); }, 30000));
    EXPECT_EQ(c.queries.load(), 1); // the one for Ben: the queue runs in order, so Anna's would have come first
    EXPECT_FALSE(photos.photo(QStringLiteral("Anna Lopez")));
    EXPECT_EQ(photos.photo(QStringLiteral("Ben Ode\u200B"))->pixelColor(1, 1), QColor(Qt::red));
}

TEST(ContactPhotos, DataThatIsNoSensiblePictureGivesNone)
{
    EXPECT_FALSE(ContactPhotos::decode("not a picture"));
    EXPECT_TRUE(ContactPhotos::decode(png(Qt::blue)));
    // A header claiming 60000 × 60000 pixels is refused before any pixel is allocated.
    QImage small(1, 1, QImage::Format_RGB32);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    // In a PNG the width is at bytes 16 to 19 and the height at 20 to 23, high byte first. 0xEA60
    // is 60000, so both sides now claim that size while the file still holds one pixel.
    data[16] = 0; data[17] = 0; data[18] = char(0xEA); data[19] = char(0x60);
    data[20] = 0; data[21] = 0; data[22] = char(0xEA); data[23] = char(0x60);
    EXPECT_FALSE(ContactPhotos::decode(data));
}

} // namespace

} // namespace vesk::test::contact_photos_test
