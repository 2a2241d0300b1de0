/*
 * Draws a batch of downloads at several sizes and words its progress. Data enters Detail by two
 * paths: the subscribed list drives the rows, their order and the counts in the header, while
 * update() brings the activity whose status the header shows for a single download. setItems()
 * matches rows to downloads, hands each its item and lets place() position them; a Row passes its
 * share on to its ProgressBar. Row positions and bar widths move through animated values that
 * trigger the move or repaint themselves. Layout numbers are shared by hand between
 * detailLayout(), place() and the paint methods, so they must change together.
 */
#include "vesk/system/views/DownloadUI.h"

#include "vesk/island/drawing/GlassTile.h"
#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/drawing/VeskStyle.h"
#include "vesk/island/motion/VeskMotion.h"
#include "vesk/system/filetray/ByteCountText.h"
#include "vesk/island/drawing/FileIcon.h"
#include "vesk/system/views/NumericText.h"
#include "vesk/system/views/TimerUI.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace vesk::DownloadUI {

namespace {

// Null when the activity has no payload or one of another type.
const DownloadInfo* downloadOf(const Activity& a) { return a.payload ? std::get_if<DownloadInfo>(&*a.payload) : nullptr; }

QColor white(double alpha)
{
    QColor c(Qt::white);
    c.setAlphaF(alpha);
    return c;
}

// Pixel sizes are whole numbers, so a half rounds up: 10.5 becomes 11 and 12.5 becomes 13.
QFont systemFont(double size, QFont::Weight weight)
{
    QFont f;
    f.setPixelSize(int(std::lround(size)));
    f.setWeight(weight);
    return f;
}

// An expected size of zero or less counts as unknown. This check also guards the divisions by the
// expected size in Row::setItem().
bool sizeKnown(const DownloadInfo& i) { return i.bytesExpected && *i.bytesExpected >= 1; }

QPainterPath capsule(const QRectF& r)
{
    QPainterPath p;
    p.addRoundedRect(r, r.height() / 2, r.height() / 2);
    return p;
}

} // namespace

const QColor& downloadBlue()
{
    static const QColor blue(10, 132, 255);
    return blue;
}

PillContent pillContent(const Activity& a)
{
    PillContent c;
    c.id = a.id;
    c.lead = PillContent::Lead::symbol(QStringLiteral("arrow.down.circle.fill"), Tint::neutral);
    const auto& done = a.completion;
    c.title = done ? done->title : QStringLiteral("Download complete");
    // Without a completion subtitle the activity's own title takes the second line.
    c.subtitle = done && done->subtitle ? done->subtitle : std::optional<QString>(a.title);
    c.ambient = downloadBlue();
    if (done && done->trailingSymbol)
        c.trailing = PillTrailingButton{*done->trailingSymbol, QStringLiteral("Open")};
    c.trailingActionID = done ? done->trailingActionID : std::nullopt;
    return c;
}

SurfaceBase detailLayout(const DownloadList& list)
{
    // An empty list still gets the height of one row. The 62 is the header (32), the gap under it
    // (8) and the bottom margin (22) that Detail::place() takes off again: two rows give 92 + 8 +
    // 62 = 162, four give 184 + 24 + 62 = 270.
    const int n = std::clamp(int(list.items().value().size()), 1, 4);
    return SurfaceBase{380, 46.0 * n + 8.0 * (n - 1) + 62, 36, 10, 24, SurfaceBase::Style::expanded};
}

QString etaText(double x)
{
    // The unit is chosen after rounding, so "about 60 seconds" cannot appear: 59.4 reads as 59
    // seconds, 59.5 as 1 minute. Minutes are rounded from the unrounded value, so 89 seconds is 1
    // minute and 90 is 2. Zero and negative times read as 1 second.
    const double s = std::round(x); // halves away from zero
    if (s > 59) {
        const double m = std::round(x / 60);
        return m == 1 ? QStringLiteral("about 1 minute") : QStringLiteral("about %1 minutes").arg(qint64(m));
    }
    if (s <= 1)
        return QStringLiteral("about 1 second");
    return QStringLiteral("about %1 seconds").arg(qint64(s));
}

