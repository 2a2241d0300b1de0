/*
 * Shows a queue that arrives asynchronously. The first show event or a later track change calls
 * load(), whose answer reaches store(), which rebuilds the row widgets, lays them out and
 * repaints. The panel paints its own header, spinner and reason text, while each row paints
 * itself. A counter shared by the panels backs isOpen(); a panel's own flag records whether it is
 * in that count, so it is added and removed once per showing.
 */
#include "vesk/music/views/QueuePanel.h"

#include "vesk/core/TimerText.h"
#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/motion/LoopingValue.h"
#include "vesk/island/motion/VeskMotion.h"
#include "vesk/music/MusicSourceRouter.h"
#include "vesk/music/QueueArtwork.h"
#include "vesk/music/views/MusicUI.h"
#include "vesk/music/views/QueueButton.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>

#include <cmath>

namespace vesk {

namespace {

constexpr double queueHeaderTop = 10;
constexpr double queueHeaderHeight = 20;
constexpr double queueRowHeight = 34;
constexpr double queueRowSpacing = 10;

// How many panels are on screen now.
int openQueuePanels = 0;

QFont queueFont(double points, QFont::Weight weight)
{
    QFont f;
    f.setPointSizeF(points);
    f.setWeight(weight);
    return f;
}

QColor queueWhite(double opacity)
{
    QColor c(Qt::white);
    c.setAlphaF(float(opacity));
    return c;
}

// One entry: artwork, title over artist, and the length when known; a faint fill under the
// pointer, a stronger one while pressed.
class QueueRow final : public QAbstractButton {
public:
    // The row keeps its own copy of the item and shares the cache, but the artwork store is a
    // plain pointer that must outlive the row.
    QueueRow(MusicQueueItem item, std::shared_ptr<MusicUI::ArtCache> art, const QueueArtwork* queueArtwork,
             AnimationEngine* engine, QWidget* parent)
        : QAbstractButton(parent),
          m_item(std::move(item)),
          m_art(std::move(art)),
          m_queueArtwork(queueArtwork),
          m_hover(engine, 0)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_Hover);
        setFixedHeight(int(queueRowHeight));
        setAccessibleName(m_item.title + QStringLiteral(", ") + m_item.artist);
        m_hover.onChange = [this](double) { update(); };
        connect(this, &QAbstractButton::pressed, this, [this] { update(); });
        connect(this, &QAbstractButton::released, this, [this] { update(); });
    }

    const MusicQueueItem& item() const { return m_item; }

    // The picture the row shows: the one delivered for its id, else the item's own bytes.
    std::optional<QByteArray> artwork() const
    {
        // Looked up again at each paint, so a picture delivered after the row was built appears
        // with a mere update().
        if (m_queueArtwork) {
            const auto& images = m_queueArtwork->images().value();
            if (const auto found = images.constFind(m_item.id); found != images.constEnd())
                return *found;
        }
        return m_item.artwork;
    }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        m_hover.animateTo(1, VeskMotion::hover);
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        m_hover.animateTo(0, VeskMotion::hover);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF bounds(rect());
        // A press replaces the hover fill instead of adding to it. The clamp keeps an animated
        // value outside 0…1 from giving an invalid or too strong opacity; halfway through the
        // hover the fill is 0.035.
        const double fill = isDown() ? 0.14 : 0.07 * std::clamp(m_hover.value(), 0.0, 1.0);
        if (fill > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(queueWhite(fill));
            p.drawRoundedRect(bounds, 8, 8);
        }
        const QRectF art(4, (bounds.height() - 34) / 2, 34, 34);
        paintArt(p, art);

