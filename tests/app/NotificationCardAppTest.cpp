// What a user sees of notifications in the running application, under a window manager: a sender's
// own actions on its card, whatever its desktop entry, and a click on one reaches the sender; a
// notification its sender replaces with new texts is presented again; a quick burst is listed
// newest first; a long message is cut with "…" and read whole in its tooltip.
#include "NotificationAppRun.h"

#include "vesk/platform/linux/TesseractTextRecognizer.h"

namespace vesk::test::notification_card_app_test {

using namespace vesk;
using namespace vesk::test;

namespace {

struct CardRun : NotificationAppRun {
    QString notifySend = findTool("notify-send");
    QProcess windowManager;

    ~CardRun()
    {
        windowManager.terminate();
        windowManager.waitForFinished(patienceMs);
    }
    bool readyWithWindowManager() const { return ready() && !notifySend.isEmpty() && !findTool("openbox").isEmpty(); }
    void startWithWindowManager()
    {
        windowManager.setProcessEnvironment(environment());
        windowManager.start(findTool("openbox"), {"--sm-disable"});
        ASSERT_TRUE(windowManager.waitForStarted(patienceMs));
        start();
    }

    // Opens the pill's card with a click (until the island is laid out a click passes through) and
    // waits until it rests where it is drawn.
    bool openCardAtRest(QPoint pill)
    {
        for (int attempt = 1; attempt <= 6; ++attempt) {
            if (!clickAt(pill))
                return false;
            if (waitFor(QStringLiteral("→ expanded"), 5000))
                return waitFor(QStringLiteral("island: expanded at rest (detail-notification-"));
        }
        return false;
    }

    // A point of the notification card (368 points wide, origin at its top left) on the screen:
    // the floating island draws its surfaces at 80 % below its 10-point top padding, centred on
    // the panel; the panel's place comes from the last "geometry" line.
    std::optional<QPoint> onCard(QPointF inCard)
    {
        const auto top = panelTopCentre();
        if (!top)
            return std::nullopt;
        return QPoint(qRound(top->x() + (inCard.x() - 184) * 0.8), qRound(top->y() + (10 + inCard.y()) * 0.8));
    }
    // The panel's x and width; its y runs up from the bottom of the screen.
    std::optional<QPoint> panelTopCentre()
    {
        static const QRegularExpression panel(QStringLiteral(R"(panel=\{\{([\d.-]+), ([\d.-]+)\}, \{([\d.]+), ([\d.]+)\}\})"));
        const QStringList geometry = linesWith(QStringLiteral("geometry "));
        const auto g = geometry.isEmpty() ? QRegularExpressionMatch() : panel.match(geometry.last());
        if (!g.hasMatch())
            return std::nullopt;
        const double top = screenSize.height() - g.captured(2).toDouble() - g.captured(4).toDouble();
        return QPoint(qRound(g.captured(1).toDouble() + g.captured(3).toDouble() / 2), qRound(top));
    }

    // Identifiers after "<prefix>" in the last trace line that names `count` notifications.
    QStringList lastNaming(const QString& prefix, qsizetype count)
    {
        static const QRegularExpression id(QStringLiteral("notification-[0-9A-F-]+"));
        QStringList found;
        (void)QTest::qWaitFor([&] {
            const QStringList lines = linesWith(prefix);
            for (qsizetype i = lines.size() - 1; i >= 0; --i) {
                QStringList ids;
                for (auto it = id.globalMatch(lines[i]); it.hasNext();)
                    ids << it.next().captured(0);
                if (ids.size() == count) {
                    found = ids;
                    return true;
                }
            }
            return false;
        }, patienceMs);
        return found;
    }
};

// A connected run of light pixels (text on the card's dark glass), by its bounding box.
QList<QRect> inkShapes(const QImage& picture, int threshold)
{
    const int w = picture.width(), h = picture.height();
    std::vector<char> seen(size_t(w) * h, 0);
    const auto ink = [&](int x, int y) { return qGray(picture.pixel(x, y)) > threshold; };
    QList<QRect> shapes;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (seen[size_t(y) * w + x] || !ink(x, y))
                continue;
            QRect box(x, y, 1, 1);
            std::vector<QPoint> stack{{x, y}};
            seen[size_t(y) * w + x] = 1;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                box |= QRect(p, QSize(1, 1));
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint n = p + d;
                    if (n.x() >= 0 && n.y() >= 0 && n.x() < w && n.y() < h && !seen[size_t(n.y()) * w + n.x()] && ink(n.x(), n.y())) {
                        seen[size_t(n.y()) * w + n.x()] = 1;
                        stack.push_back(n);
                    }
                }
            }
            shapes << box;
        }
    return shapes;
}

