#include "vesk/system/filetray/AirDropSender.h"

#include "vesk/core/MainThread.h"
#include "vesk/core/Trace.h"
#include "vesk/platform/Sharing.h"

#include <QDir>

namespace vesk {

AirDropSender::AirDropSender(Sharing& sharing, Result onResult) : m_sharing(sharing), m_onResult(std::move(onResult)) {}

void AirDropSender::send(const QList<QUrl>& urls)
{
    Trace::logCount(urls, QStringLiteral("airdrop: "), QStringLiteral(" file(s)"));
    QStringList paths;
    for (const QUrl& url : urls)
        if (url.isLocalFile() && QDir::isAbsolutePath(url.toLocalFile()))
            paths << url.toLocalFile();
    const auto report = [this](bool sent) {
        postToMain(&m_context, [this, sent] {
            if (m_onResult)
                m_onResult(sent);
        });
    };
    // Never a success without a service that said so.
    if (paths.isEmpty() || paths.size() != urls.size() || !m_sharing.airDropUnavailableReason().isEmpty()) {
        report(false);
        return;
    }
    m_sharing.sendByAirDrop(paths, [report](std::optional<int> error) {
        if (error && *error == Sharing::userCancelledCode)
            return;
        report(!error);
    });
}

} // namespace vesk
