/*
 * Carries a reply through a notification's accessibility elements as a chain of timed steps: open
 * the reply field, poll for it, write the text, read it back, send, then poll for a sign that it
 * went. Calls that change an element have their results ignored, so the outcome rests on what
 * later reads show. The caller's callback is handed from step to step and called by the step that
 * settles the result. The list route obtains its element from the notification list, then runs the
 * same chain on it.
 */
#include "vesk/notifications/BannerReply.h"

#include "vesk/notifications/AccessibilityHelpers.h"
#include "vesk/notifications/NotificationCenterList.h"
#include "vesk/notifications/NotificationText.h"
#include "vesk/notifications/NotificationTrace.h"

#include <algorithm>

namespace vesk {

namespace {
const QString kReplyRole = QStringLiteral("AXRole");
const QString kReplyValue = QStringLiteral("AXValue");

// Matches on the label but returns the action's full name, because that is what performAction
// needs. The first match wins.
std::optional<QString> replyLabelledAction(const QStringList& names, const QString& label)
{
    const auto it = std::find_if(names.cbegin(), names.cend(), [&](const QString& n) { return actionLabel(n) == label; });
    return it == names.cend() ? std::nullopt : std::optional(*it);
}
} // namespace

BannerReply::BannerReply(Accessibility& ax, NotificationCenterList& list, std::shared_ptr<Scheduler> scheduler)
    : m_ax(ax)
    , m_list(list)
    , m_steps(std::move(scheduler))
{
}

bool BannerReply::isTextRole(const AXElement& element) const
{
    const auto role = axText(m_ax, element, kReplyRole);
    return role == QLatin1String("AXTextField") || role == QLatin1String("AXTextArea");
}

std::optional<AXElement> BannerReply::findTextField(const AXElement& element) const
{
    return axFindFirst(m_ax, element, 7, [&](const AXElement& e) { return isTextRole(e); });
}

std::optional<AXElement> BannerReply::focusedTextElement() const
{
    const auto pid = notificationCenterPID(m_ax);
    if (!pid)
        return std::nullopt;
    const auto focused = m_ax.copyAttribute(m_ax.applicationElement(*pid), QStringLiteral("AXFocusedUIElement"));
    // A failed read, or a value that is not an element, leaves this pointer null, and the result
    // is then nothing.
    const AXElement* element = focused.ok() ? std::get_if<AXElement>(&*focused.value) : nullptr;
    if (element && isTextRole(*element))
        return *element;
    return std::nullopt;
}

std::optional<AXElement> BannerReply::findButton(const AXElement& element, const QStringList& names) const
{
    return axFindFirst(m_ax, element, 7, [&](const AXElement& e) {
        if (axText(m_ax, e, kReplyRole) != QLatin1String("AXButton"))
            return false;
        // The title counts only when there is no description to read.
        const QString label = axText(m_ax, e, QStringLiteral("AXDescription")).value_or(axText(m_ax, e, QStringLiteral("AXTitle")).value_or(QString()));
        // Only the element's label is lower-cased here, so the names passed in must already be
        // lower case: "Send" matches "send", but never a name given as "Send".
        return names.contains(label.toLower());
    });
}

void BannerReply::replyInBanner(const QString& text, std::optional<AXElement> element, Done done)
{
    // Reading the role serves as a test that the element still answers.
    if (!element || !m_ax.copyAttribute(*element, kReplyRole).ok())
        return done(BannerReplyResult::notFound);
    // An empty text stops before anything is touched: the later steps take an empty field first as
    // a failed entry and then as a sent reply, so they could not judge it.
    if (text.isEmpty())
        return done(BannerReplyResult::unconfirmed);
    Trace::ncReplyUsingNotification();
    const QStringList names = axActionNames(m_ax, *element);
    QStringList labels;
    for (const QString& name : names)
        labels << actionLabel(name);
    Trace::ncReplyActions(labels);
    // An element that already offers "send" skips the "reply" action and goes straight to the
    // search for the field. One that offers neither cannot be answered.
    if (!replyLabelledAction(names, QStringLiteral("send"))) {
        const auto reply = replyLabelledAction(names, QStringLiteral("reply"));
        if (!reply)
            return done(BannerReplyResult::noReply);
        m_ax.performAction(*element, *reply);
    }
    lookForField(1, text, *element, std::move(done));
}

// Looks up to 15 times, 0.1 s apart, so a field that never appears is given up after about 1.5 s.
// The element's own subtree comes first; the focused element is the fallback for a field that lies
// outside it.
void BannerReply::lookForField(int look, const QString& text, const AXElement& element, Done done)
{
    m_steps.after(0.1, [this, look, text, element, done = std::move(done)] {
        std::optional<AXElement> field = findTextField(element);
        if (!field)
            field = focusedTextElement();
        if (!field) {
            if (look < 15)
                return lookForField(look + 1, text, element, done);
            return done(BannerReplyResult::noField);
        }
        m_ax.setAttribute(*field, QStringLiteral("AXFocused"), true);
        m_ax.setAttribute(*field, kReplyValue, text);
        // The value is read back after a pause, and an empty or unreadable one ends the reply
        // before anything is sent.
        m_steps.after(0.15, [this, field = *field, element, done] {
            const qsizetype count = axText(m_ax, field, kReplyValue).value_or(QString()).size();
            Trace::ncReplyField(count);
            if (count < 1)
                return done(BannerReplyResult::noField);
            send(field, element, done);
        });
    });
}

void BannerReply::send(const AXElement& field, const AXElement& element, Done done)
{
    // The action names are read afresh, since performing "reply" may have changed them. The order
    // of preference is the element's own action, then a button beneath it, then confirming the
    // field itself.
    if (const auto action = replyLabelledAction(axActionNames(m_ax, element), QStringLiteral("send"))) {
        m_ax.performAction(element, *action);
        Trace::ncReplySendAction();
    } else if (const auto button = findButton(element, {QStringLiteral("send"), QStringLiteral("reply")})) {
        m_ax.performAction(*button, QStringLiteral("AXPress"));
        Trace::ncReplySendButton();
    } else {
        m_ax.performAction(field, QStringLiteral("AXConfirm"));
        Trace::ncReplyConfirm();
    }
    confirm(1, field, element, std::move(done));
}

void BannerReply::confirm(int check, const AXElement& field, const AXElement& element, Done done)
{
    // Polls up to 15 times, 0.1 s apart. A field or notification that stopped answering, or a
    // field without text, counts as sent; text still there after about 1.5 s gives unconfirmed,
    // which does not prove that the reply failed.
    m_steps.after(0.1, [this, check, field, element, done = std::move(done)] {
        const bool fieldGone = !m_ax.copyAttribute(field, kReplyRole).ok();
        const bool elementGone = !m_ax.copyAttribute(element, kReplyRole).ok();
        if (fieldGone || elementGone || axText(m_ax, field, kReplyValue).value_or(QString()).isEmpty())
            return done(BannerReplyResult::sent);
        if (check < 15)
            return confirm(check + 1, field, element, done);
        done(BannerReplyResult::unconfirmed);
    });
}

void BannerReply::replyThroughList(const QString& title, const QString& body, const QString& text, Done done)
{
    // The route's own answer callback travels down the reply chain, so the route hears the outcome
    // when the chain settles, not when the element is found.
    m_list.runListRoute<BannerReplyResult>(
        title, body,
        [this, text](std::optional<AXElement> element, Done answer) {
            if (!element)
                return answer(BannerReplyResult::notFound);
            replyInBanner(text, element, std::move(answer));
        },
        BannerReplyResult::unreachable, BannerReplyResult::notFound, std::move(done));
}

} // namespace vesk