// The rows of `picture` holding text lines: runs of rows with light pixels, top to bottom.
QList<std::pair<int, int>> textRows(const QImage& picture, int threshold)
{
    QList<std::pair<int, int>> rows;
    int start = -1;
    for (int y = 0; y <= picture.height(); ++y) {
        bool any = false;
        for (int x = 0; y < picture.height() && x < picture.width() && !any; ++x)
            any = qGray(picture.pixel(x, y)) > threshold;
        if (any && start < 0)
            start = y;
        if (!any && start >= 0) {
            rows.append({start, y - 1});
            start = -1;
        }
    }
    return rows;
}

// Whether a line of text ends in "…": its last three shapes are dots of one size on one baseline,
// evenly spaced.
bool endsInEllipsis(const QImage& line, QString* why)
{
    QList<QRect> shapes = inkShapes(line, 110);
    std::sort(shapes.begin(), shapes.end(), [](const QRect& a, const QRect& b) { return a.right() < b.right(); });
    if (shapes.size() < 4) {
        *why = QStringLiteral("%1 shapes").arg(shapes.size());
        return false;
    }
    const QList<QRect> last = shapes.mid(shapes.size() - 3);
    const int biggest = std::max({last[0].width(), last[0].height(), last[1].width(), last[1].height(), last[2].width(), last[2].height()});
    const int gapA = last[1].center().x() - last[0].center().x();
    const int gapB = last[2].center().x() - last[1].center().x();
    const bool dots = biggest <= 5 && std::abs(last[0].center().y() - last[2].center().y()) <= 1
                      && std::abs(last[1].center().y() - last[0].center().y()) <= 1;
    const bool onBaseline = last[0].center().y() > line.height() / 2;
    const bool even = gapA > 0 && std::abs(gapA - gapB) <= 1;
    *why = QStringLiteral("last shapes %1,%2 %3×%4; %5,%6 %7×%8; %9,%10 %11×%12")
               .arg(last[0].x()).arg(last[0].y()).arg(last[0].width()).arg(last[0].height())
               .arg(last[1].x()).arg(last[1].y()).arg(last[1].width()).arg(last[1].height())
               .arg(last[2].x()).arg(last[2].y()).arg(last[2].width()).arg(last[2].height());
    return dots && onBaseline && even;
}

} // namespace

