#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>

namespace vesk {

class Sharing;

// Sends files to nearby devices through the platform's sharing service and reports, on the main
// thread, whether they went out. A user who cancels the picker hears nothing back.
class AirDropSender {
public:
    using Result = std::function<void(bool sent)>;

    AirDropSender(Sharing& sharing, Result onResult);
    AirDropSender(const AirDropSender&) = delete;
    AirDropSender& operator=(const AirDropSender&) = delete;

    // An empty list, a list without local files or no service: "not sent" at the next turn.
    void send(const QList<QUrl>& urls);

private:
    Sharing& m_sharing;
    Result m_onResult;
    // Results hop to the main thread with this as context, so none arrives after the sender.
    QObject m_context;
};

} // namespace vesk
