/*
 * Tries the fixed player names first, then the "web:" prefix, then the workspace, and falls back
 * to the raw identifier.
 */
#include "vesk/music/SourceDisplayName.h"

#include "vesk/music/VideoBrowser.h"
#include "vesk/platform/Workspace.h"

namespace vesk {

QString sourceDisplayName(const std::optional<QString>& sourceID, const Workspace* workspace)
{
    if (!sourceID)
        return {};
    if (*sourceID == QLatin1String("com.apple.Music"))
        return QStringLiteral("Apple Music");
    if (*sourceID == QLatin1String("com.spotify.client"))
        return QStringLiteral("Spotify");
    if (sourceID->startsWith(QLatin1String("web:")))
        return siteName(sourceID->mid(4));
    // An empty application name counts as none.
    if (workspace)
        if (auto name = workspace->applicationName(*sourceID); name && !name->isEmpty())
            return *name;
    return *sourceID;
}

} // namespace vesk
