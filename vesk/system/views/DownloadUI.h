#pragma once

#ifndef Q_MOC_RUN // moc cannot parse <concepts>
#include "vesk/core/Published.h"
#include "vesk/system/downloads/DownloadList.h"
#endif
#include "vesk/core/Clock.h"
#include "vesk/island/drawing/PillContent.h"
#include "vesk/island/model/VeskSurfaceMetrics.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/views/ActivityView.h"

#include <QPointer>

#include <cmath>
#include <optional>

class QScrollArea;

namespace vesk {

// The download batch's views: the ring in the wings, the detail card with one row per download,
// the pill and the card's size, and the texts they show. They only read the list and the activity;
// the one thing they send is the reveal of a download.
namespace DownloadUI {

// sRGB 10, 132, 255.
const QColor& downloadBlue();

PillContent pillContent(const Activity& activity);
// The card's size for the downloads listed now: one to four rows (more scroll).
SurfaceBase detailLayout(const DownloadList& list);

// "about 1 second", "about 12 seconds", "about 1 minute", "about 5 minutes".
QString etaText(double seconds);
// "25%": the received share, rounded down.
QString percentText(const DownloadInfo& info);
// The card header's status for a batch of at most one download.
QString headerStatus(const Activity& activity, const QDateTime& now);
QString rowStatus(const DownloadList::Item& item, const QDateTime& now);

// A 3 pt track with the bar over it: `value` of the width (12 % at half opacity while the size is
// unknown), green once done. Its width follows a new value with a spring on the island's engine.
class ProgressBar final : public QWidget {
    Q_OBJECT
public:
    explicit ProgressBar(AnimationEngine* engine = nullptr, QWidget* parent = nullptr);
    void set(std::optional<double> value, bool done);
    std::optional<double> value() const { return m_value; }
    bool done() const { return m_done; }
    // The bar's rectangle and opacity in a bar of `width`.
    QRectF barRect(double width) const;
    double barOpacity() const { return m_value ? 1.0 : 0.5; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<double> m_value;
    bool m_done = false;
    bool m_set = false;    // the first value shows at once
    AnimatedValue m_share; // the drawn share of the width
};

// The 18 pt ring of the batch's progress (full once completed).
class WingGlyph final : public ActivityView {
    Q_OBJECT
public:
    explicit WingGlyph(const ActivityViewInput& input, QWidget* parent = nullptr);
    void update(const ActivityViewInput& input) override;
    using ActivityView::update;
    double progress() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    Activity m_activity;
    QPointer<QWidget> m_ring;
};

// One download: the file's icon, its name and status over its progress bar, and a magnifier once
// done, on a glass tile. A click asks to reveal it.
class Row final : public QWidget {
    Q_OBJECT
public:
    Row(std::function<void(const QString& downloadID)> reveal, Clock clock, AnimationEngine* engine = nullptr,
        QWidget* parent = nullptr);
    // Its place in the list: a new row takes it at once, a kept one slides there.
    void placeAt(int top, int width, bool slide);
    int targetTop() const { return int(std::lround(m_top.target())); }
    void setItem(const DownloadList::Item& item);
    const DownloadList::Item& item() const { return m_item; }
    ProgressBar* bar() const { return m_bar; }
    QString statusText() const { return rowStatus(m_item, m_clock()); }
    bool showsMagnifier() const { return m_item.done; }

    static constexpr int rowHeight = 46;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeBar();

    std::function<void(const QString&)> m_reveal;
    Clock m_clock;
    DownloadList::Item m_item;
    ProgressBar* m_bar;
    QPixmap m_icon;
    AnimatedValue m_top;
    bool m_placed = false;
};

// The expanded card: the header ("DOWNLOAD" or "3 DOWNLOADS" with the status) over the rows, which
// scroll only from five downloads on. Redrawn whenever the list publishes; rows slide to their new
// places when downloads join or leave.
class Detail final : public ActivityView {
    Q_OBJECT
public:
    Detail(const ActivityViewInput& input, ActivityViewActions actions, const DownloadList& list, Clock clock,
           AnimationEngine* engine = nullptr, QWidget* parent = nullptr);
    void update(const ActivityViewInput& input) override;
    using ActivityView::update;

    QString titleText() const;
    QString statusText() const;
    QList<Row*> rows() const { return m_rows; }
    bool scrolls() const;
    QScrollArea* scrollArea() const { return m_scroll; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setItems(const QList<DownloadList::Item>& items);
    void place(bool slide);

    Activity m_activity;
    ActivityViewActions m_actions;
    Clock m_clock;
    AnimationEngine* m_engine;
    QList<DownloadList::Item> m_items;
    QScrollArea* m_scroll;
    QWidget* m_content;
    QList<Row*> m_rows;
    Subscription m_itemsSub;
};

} // namespace DownloadUI

} // namespace vesk