QString percentText(const DownloadInfo& i)
{
    // Rounding down keeps 100% for a complete file: 999 of 1000 bytes is 99%. With an unknown size
    // the divisor falls back to 1 and a single byte would read as 100%, so callers check
    // sizeKnown() first.
    const double e = double(i.bytesExpected.value_or(1));
    const double share = std::clamp(double(i.bytesReceived) / std::max(e, 1.0), 0.0, 1.0);
    return QString::number(qint64(std::floor(share * 100))) + QLatin1Char('%');
}

QString headerStatus(const Activity& a, const QDateTime& now)
{
    if (a.completedAt)
        return QStringLiteral("Download complete");
    const DownloadInfo* i = downloadOf(a);
    if (!i)
        return a.subtitle.value_or(QString());
    if (!sizeKnown(*i))
        return byteCountText(i->bytesReceived);
    const QString p = percentText(*i);
    const double elapsed = double(i->startedAt.msecsTo(now)) / 1000.0;
    // No estimate before the first byte, which would make the rate zero and the division below
    // meaningless, nor in the first half second. A start time later than `now` gives a negative
    // elapsed time and ends here too.
    if (i->bytesReceived < 1 || !(elapsed > 0.5))
        return p;
    // The average since the start, not the current speed: 25 MB of 100 MB after 10 seconds is 2.5
    // MB a second, so the remaining 75 MB give "25% · about 30 seconds". More bytes than expected
    // leave 0, which reads as "about 1 second".
    const double rate = double(i->bytesReceived) / elapsed;
    const double left = double(std::max<qint64>(*i->bytesExpected - i->bytesReceived, 0)) / rate;
    return p + QStringLiteral(" · ") + etaText(left);
}

QString rowStatus(const DownloadList::Item& item, const QDateTime& now)
{
    if (item.done)
        return QStringLiteral("Done");
    if (!sizeKnown(item.info))
        return byteCountText(item.info.bytesReceived);
    const QString p = percentText(item.info);
    // The estimate comes from the download itself here; headerStatus() works out its own.
    if (const auto left = item.info.secondsRemaining(now))
        return p + QStringLiteral(" · ") + etaText(*left);
    return p;
}

// --- ProgressBar ------------------------------------------------------------------------------

ProgressBar::ProgressBar(AnimationEngine* engine, QWidget* parent) : QWidget(parent), m_share(engine, 0.12)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_share.onChange = [this](double) { QWidget::update(); };
}

void ProgressBar::set(std::optional<double> value, bool done)
{
    // Clamped before the comparison below, so two values beyond the same end count as equal.
    if (value)
        value = std::clamp(*value, 0.0, 1.0);
    // Rows pass their value on at every publication of the list; an unchanged one must not start
    // the spring again.
    if (m_set && value == m_value && done == m_done)
        return;
    m_value = value;
    m_done = done;
    // An unknown size is drawn as 12 % of the width, so once the size is known the bar springs
    // from there to its real share, backwards if that is smaller.
    const double share = value.value_or(0.12);
    if (m_set)
        m_share.animateTo(share, VeskMotion::choose(Animation::springWith(SpringParameters::response(0.4, 1.0))));
    else
        m_share.setImmediately(share);
    m_set = true;
    QWidget::update();
}

QRectF ProgressBar::barRect(double width) const { return QRectF(0, 0, width * m_share.value(), 3); }

void ProgressBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track(0, (height() - 3) / 2.0, width(), 3);
    p.fillPath(capsule(track), white(0.12));
    // barRect() puts the bar at the top; it is moved down onto the track, which is centred in the
    // widget's height.
    QRectF bar = barRect(width());
    bar.moveTop(track.top());
    if (bar.width() <= 0)
        return;
    p.setOpacity(barOpacity());
    p.fillPath(capsule(bar), m_done ? Palette::green() : downloadBlue());
}

