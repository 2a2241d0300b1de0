// A client's texts lose their markup: tags go, the protocol's entities are decoded once, and of a
// text far longer than a banner shows only a bounded stretch is looked at.
#include "vesk/platform/linux/FreedesktopNotificationServer.h"

#include <gtest/gtest.h>

namespace vesk::test::notification_markup_test {

namespace {
using Server = FreedesktopNotificationServer;
} // namespace

TEST(NotificationMarkup, TagsGoAndEntitiesAreDecodedOnce)
{
    const struct {
        const char* text;
        const char* plain;
    } cases[] = {
        {"<i>a</i> &lt;b&gt; <a href=\"x\">link</a>", "a <b> link"},
        {"&amp;lt; stays an entity's text", "&lt; stays an entity's text"},
        {"&quot;q&quot; &apos;a&apos; &amp;&amp;", "\"q\" 'a' &&"},
        {"&unknown; &amp &", "&unknown; &amp &"},
        {"1 < 2 and 3 > 2", "1  2"},
        {"<<b>>", "<>"},
        {"x < y", "x < y"},
        {"trailing <", "trailing <"},
        {"<b>bold</b><br/>next", "boldnext"},
        {"&lt;b&gt;not a tag&lt;/b&gt;", "<b>not a tag</b>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Server::stripMarkup(QString::fromUtf8(c.text)), QString::fromUtf8(c.plain)) << c.text;
}

TEST(NotificationMarkup, AHugeTextIsCutBeforeItIsCleaned)
{
    const qsizetype length = Server::maxTextLength;
    // 16 MiB of one entity: the kept length of decoded characters.
    const QString entities = QStringLiteral("&amp;").repeated(16 * 1024 * 1024 / 5);
    EXPECT_EQ(Server::plainText(entities, length), QString(length, u'&'));

    // What lies beyond the looked-at stretch is never shown, even when markup ate all before it.
    const QString tags = QStringLiteral("<b></b>").repeated(length * Server::markupMargin / 7 + 1) + QStringLiteral("tail");
    EXPECT_EQ(Server::plainText(tags, length), QString());

    // A tag cut in two at the end of the stretch does not show as text.
    const QString lead = QStringLiteral("see ") + QString(100, u'y');
    const qsizetype hidden = length * Server::markupMargin - lead.size() - 4;
    const QString split = lead + QStringLiteral("<b>").repeated(hidden / 3) + QString(hidden % 3, u'z')
                          + QStringLiteral("<a href=\"far\">x</a>");
    EXPECT_EQ(Server::plainText(split, length), lead + QString(hidden % 3, u'z'));

    // Plain long text is kept to the length, never split inside a surrogate pair.
    EXPECT_EQ(Server::plainText(QString(10000, u'x'), length), QString(length, u'x'));
    const QString pairs = QString(length - 1, u'x') + QStringLiteral("\U0001F600").repeated(length * Server::markupMargin);
    const QString cut = Server::plainText(pairs, length);
    EXPECT_EQ(cut.size(), length - 1);
    EXPECT_FALSE(cut.back().isHighSurrogate());
}

} // namespace vesk::test::notification_markup_test
