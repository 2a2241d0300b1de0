#pragma once

#include "vesk/notifications/BannerActionResult.h"
#include "vesk/notifications/PendingSteps.h"
#include "vesk/platform/Accessibility.h"

#include <functional>
#include <optional>

namespace vesk {

class NotificationCenterList;

// Types a reply into a notification's own reply field and sends it: on the live banner element
// (`replyInBanner`) or on the notification found in the opened list (`replyThroughList`). The outcome
// is judged only by reading the field back and by watching it empty or go. Main thread only.
class BannerReply final {
public:
    using Done = std::function<void(BannerReplyResult)>;

    BannerReply(Accessibility& ax, NotificationCenterList& list, std::shared_ptr<Scheduler> scheduler);

    void replyInBanner(const QString& text, std::optional<AXElement> element, Done done);
    void replyThroughList(const QString& title, const QString& body, const QString& text, Done done);

    // The first text field or text area at depth 0 to 7, pre-order.
    std::optional<AXElement> findTextField(const AXElement& element) const;
    // Notification Center's focused element, when it is a text field or text area.
    std::optional<AXElement> focusedTextElement() const;
    // The first button at depth 0 to 7 whose label (description, else title), lower-cased, is one of `names`.
    std::optional<AXElement> findButton(const AXElement& element, const QStringList& names) const;

private:
    void lookForField(int look, const QString& text, const AXElement& element, Done done);
    void send(const AXElement& field, const AXElement& element, Done done);
    void confirm(int check, const AXElement& field, const AXElement& element, Done done);
    bool isTextRole(const AXElement& element) const;

    Accessibility& m_ax;
    NotificationCenterList& m_list;
    PendingSteps m_steps;
};

} // namespace vesk