// --- WingGlyph --------------------------------------------------------------------------------

WingGlyph::WingGlyph(const ActivityViewInput& input, QWidget* parent) : ActivityView(parent), m_activity(input.activity)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Downloads"));
    rebuild();
}

void WingGlyph::update(const ActivityViewInput& input)
{
    m_activity = input.activity;
    rebuild();
}

double WingGlyph::progress() const
{
    // A completed batch is full even if its last reported progress was lower or absent.
    return m_activity.state.is(ActivityState::Case::completed) ? 1.0 : m_activity.progress.value_or(0);
}

// Runs for new input and for resizes. While the ring's progress still matches, the ring is kept
// and merely centred again.
void WingGlyph::rebuild()
{
    // The still ring takes its progress when made; a new value makes a new ring.
    auto* ring = qobject_cast<TimerUI::Ring*>(m_ring.data());
    if (!ring || ring->progress() != std::clamp(progress(), 0.0, 1.0)) {
        delete m_ring;
        m_ring = new TimerUI::Ring(progress(), 2.52, downloadBlue(), this);
        m_ring->show();
    }
    m_ring->setGeometry(QRect((width() - 18) / 2, (height() - 18) / 2, 18, 18));
}

void WingGlyph::resizeEvent(QResizeEvent*) { rebuild(); }

// --- Row --------------------------------------------------------------------------------------

Row::Row(std::function<void(const QString&)> reveal, Clock clock, AnimationEngine* engine, QWidget* parent)
    : QWidget(parent),
      m_reveal(std::move(reveal)),
      m_clock(std::move(clock)),
      m_bar(new ProgressBar(engine, this)),
      m_top(engine)
{
    // The animated value moves the widget itself, so a slide needs no new layout pass.
    m_top.onChange = [this](double top) { move(x(), int(std::lround(top))); };
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(rowHeight);
    setCursor(Qt::PointingHandCursor);
    setAccessibleDescription(QStringLiteral("Shows it in the file manager"));
}

void Row::setItem(const DownloadList::Item& item)
{
    // Items arrive with every publication of the list, so the icon is fetched again only when the
    // file name differs.
    if (m_icon.isNull() || item.info.fileName != m_item.info.fileName)
        m_icon = fileIcon(item.info.fileName, 26, devicePixelRatioF());
    m_item = item;
    // Stays empty while the size is unknown, which the bar shows as its faint stub. `done` comes
    // first, so a finished download without a known size still fills the bar.
    std::optional<double> value;
    if (item.done)
        value = 1.0;
    else if (sizeKnown(item.info))
        value = std::min(double(item.info.bytesReceived) / double(*item.info.bytesExpected), 1.0);
    m_bar->set(value, item.done);
    placeBar(); // the magnifier's room follows `done`
    // statusText() and placeBar() read m_item, so both must come after it is assigned.
    setAccessibleName(item.info.fileName + QStringLiteral(", ") + statusText());
    QWidget::update();
}

void Row::placeAt(int top, int width, bool slide)
{
    resize(width, rowHeight);
    // A target that has not changed is left alone, so a layout pass in the middle of a slide lets
    // it run on. Without sliding the row jumps, which also ends a running slide.
    if (!m_placed || !slide)
        m_top.setImmediately(top);
    else if (m_top.target() != top)
        m_top.animateTo(top, VeskMotion::choose(VeskMotion::listChange));
    m_placed = true;
    // Sets the position directly as well, so the row is in place even when the animated value had
    // nothing to change.
    move(0, int(std::lround(m_top.value())));
}

void Row::resizeEvent(QResizeEvent*) { placeBar(); }

