// What the bus side of the notification server refuses outright: a call larger than any
// notification needs. Anything below is served, with its texts cut by the server.
#include "vesk/platform/linux/NotificationsAdaptor.h"

#include <gtest/gtest.h>

namespace vesk::test::notifications_adaptor_test {

TEST(NotificationsAdaptor, RefusesOnlyCallsLargerThanAnyNotificationNeeds)
{
    using A = NotificationsAdaptor;
    const QString longest(A::maxCallTextLength, u'x');
    const QString tooLong(A::maxCallTextLength + 1, u'x');
    QVariantMap manyHints;
    for (qsizetype i = 0; i <= A::maxCallEntries; ++i)
        manyHints.insert(QString::number(i), 1);
    const struct {
        const char* what;
        std::initializer_list<QStringView> texts;
        QStringList actions;
        QVariantMap hints;
        bool refused;
    } cases[] = {
        {"an ordinary call", {u"Chat", u"", u"Anna", u"See you"}, {"default", "Open"}, {{"urgency", 1}}, false},
        {"texts at the limit", {longest, longest, longest, longest}, {}, {}, false},
        {"a body beyond it", {u"Chat", u"", u"Anna", tooLong}, {}, {}, true},
        {"an icon beyond it", {u"Chat", tooLong, u"Anna", u""}, {}, {}, true},
        {"too many actions", {u"Chat"}, QStringList(A::maxCallEntries + 1, QStringLiteral("k")), {}, true},
        {"actions too long together", {u"Chat"}, QStringList(3, QString(A::maxCallTextLength / 2, u'a')), {}, true},
        {"too many hints", {u"Chat"}, {}, manyHints, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(A::tooLarge(c.texts, c.actions, c.hints), c.refused) << c.what;
}

} // namespace vesk::test::notifications_adaptor_test