        // `right` is the edge still free for text. In a row 300 wide it starts at 296; a length
        // text 30 wide moves it to 256, and with the text starting at 48 the title gets 208. An
        // unknown or zero length leaves the full 248.
        double right = bounds.width() - 4;
        if (m_item.duration && *m_item.duration > 0) {
            QFont f = queueFont(11, QFont::Normal);
            const QString clock = formatTimerClock(*m_item.duration);
            const double w = QFontMetricsF(f).horizontalAdvance(clock);
            p.setFont(f);
            p.setPen(queueWhite(0.45));
            p.drawText(QRectF(right - w, 0, w, bounds.height()), Qt::AlignRight | Qt::AlignVCenter, clock);
            right -= w + 10;
        }
        const double left = art.right() + 10;
        const double width = std::max(0.0, right - left);
        const QFont titleFont = queueFont(13, QFont::Normal);
        const QFont artistFont = queueFont(11, QFont::Normal);
        const double th = QFontMetricsF(titleFont).height();
        const double ah = QFontMetricsF(artistFont).height();
        // Centres both lines and the 1-point gap between them as one block.
        const double top = (bounds.height() - th - 1 - ah) / 2;
        p.setFont(titleFont);
        p.setPen(Qt::white);
        p.drawText(QRectF(left, top, width, th), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(titleFont).elidedText(m_item.title, Qt::ElideRight, width));
        p.setFont(artistFont);
        p.setPen(queueWhite(0.55));
        p.drawText(QRectF(left, top + th + 1, width, ah), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(artistFont).elidedText(m_item.artist, Qt::ElideRight, width));
    }

private:
    void paintArt(QPainter& p, const QRectF& box)
    {
        QPainterPath shape;
        shape.addRoundedRect(box, 7, 7);
        p.save();
        // The clip rounds the picture's corners. It is undone by restore() before the border is
        // drawn, which would otherwise be cut by it too.
        p.setClipPath(shape);
        const std::optional<QByteArray> bytes = artwork();
        // No bytes, no cache and bytes that do not decode all end in the gradient below.
        const std::optional<QImage> image = bytes && m_art ? m_art->image(*bytes) : std::nullopt;
        if (image) {
            // Fills the square and lets the longer side overflow: a 160 × 90 picture becomes about
            // 60.4 × 34, and the clip removes about 13.2 on the left and on the right.
            const QSizeF fill = QSizeF(image->size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
            p.drawImage(QRectF(box.center().x() - fill.width() / 2, box.center().y() - fill.height() / 2,
                               fill.width(), fill.height()),
                        *image);
        } else {
            QLinearGradient gradient(box.topLeft(), box.bottomRight());
            gradient.setColorAt(0, QColor(255, 138, 91));
            gradient.setColorAt(1, QColor(139, 46, 107));
            p.fillRect(box, gradient);
        }
        p.restore();
        p.setPen(QPen(queueWhite(0.12), 1));
        p.setBrush(Qt::NoBrush);
        // Inset by half the pen width, so the 1-point line lies wholly inside the box; the radius
        // shrinks by the same half to stay concentric.
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6.5, 6.5);
    }

    MusicQueueItem m_item;
    std::shared_ptr<MusicUI::ArtCache> m_art;
    const QueueArtwork* m_queueArtwork;
    AnimatedValue m_hover;
};

} // namespace

QueuePanel::QueuePanel(Setup setup, QWidget* parent)
    : QWidget(parent),
      m_setup(std::move(setup)),
      m_close(new QueueButton(m_setup.engine, this)),
      m_scroll(new QScrollArea(this)),
      m_list(new QWidget)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_close->setShowing(true);
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (m_setup.close)
            m_setup.close();
    });
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setAttribute(Qt::WA_TranslucentBackground);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->viewport()->setAttribute(Qt::WA_TranslucentBackground);
    m_list->setAttribute(Qt::WA_TranslucentBackground);
    // The list was created without a parent; from here the scroll area owns it.
    m_scroll->setWidget(m_list);
    // Stays hidden until rebuildRows() has a listable queue, so the spinner or the reason painted
    // by the panel is not covered.
    m_scroll->hide();
    // The spinner turns only while the queue loads and the panel shows.
    m_spinner = std::make_unique<LoopingValue>(m_setup.engine, Animation::linear(1.0), LoopingValue::Mode::restart);
    m_spinner->onChange = [this](double) { update(); };
    // Rows look up their picture while painting, so none has to be rebuilt when one arrives.
    if (m_setup.queueArtwork)
        // A repaint comes after the announcement, when the store holds the new picture.
        m_artworkWatch = m_setup.queueArtwork->images().subscribe([this](const auto&) {
            for (QAbstractButton* row : rows())
                row->update();
        });
}