void Row::placeBar()
{
    // Left margin, icon and gap make 48. A finished row gives up 20 on the right for the magnifier
    // and its gap: in a row 344 wide the bar shrinks from 284 to 264.
    const double textLeft = 12 + 26 + 10;
    const double right = width() - 12 - (m_item.done ? 10 + 10 : 0);
    // The name line (15) and the bar (3) 4 apart, centred in the row.
    m_bar->setGeometry(QRectF(textLeft, (rowHeight - 22) / 2.0 + 19, std::max(0.0, right - textLeft), 3).toRect());
}

void Row::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 14, 14);
    const GlassTile tile{shape};
    tile.paintBackground(p);

    p.drawPixmap(QRectF(12, (rowHeight - 26) / 2.0, 26, 26), m_icon, QRectF(QPointF(0, 0), m_icon.size()));

    // The same edges as in placeBar(), so name and status line up with the ends of the bar.
    const double textLeft = 12 + 26 + 10;
    const double right = width() - 12 - (m_item.done ? 10 + 10 : 0);
    const double lineTop = (rowHeight - 22) / 2.0;
    const QFont statusFont = systemFont(10.5, QFont::Normal);
    const QString status = statusText();
    const double statusWidth = NumericText::tabularWidth(statusFont, status);
    p.setPen(m_item.done ? Palette::green() : white(0.5));
    NumericText::paintTabular(p, QRectF(right - statusWidth, lineTop, statusWidth + 1, 15), statusFont, status);

    const QFont nameFont = systemFont(12.5, QFont::Medium);
    // The status is measured first and the name gets what is left, less a gap of 4. A name too
    // long for that loses its middle, so its beginning and its extension stay readable.
    const double nameWidth = std::max(0.0, right - statusWidth - 4 - textLeft);
    p.setFont(nameFont);
    p.setPen(Qt::white);
    p.drawText(QRectF(textLeft, lineTop, nameWidth, 15), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(nameFont).elidedText(m_item.info.fileName, Qt::ElideMiddle, nameWidth));

    if (m_item.done)
        Symbols::paint(p, QStringLiteral("magnifyingglass"), QRectF(width() - 12 - 10, (rowHeight - 10) / 2.0, 10, 10),
                       white(0.6), Symbols::Weight::semibold);
    // Drawn last, so the border lies over the row's contents.
    tile.paintBorder(p);
}

// Taking the press makes the release come here.
void Row::mousePressEvent(QMouseEvent* event) { event->setAccepted(event->button() == Qt::LeftButton); }

void Row::mouseReleaseEvent(QMouseEvent* event)
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 14, 14);
    // The release must fall inside the rounded shape: dragging off the row before letting go
    // cancels the click, and the cut-off corners do not count.
    if (event->button() == Qt::LeftButton && shape.contains(event->position()) && m_reveal)
        m_reveal(m_item.info.id);
}

// --- Detail -----------------------------------------------------------------------------------

Detail::Detail(const ActivityViewInput& input, ActivityViewActions actions, const DownloadList& list, Clock clock,
               AnimationEngine* engine, QWidget* parent)
    : ActivityView(parent),
      m_activity(input.activity),
      m_actions(std::move(actions)),
      m_clock(std::move(clock)),
      m_engine(engine),
      m_scroll(new QScrollArea(this)),
      m_content(new QWidget)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hidden, yet still what moves the list: place() enables or disables this bar to allow
    // scrolling or not.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("background: transparent"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content->setAttribute(Qt::WA_TranslucentBackground);
    // The scroll area takes ownership of m_content, which was made without a parent.
    m_scroll->setWidget(m_content);
    // setItems() puts rows into m_content and lays out the scroll area, so the subscription comes
    // after both are set up.
    m_itemsSub = list.items().subscribe([this](const QList<DownloadList::Item>& items) { setItems(items); });
}

void Detail::update(const ActivityViewInput& input)
{
    m_activity = input.activity;
    QWidget::update();
}

QString Detail::titleText() const
{
    return m_items.size() == 1 ? QStringLiteral("DOWNLOAD") : QStringLiteral("%1 DOWNLOADS").arg(m_items.size());
}

