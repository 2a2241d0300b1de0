#pragma once

#include "vesk/platform/UrlLoader.h"

#include <QNetworkAccessManager>

namespace vesk {

// One network access manager for every download: http(s) only, redirects that stay as safe, a
// body cap, and the manager's default cache and time-outs.
class NetworkUrlLoader final : public UrlLoader {
public:
    NetworkUrlLoader();
    void get(const QUrl& url, QObject* context, Done done) override;

private:
    QNetworkAccessManager m_manager;
};

} // namespace vesk