QueuePanel::~QueuePanel()
{
    // A panel that was hidden or told to leave has already been subtracted.
    if (m_counted)
        --openQueuePanels;
}

bool QueuePanel::isOpen()
{
    return openQueuePanels > 0;
}

void QueuePanel::leave()
{
    // Set even when the panel is not counted, so that a later show event during the fade cannot
    // count it again.
    m_left = true;
    if (m_counted) {
        m_counted = false;
        --openQueuePanels;
    }
}

void QueuePanel::setTrackID(const std::optional<QString>& trackID)
{
    if (trackID == m_trackID)
        return;
    m_trackID = trackID;
    // Before the first show only the id is kept; showEvent() then loads for the latest one.
    if (m_loadedOnce)
        load();
}

void QueuePanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_counted && !m_left) {
        m_counted = true;
        ++openQueuePanels;
    }
    // Hiding and showing again keeps the queue already loaded; only a changed track asks anew.
    if (!m_loadedOnce) {
        m_loadedOnce = true;
        load();
    }
    // Checked after load(), because the answer can come within that call, as it does without a
    // loader. The queue is then already stored and the spinner must stay still.
    if (!m_queue)
        m_spinner->start();
}

void QueuePanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_counted) {
        m_counted = false;
        --openQueuePanels;
    }
    m_spinner->stop();
}

void QueuePanel::load()
{
    if (!m_setup.load) {
        store(MusicSourceRouter::nothingPlaying());
        return;
    }
    // The answer may come after the panel is deleted, so the callback holds a guarded pointer. It
    // also remembers the id it asked for: if "a" was asked and the track is "b" by then, the
    // answer is dropped.
    QPointer<QueuePanel> self(this);
    const std::optional<QString> asked = m_trackID;
    m_setup.load([self, asked](MusicQueue queue) {
        // A list for a song that is no longer the current one never replaces the current list.
        if (self && self->m_trackID == asked)
            self->store(std::move(queue));
    });
}

void QueuePanel::store(MusicQueue queue)
{
    m_queue = std::move(queue);
    m_spinner->stop();
    // Rows must exist before place() can position them and size the list to their number.
    rebuildRows();
    place();
    update();
}

QString QueuePanel::headerSource() const
{
    if (!m_queue || m_queue->unavailable || !m_queue->source)
        return {};
    return *m_queue->source;
}

QList<QAbstractButton*> QueuePanel::rows() const
{
    // Children come back in the order they were created, which is queue order; place() relies on
    // this to stack them.
    return m_list->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
}

void QueuePanel::rebuildRows()
{
    // Deleted at once rather than later, so that rows() finds only the new ones when place() runs.
    qDeleteAll(rows());
    const bool listed = m_queue && !m_queue->unavailable;
    m_scroll->setVisible(listed);
    if (!listed)
        return;
    for (const MusicQueueItem& item : m_queue->items) {
        auto* row = new QueueRow(item, m_setup.art, m_setup.queueArtwork, m_setup.engine, m_list);
        // The click handler captures its own copy of the id and so does not depend on the stored
        // queue, which a later answer replaces.
        const QString id = item.id;
        connect(row, &QAbstractButton::clicked, this, [this, id] {
            if (m_setup.select)
                m_setup.select(id);
        });
        // A child added to a parent that is already visible stays hidden until shown explicitly.
        row->show();
    }
}

QRectF QueuePanel::bodyRect() const
{
    // The body begins at 10 + 20 + 8 = 38; a panel 198 high leaves it 160, and one lower than 38
    // leaves it 0 rather than a negative height.
    const double top = queueHeaderTop + queueHeaderHeight + 8;
    return {0, top, double(width()), std::max(0.0, height() - top)};
}

void QueuePanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void QueuePanel::place()
{
    // Centres the button 17 from the right edge, the radius of its circle, so the circle touches
    // the edge while the 40-wide widget reaches 3 beyond. In a panel 340 wide it sits at (303, 0).
    m_close->move(int(std::lround(width() - 17 - m_close->width() / 2.0)),
                  int(std::lround(queueHeaderTop + queueHeaderHeight / 2 - m_close->height() / 2.0)));
    // The button reaches down to 40 and the body starts at 38, so it must lie above the scroll
    // area to receive clicks in the overlap.
    m_close->raise();
    const QRectF body = bodyRect();
    m_scroll->setGeometry(body.toAlignedRect());
    const QList<QAbstractButton*> all = rows();
    const int count = int(all.size());
    // Gaps lie only between rows: three rows need 3 × 34 + 2 × 10 = 122. The empty case is
    // separate, as the formula would give -10.
    const int contentHeight = count == 0 ? 0 : int(count * queueRowHeight + (count - 1) * queueRowSpacing);
    // The scroll area does not resize its widget by default, so the width has to follow the
    // viewport here, after the scroll area got its new geometry.
    m_list->resize(m_scroll->viewport()->width(), contentHeight);
    int y = 0;
    for (QAbstractButton* row : all) {
        row->setGeometry(0, y, m_list->width(), int(queueRowHeight));
        y += int(queueRowHeight + queueRowSpacing);
    }
}

void QueuePanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Header.
    const QFont title = queueFont(13, QFont::DemiBold);
    const QRectF header(0, queueHeaderTop, width(), queueHeaderHeight);
    p.setFont(title);
    p.setPen(Qt::white);
    const QString upNext = QStringLiteral("Up Next");
    const double titleWidth = QFontMetricsF(title).horizontalAdvance(upNext);
    p.drawText(QRectF(header.left(), header.top(), titleWidth + 1, header.height()), Qt::AlignLeft | Qt::AlignVCenter, upNext);
    if (const QString source = headerSource(); !source.isEmpty()) {
        const QFont small = queueFont(11, QFont::Normal);
        const double left = titleWidth + 8;
        // Leaves out the 34-wide close circle and a gap of 8: with a width of 340 and `left` at
        // 58, the source gets 240 before it is elided.
        const double room = std::max(0.0, width() - 34 - 8 - left);
        p.setFont(small);
        p.setPen(queueWhite(0.5));
        p.drawText(QRectF(left, header.top(), room, header.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(small).elidedText(source, Qt::ElideRight, room));
    }
    const QRectF body = bodyRect();
    if (!m_queue) {
        // A small spinner: a ring with a brighter arc going round.
        const double r = 7;
        const QRectF ring(body.center().x() - r, body.center().y() - r, 2 * r, 2 * r);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(queueWhite(0.2), 2));
        p.drawEllipse(ring);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The arc starts at the top, and subtracting turns it clockwise: a value of 0.25 gives 0.
        // A value of 1 lands a full turn on, at the same place as 0, so the restart shows no jump.
        const int start = int(std::lround(90 * 16 - m_spinner->value() * 360 * 16));
        p.drawArc(ring, start, 90 * 16);
        // The code below dereferences the queue, so the loading state has to end here.
        return;
    }
    if (m_queue->unavailable) {
        const QFont reasonFont = queueFont(12, QFont::Normal);
        const QSizeF glyph = Symbols::sizeForPointSize(QStringLiteral("list.bullet"), 18);
        const double textWidth = std::max(0.0, body.width() - 20);
        // The wrapped height is measured first, with ample room, because glyph and text are
        // centred as one block. With a glyph 14 high and text 30 high the block is 50; around a
        // body centre of 118 the glyph starts at 93 and the text at 113.
        const QRectF textBounds = QFontMetricsF(reasonFont).boundingRect(
            QRectF(0, 0, textWidth, 1000), Qt::AlignHCenter | Qt::TextWordWrap, *m_queue->unavailable);
        const double total = glyph.height() + 6 + textBounds.height();
        const double top = body.center().y() - total / 2;
        Symbols::paint(p, QStringLiteral("list.bullet"),
                       QRectF(body.center().x() - glyph.width() / 2, top, glyph.width(), glyph.height()), queueWhite(0.4),
                       Symbols::Weight::medium);
        p.setFont(reasonFont);
        p.setPen(queueWhite(0.55));
        p.drawText(QRectF(body.center().x() - textWidth / 2, top + glyph.height() + 6, textWidth, textBounds.height()),
                   Qt::AlignHCenter | Qt::TextWordWrap, *m_queue->unavailable);
    }
}

} // namespace vesk