QString Detail::statusText() const
{
    // With several downloads the activity's status gives way to a count, such as "2 of 3 done".
    if (m_items.size() <= 1)
        return headerStatus(m_activity, m_clock());
    const auto done = std::count_if(m_items.begin(), m_items.end(), [](const auto& i) { return i.done; });
    return QStringLiteral("%1 of %2 done").arg(done).arg(m_items.size());
}

// Five is one more than the four rows detailLayout() makes room for; change both together.
bool Detail::scrolls() const { return m_items.size() >= 5; }

void Detail::setItems(const QList<DownloadList::Item>& items)
{
    m_items = items;
    // Rows are keyed by the download: a row keeps its place in the list order and its icon.
    QList<Row*> rows;
    for (const auto& item : items) {
        // A matched row is taken out of m_rows, so what remains after the loop belongs to
        // downloads no longer listed. With rows A, B, C and a list of B, D, B is reused, D is
        // made, and A and C are deleted below.
        auto it = std::find_if(m_rows.begin(), m_rows.end(), [&](Row* r) { return r->item().info.id == item.info.id; });
        Row* row = nullptr;
        if (it != m_rows.end()) {
            row = *it;
            m_rows.erase(it);
        } else {
            QPointer<Detail> self(this);
            row = new Row(
                [self](const QString& downloadID) {
                    // Reads the activity's id at the click, not when the row was made, so it
                    // follows later updates.
                    if (self && self->m_actions.perform)
                        self->m_actions.perform(QStringLiteral("reveal:") + downloadID, self->m_activity.id);
                },
                m_clock, m_engine, m_content);
            row->show();
        }
        row->setItem(item);
        rows << row;
    }
    qDeleteAll(m_rows);
    m_rows = rows;
    // Kept rows slide to their new places; new ones have not been placed yet and appear there at
    // once.
    place(true);
    QWidget::update();
}

void Detail::place(bool slide)
{
    const int listWidth = std::max(0, width() - 36);
    // Each row takes 46 and a gap of 8, less the gap after the last: three rows make 154. With no
    // rows this would be -8, hence the lower limit of 0.
    const int contentHeight = std::max(0, int(m_rows.size()) * (Row::rowHeight + 8) - 8);
    m_content->resize(listWidth, contentHeight);
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i]->placeAt(i * (Row::rowHeight + 8), listWidth, slide);
    m_scroll->setGeometry(18, 32 + 8, listWidth, std::max(0, height() - 32 - 8 - 22));
    // Up to four rows fit the card exactly, so only a fifth gives the list anything to scroll.
    m_scroll->verticalScrollBar()->setEnabled(scrolls());
}

// Rows jump here, so they stay in step with a card whose size is changing.
void Detail::resizeEvent(QResizeEvent*) { place(false); }

void Detail::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor dim = white(0.55);
    const QRectF header(22, 0, std::max(0, width() - 44), 32);
    const QRectF symbol(header.left(), (32 - 10) / 2.0, 10, 10);
    Symbols::paint(p, QStringLiteral("arrow.down.circle"), symbol, dim, Symbols::Weight::bold);
    QFont title = VeskStyle::labelFont();
    title.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    p.setPen(dim);
    p.setFont(title);
    const double titleLeft = symbol.right() + 6;
    const QString status = statusText();
    const QFont statusFont = systemFont(11, QFont::Medium);
    // Measured first, as the title may use only the width the status leaves, less a gap of 6.
    const double statusWidth = NumericText::tabularWidth(statusFont, status);
    p.drawText(QRectF(titleLeft, 0, std::max(0.0, header.right() - statusWidth - 6 - titleLeft), 32),
               Qt::AlignLeft | Qt::AlignVCenter, titleText());
    NumericText::paintTabular(p, QRectF(header.right() - statusWidth, 0, statusWidth + 1, 32), statusFont, status);
}

} // namespace vesk::DownloadUI
