#pragma once

#include "vesk/platform/Accessibility.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace vesk {

// One notification banner, alert or stacked notification as read from Notification Center. Equal
// when the application name, title and body are equal; the element takes no part.
struct Banner {
    std::optional<QString> appName; // as the banner announces it; absent when it does not say
    QString title;
    QString body; // the rest of the banner's text, possibly empty
    std::optional<AXElement> element; // the banner element, for acting on, replying to or picturing it

    bool operator==(const Banner& o) const { return appName == o.appName && title == o.title && body == o.body; }
};

// The banner's identity for de-duplication: its application name (empty when absent), title and
// body, hashed, so keeping and comparing it costs the same however long the texts are.
std::size_t bannerKey(const Banner& banner);

} // namespace vesk
