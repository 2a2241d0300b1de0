#pragma once

#include "support/TestSupport.h"
#include "support/TraceTail.h"
#include "vesk/core/Scheduler.h"
#include "vesk/island/model/IslandVisibility.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/views/PillView.h"
#include "vesk/notifications/NotificationBannerReader.h"
#include "vesk/platform/sim/SimAccessibility.h"
#include "vesk/platform/sim/SimScreens.h"

#include <QImage>
#include <QStringList>

#include <atomic>
#include <ostream>
#include <deque>

// Readable failure messages for Qt texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral("|")).toStdString() << ']'; }

namespace vesk::test {

// A Notification Center in the sim tree: process 500 with one banner window at (120, 0).
struct NotificationCenterTree {
    static constexpr qint64 pid = 500;
    SimAccessibility ax;
    AXElement app = ax.addApplication(pid, QStringLiteral("com.apple.notificationcenterui"));
    AXElement window = makeWindow(QStringLiteral("AXSystemDialog"), QPointF(120, 0));

    AXElement makeWindow(const QString& subrole, QPointF position)
    {
        const AXElement w = ax.addElement(app);
        ax.setValue(w, QStringLiteral("AXRole"), QStringLiteral("AXWindow"));
        ax.setValue(w, QStringLiteral("AXSubrole"), subrole);
        ax.setValue(w, QStringLiteral("AXPosition"), position, true);
        ax.setValue(w, QStringLiteral("AXSize"), QSizeF(380, 600));
        return w;
    }
    AXElement element(const AXElement& parent, const QString& role, const QHash<QString, QString>& texts = {})
    {
        const AXElement e = ax.addElement(parent);
        ax.setValue(e, QStringLiteral("AXRole"), role);
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            ax.setValue(e, it.key(), it.value());
        return e;
    }
    // A banner labelled like the desktop's: title and body children, description "app, title, body".
    AXElement banner(const QString& appName, const QString& title, const QString& body, const AXElement* parent = nullptr)
    {
        const AXElement b = element(parent ? *parent : window, QStringLiteral("AXGroup"),
                                    {{"AXSubrole", "AXNotificationCenterBanner"}, {"AXDescription", appName + ", " + title + ", " + body}});
        element(b, QStringLiteral("AXStaticText"), {{"AXIdentifier", "title"}, {"AXValue", title}});
        element(b, QStringLiteral("AXStaticText"), {{"AXIdentifier", "body"}, {"AXValue", body}});
        return b;
    }
    double windowX() const
    {
        const auto v = ax.value(window, QStringLiteral("AXPosition"));
        return v ? std::get<QPointF>(*v).x() : qQNaN();
    }
    QPointF windowPosition() const { return std::get<QPointF>(*ax.value(window, QStringLiteral("AXPosition"))); }
    void setWindowPosition(QPointF p) { ax.setValue(window, QStringLiteral("AXPosition"), p, true); }
};

// A reader on a manual scheduler whose dates and monotonic time move with scheduler time. Scan and
// main-queue steps run inline unless `deferScans` holds them for the test to release.
struct ReaderRig {
    NotificationCenterTree nc;
    SimScreens screens;
    IslandVisibility visibility;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    // Extra monotonic seconds a slow accessibility call adds (the sim's latency advances it).
    std::shared_ptr<std::atomic<double>> extra = std::make_shared<std::atomic<double>>(0.0);
    bool deferScans = false;
    std::deque<std::function<void()>> heldScans;
    // Steps posted to the main queue wait here while set, one turn each.
    bool deferMain = false;
    std::deque<std::function<void()>> heldMain;
    std::unique_ptr<NotificationBannerReader> reader;

    ReaderRig()
    {
        screens.setScreens({SimScreens::plainScreen(1, QRectF(0, 0, 1512, 982))});
        NotificationBannerReader::Queues queues;
        queues.scan = [this](std::function<void()> job) {
            if (deferScans)
                heldScans.push_back(std::move(job));
            else
                job();
        };
        queues.main = [this](std::function<void()> job) {
            if (deferMain)
                heldMain.push_back(std::move(job));
            else
                job();
        };
        reader = std::make_unique<NotificationBannerReader>(nc.ax, screens, visibility, scheduler, clock(), monotonic(),
                                                            std::move(queues));
    }
    Clock clock() const
    {
        auto s = scheduler;
        auto e = extra;
        const QDateTime epoch(QDate(2024, 5, 14), QTime(12, 0));
        return [s, e, epoch] { return epoch.addMSecs(qint64((s->now() + e->load()) * 1000.0)); };
    }
    MonotonicClock monotonic() const
    {
        auto s = scheduler;
        auto e = extra;
        return [s, e] { return 1000.0 + s->now() + e->load(); };
    }
    void runHeldScans()
    {
        while (!heldScans.empty()) {
            auto job = std::move(heldScans.front());
            heldScans.pop_front();
            job();
        }
    }
    // The sim's calls each take `seconds` of monotonic time.
    void slowCalls(double seconds)
    {
        auto e = extra;
        nc.ax.setLatency(seconds, [e](double s) {
            double v = e->load();
            while (!e->compare_exchange_weak(v, v + s)) {
            }
        });
    }
};

// A notification pill drawn with the services' pictures shows the attachment of activity `id`;
// the test pictures are red on the right, green on the left.
inline void expectPillShowsRedGreenAttachment(PillServices* services, const QString& id)
{
    double now = 0;
    AnimationEngine engine([&] { return now; });
    PillView pill(&engine, services);
    PillContent content;
    content.id = id;
    content.lead = PillContent::Lead::symbol(QStringLiteral("bell.fill"), Tint::neutral);
    content.title = QStringLiteral("Anna");
    pill.setContent(content);
    ASSERT_TRUE(pill.hasAttachment());
    pill.resize(pill.sizeHint());
    QImage drawn(pill.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    pill.render(&drawn);
    const QPointF centre = pill.capsuleRect().topLeft() + pill.currentLayout().attachment->center();
    const QColor right = drawn.pixelColor((centre + QPointF(7, 0)).toPoint());
    const QColor left = drawn.pixelColor((centre - QPointF(7, 0)).toPoint());
    EXPECT_GT(right.red(), 150);
    EXPECT_LT(right.green(), 100);
    EXPECT_GT(left.green(), 100);
    EXPECT_LT(left.red(), 80);
}

} // namespace vesk::test
