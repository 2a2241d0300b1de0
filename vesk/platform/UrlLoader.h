#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

namespace vesk {

// The shared loader of http(s) resources: artwork, thumbnails and site icons.
class UrlLoader {
public:
    struct Response {
        int status = 0; // the HTTP status
        QByteArray body;
        bool operator==(const Response&) const = default;
    };
    // Nothing on a transport error; called on the main thread at a later turn, never once
    // `context` is gone.
    using Done = std::function<void(const std::optional<Response>&)>;

    // Bodies larger than this end the download as a transport error.
    static constexpr qint64 maxBodyBytes = 10 * 1024 * 1024;

    virtual ~UrlLoader() = default;
    virtual void get(const QUrl& url, QObject* context, Done done) = 0;

    static bool isSuccess(const Response& response) { return response.status >= 200 && response.status < 300; }
};

} // namespace vesk
