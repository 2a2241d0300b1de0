#pragma once

#include <QString>

#include <optional>

namespace vesk {

class Workspace;

// The name a music source goes by in the views: the two players' own names, a site's name for a
// "web:" source, else the installed application's name, else the identifier itself. Empty for no
// identifier. Without a workspace no application is known.
QString sourceDisplayName(const std::optional<QString>& sourceID, const Workspace* workspace);

} // namespace vesk
