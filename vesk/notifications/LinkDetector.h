#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace vesk {

// The first link in a text, as a data detector would find it: an address with a scheme
// ("https://…", "ftp://…", "mailto:…"), a bare "www." host (taken as http) or a bare e-mail
// address (taken as mailto). Trailing punctuation that closes a sentence is not part of it.
std::optional<QUrl> firstLink(const QString& text);

} // namespace vesk