// "Planner" sends four sentences; its card shows three lines, the third ending in "…", and the
// pointer resting on the message shows all of it, the last sentence included, as its tooltip.
TEST(NotificationCardApp, ALongMessageEndsInAnEllipsisAndItsTooltipHoldsItWhole)
{
    CardRun a;
    VESK_REQUIRE(a.readyWithWindowManager(), "Xvfb, openbox, pulseaudio, dbus-daemon, gdbus, notify-send and xdotool");
    VESK_REQUIRE_TOOL(findTool("ffmpeg"), "ffmpeg");
    a.startWithWindowManager();
    const QString message = QStringLiteral("The weekly sync moves from Tuesday to Thursday at ten. Please bring the quarterly numbers and "
                                           "your project updates. The room changes to the large one on the second floor. If nobody "
                                           "confirms by noon, the meeting is cancelled.");
    ASSERT_TRUE(a.run("notify-send", {"-a", "Planner", "Weekly sync moved", message})) << "notify-send failed";
    ASSERT_FALSE(a.waitForVisibleNotification().isEmpty()) << a.trace.constData();
    const auto pill = a.pillOnScreen();
    ASSERT_TRUE(pill) << a.trace.constData();
    ASSERT_TRUE(a.clickAt(pill->center())) << a.trace.constData();
    ASSERT_TRUE(a.waitFor(QStringLiteral("island: expanded at rest (detail-notification-"))) << a.trace.constData();

    // The message starts 92 points down the card, below the header, and runs the card's width
    // inside its 18-point margins; its lines are the first three runs of text from there.
    const auto from = a.onCard(QPointF(18, 88));
    const auto to = a.onCard(QPointF(350, 180));
    ASSERT_TRUE(from && to) << a.trace.constData();
    const QRect area(*from, *to);
    // The card is traced at rest; its pixels follow once it is painted, however late: read until
    // three lines show, the third cut with "…".
    QList<std::pair<int, int>> rows;
    QString why;
    const bool cut = waitFor([&] {
        const QImage shot = a.grabScreen().copy(area);
        rows = shot.isNull() ? QList<std::pair<int, int>>() : textRows(shot, 110);
        if (rows.size() < 3) {
            why = QStringLiteral("%1 text rows in %2,%3 %4×%5").arg(rows.size()).arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
            return false;
        }
        return endsInEllipsis(shot.copy(0, rows[2].first, shot.width(), rows[2].second - rows[2].first + 1), &why);
    });
    EXPECT_TRUE(cut) << why.toStdString();
    ASSERT_GE(rows.size(), 3) << why.toStdString();

    // The pointer rests on the message: its tooltip, a window of its own, reads the whole text.
    const auto windows = [&] { return a.run("xdotool", {"search", "--onlyvisible", "--class", "vesk"}).value_or(QString()).split(u'\n'); };
    const QStringList before = windows();
    ASSERT_TRUE(a.moveTo(QPoint(area.center().x(), area.top() + (rows[0].first + rows[1].second) / 2))) << a.trace.constData();
    QString tip;
    ASSERT_TRUE(waitFor([&] {
        for (const QString& id : windows())
            if (!id.isEmpty() && !before.contains(id))
                tip = id;
        return !tip.isEmpty();
    })) << "no tooltip showed";
    static const QRegularExpression frame(QStringLiteral(R"(Position: (-?\d+),(-?\d+).*Geometry: (\d+)x(\d+))"),
                                          QRegularExpression::DotMatchesEverythingOption);
    const auto m = frame.match(a.run("xdotool", {"getwindowgeometry", tip}).value_or(QString()));
    ASSERT_TRUE(m.hasMatch());
    const QRect tipFrame(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    EXPECT_GT(tipFrame.height(), tipFrame.width() / 20) << "wrapped to a readable width, not one line as wide as the screen";
    // Read until the whole text shows, first sentence and last.
    TesseractTextRecognizer reader;
    QString read;
    QString letters;
    waitFor([&] {
        read.clear();
        for (const auto& line : reader.recognize(a.grabScreen().copy(tipFrame), TextRecognizer::Level::accurate))
            read += line.text + u' ';
        letters = read.toLower().remove(QRegularExpression(QStringLiteral("[^a-z]")));
        return letters.contains(QStringLiteral("themeetingiscancelled")) && letters.contains(QStringLiteral("theweeklysync"));
    });
    EXPECT_TRUE(letters.contains(QStringLiteral("themeetingiscancelled"))) << "the tooltip reads: " << read.toStdString();
    EXPECT_TRUE(letters.contains(QStringLiteral("theweeklysync"))) << "the tooltip reads: " << read.toStdString();
}

// notify-send with actions and no desktop entry: its card offers them, and a click on one is the
// server's ActionInvoked with the action's key, which the waiting notify-send prints.
TEST(NotificationCardApp, ASendersActionsAreOfferedAndAClickReachesIt)
{
    CardRun a;
    VESK_REQUIRE(a.readyWithWindowManager(), "Xvfb, openbox, pulseaudio, dbus-daemon, gdbus, notify-send and xdotool");
    a.startWithWindowManager();
    Client monitor(a.bus, a.gdbus, {"monitor", "--address", a.bus.address, "--dest", "org.freedesktop.Notifications"});
    ASSERT_TRUE(monitor.waitFor("org.freedesktop.Notifications is owned by"));

    Client sender(a.bus, a.notifySend, {"-a", "Smith, John", "-A", "snooze=Snooze", "-A", "open=Open event", "Standup", "in 5 minutes"});
    ASSERT_FALSE(a.waitForVisibleNotification().isEmpty()) << a.trace.constData();
    const auto pill = a.pillOnScreen();
    ASSERT_TRUE(pill) << a.trace.constData();
    ASSERT_TRUE(a.openCardAtRest(pill->center())) << a.trace.constData();
    // The first chip, "Snooze", in the row above the card's Clear.
    const auto snooze = a.onCard(QPointF(50, 165));
    ASSERT_TRUE(snooze) << a.trace.constData();
    ASSERT_TRUE(a.clickAt(*snooze)) << a.trace.constData();
    EXPECT_TRUE(sender.waitFor("snooze")) << sender.output.constData() << a.trace.constData();
    EXPECT_TRUE(monitor.waitFor("'snooze')")) << monitor.output.constData();
    EXPECT_TRUE(monitor.output.contains("ActionInvoked")) << monitor.output.constData();
    EXPECT_TRUE(monitor.waitFor("NotificationClosed")) << monitor.output.constData();
    EXPECT_TRUE(a.waitFor(QStringLiteral("notification app action (Smith, John): banner"))) << a.trace.constData();
}

// "Backup running 10 %" → "60 %" → "Backup finished" under one id: each new text is presented
// again as the one activity.
TEST(NotificationCardApp, ANotificationReplacedWithNewTextsIsPresentedAgain)
{
    CardRun a;
    VESK_REQUIRE(a.readyWithWindowManager(), "Xvfb, openbox, pulseaudio, dbus-daemon, gdbus, notify-send and xdotool");
    a.startWithWindowManager();
    const auto post = [&](const QString& replaces, const QString& summary, const QString& body) {
        const auto out = a.call({"org.freedesktop.Notifications.Notify", "Backup", "uint32 " + replaces, "", summary, body, "[]", "{}", "int32 0"});
        return QRegularExpression(QStringLiteral("uint32 (\\d+)")).match(out.value_or(QString())).captured(1);
    };
    const QString id = post(QStringLiteral("0"), QStringLiteral("Backup running"), QStringLiteral("10 %"));
    ASSERT_FALSE(id.isEmpty()) << a.callError.toStdString() << a.trace.constData();
    const QString activity = a.waitForVisibleNotification();
    ASSERT_FALSE(activity.isEmpty()) << a.trace.constData();
    // Back in the list, at rest.
    ASSERT_TRUE(a.waitFor(activity + QStringLiteral(":missed"))) << a.trace.constData();

    for (const QString& text : {QStringLiteral("60 %"), QStringLiteral("done")}) {
        SCOPED_TRACE(text.toStdString());
        ASSERT_EQ(post(id, text == QLatin1String("done") ? QStringLiteral("Backup finished") : QStringLiteral("Backup running"), text), id)
            << a.callError.toStdString();
        ASSERT_TRUE(a.waitFor(QStringLiteral("notification banners: 1 changed"))) << a.trace.constData();
        EXPECT_TRUE(a.waitFor(QStringLiteral("presenter pill → activity-") + activity)) << a.trace.constData();
        EXPECT_TRUE(a.waitFor(activity + QStringLiteral(":visible"))) << a.trace.constData();
        EXPECT_TRUE(a.waitFor(activity + QStringLiteral(":missed"))) << a.trace.constData();
    }
    EXPECT_EQ(a.lastNaming(QStringLiteral("activities → "), 1), QStringList{activity}) << "still the one activity";
}

// Five notifications sent one after another within moments: the activity list names them newest
// first, the reverse of their arrival.
TEST(NotificationCardApp, AQuickBurstIsListedNewestFirst)
{
    CardRun a;
    VESK_REQUIRE(a.readyWithWindowManager(), "Xvfb, openbox, pulseaudio, dbus-daemon, gdbus, notify-send and xdotool");
    a.startWithWindowManager();
    for (int i = 1; i <= 5; ++i)
        a.bus.run(a.notifySend, {"-a", "Burst", QStringLiteral("Quick message %1").arg(i), "Hello"});
    const QStringList arrived = a.lastNaming(QStringLiteral("activities → "), 5);
    ASSERT_EQ(arrived.size(), 5) << a.trace.constData();
    const QStringList listed = a.lastNaming(QStringLiteral("activity list → "), 5);
    QStringList newestFirst = arrived;
    std::reverse(newestFirst.begin(), newestFirst.end());
    EXPECT_EQ(listed, newestFirst) << a.trace.constData();
}

} // namespace vesk::test::notification_card_app_test
