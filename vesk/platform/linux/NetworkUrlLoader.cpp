/*
 * Fetches http and https addresses and answers through `done` with status and body, or with
 * nothing for another scheme, a broken transfer or an oversized body.
 */
#include "vesk/platform/linux/NetworkUrlLoader.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace vesk {

NetworkUrlLoader::NetworkUrlLoader()
{
    m_manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_manager.setTransferTimeout(30000);
}

void NetworkUrlLoader::get(const QUrl& url, QObject* context, Done done)
{
    const QString scheme = url.scheme();
    QPointer<QObject> guard(context);
    // A null QPointer alone can't tell a destroyed context from one never given. Only the
    // destroyed one suppresses the answer.
    const bool hasContext = context != nullptr;
    auto answer = [guard, hasContext, done](const std::optional<Response>& response) {
        if (!hasContext || guard)
            done(response);
    };
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        QMetaObject::invokeMethod(&m_manager, [answer] { answer(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    QNetworkReply* reply = m_manager.get(QNetworkRequest(url));
    // abort makes the reply finish with OperationCanceledError, which lies below
    // ContentAccessDenied, so the handler below answers with nothing.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxBodyBytes)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, answer] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // An HTTP error status is still an answer; only a broken transfer is none.
        if (!status.isValid() || (reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied)) {
            answer(std::nullopt);
            return;
        }
        const QByteArray body = reply->readAll();
        if (body.size() > maxBodyBytes) {
            answer(std::nullopt);
            return;
        }
        // A 404 arrives here: its ContentNotFoundError lies above ContentAccessDenied, so the
        // caller gets the status and the error page's body.
        answer(Response{status.toInt(), body});
    });
}

} // namespace vesk
