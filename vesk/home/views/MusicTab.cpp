#include "vesk/home/views/MusicTab.h"

#include "vesk/core/MainThread.h"
#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/drawing/VeskGlass.h"
#include "vesk/island/views/LayerGraphicsEffect.h"
#include "vesk/music/views/HoverBrighten.h"
#include "vesk/music/views/HoverLift.h"
#include "vesk/music/views/QueueButton.h"
#include "vesk/music/views/QueuePanel.h"
#include "vesk/music/views/SeekBar.h"
#include "vesk/music/views/SourceBadge.h"
#include "vesk/music/views/TransportControls.h"
#include "vesk/music/views/VolumeButton.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace vesk::HomeUI {

namespace {

constexpr int tabArtLiftMargin = 2; // room for the artwork's hover lift
constexpr double tabBadgeSize = 18;
constexpr double emptyDisc = 40;
constexpr double emptyGap = 8;
constexpr double emptyLineWidth = 290;

QFont tabFont(double points, QFont::Weight weight)
{
    QFont font;
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

QColor tabWhite(double opacity)
{
    QColor c(Qt::white);
    c.setAlphaF(opacity);
    return c;
}

const QString noTrackTitle = QStringLiteral("Nothing played yet");
const QString noTrackText = QStringLiteral("Play something in any music player and it will be here, ready to resume.");

} // namespace

std::optional<NowPlayingInfo> MusicTab::shownTrack(const std::optional<NowPlayingInfo>& live,
                                                   const std::optional<LastPlayedStore::Track>& last, const QDateTime& now)
{
    if (live)
        return live;
    if (!last)
        return std::nullopt;
    NowPlayingInfo info;
    info.trackID = last->trackID;
    info.title = last->title;
    info.artist = last->artist;
    info.album = last->album;
    info.duration = last->duration;
    info.elapsed = 0;
    info.elapsedAt = now;
    info.isPlaying = false;
    info.positionKnown = true;
    return info;
}

QString MusicTab::statusText(const NowPlayingInfo& shown, bool isLive)
{
    if (shown.isPlaying)
        return QStringLiteral("NOW PLAYING");
    return isLive ? QStringLiteral("PAUSED") : QStringLiteral("LAST PLAYED");
}

QString MusicTab::artistLine(const NowPlayingInfo& shown, bool isLive)
{
    if (isLive)
        return MusicUI::artistAndAlbum(shown.artist, shown.album);
    return shown.album ? shown.artist + QStringLiteral(" \u00B7 ") + *shown.album : shown.artist;
}

QString MusicTab::transportAction(const QString& action, bool playing)
{
    if (action == QLatin1String("playPause") && !playing)
        return QStringLiteral("play");
    return action;
}

// The card's parts and texts on one layer. It takes no clicks of its own: they reach the tab.
class MusicTab::Card final : public QWidget {
public:
    explicit Card(MusicTab* tab) : QWidget(tab), m_tab(tab)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        // Hover reaches the tab through the card, which takes no moves of its own.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_tab->paintCard(painter);
    }

private:
    MusicTab* m_tab;
};

MusicTab::MusicTab(Inputs inputs, HomeActions actions, QWidget* parent)
    : QWidget(parent),
      m_in(std::move(inputs)),
      m_actions(std::move(actions)),
      m_card(new Card(this)),
      m_cardLayer(new LayerGraphicsEffect(m_card)),
      m_art(new MusicUI::Art(m_in.env.art, artSize, 13, m_card, tabArtLiftMargin)),
      m_seek(new SeekBar(*m_in.env.scheduler, m_in.env.clock, {10, 0.62}, m_card)),
      m_transport(new TransportControls({44, 50, 24, 28, 12}, m_in.env.engine, m_in.env.skip.get(),
                                        [this](const QString& action) {
                                            send(transportAction(action, m_shown && m_shown->isPlaying));
                                        },
                                        m_card)),
      m_queueButton(new QueueButton(m_in.env.engine, m_card)),
      m_swap(m_in.env.engine, 0),
      m_lift(std::make_unique<HoverLift>(1.04, m_in.env.engine)),
      m_brighten(std::make_unique<HoverBrighten>(0.6, m_in.env.engine))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    m_card->setGraphicsEffect(m_cardLayer);
    m_swap.onChange = [this](double) { drawSwap(); };
    m_art->setAccessibleName(QStringLiteral("Open the app it’s playing in"));
    m_art->setAttribute(Qt::WA_TransparentForMouseEvents); // the tab takes its clicks and hover
    if (m_in.env.appIcon) {
        m_badge = new SourceBadge(tabBadgeSize, m_in.env.appIcon, m_in.env.sourceName, m_card);
        m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_badge->raise();
    }
    if (m_in.env.volume)
        m_volume = new VolumeButton(*m_in.env.volume, m_in.env.engine, m_card);
    m_lift->onChange = [this] { m_art->setLift(m_lift->scale(), m_lift->brightness()); };
    m_brighten->onChange = [this] { m_card->update(); };
    m_seek->setOnSeek([this](double seconds) { send(MusicUI::seekAction(seconds)); });
    connect(m_queueButton, &QAbstractButton::clicked, this, [this] { setShowQueue(!m_showQueue); });

    // The inputs announce before they store: read them on the next turn.
    const auto later = [this](const auto&) { scheduleRefresh(); };
    if (m_in.live)
        m_liveWatch = m_in.live->observe(later);
    if (m_in.lastPlayed) {
        m_trackWatch = m_in.lastPlayed->track().observe(later);
        m_artworkWatch = m_in.lastPlayed->artwork().observe(later);
    }
    if (m_in.resumeProblem)
        m_problemWatch = m_in.resumeProblem->observe([this](const QString&) {
            scheduleRefresh();
            update();
        });
    refresh();
}

MusicTab::~MusicTab() { m_swap.onChange = nullptr; }

QWidget* MusicTab::card() const { return m_card; }

const LayerEffect& MusicTab::cardLayer() const { return m_cardLayer->layer(); }

void MusicTab::send(const QString& action)
{
    if (m_actions.music)
        m_actions.music(action);
}

void MusicTab::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    postToMain(this, [this] { refresh(); });
}

void MusicTab::refresh()
{
    m_refreshPending = false;
    m_live = m_in.live ? m_in.live->value() : std::nullopt;
    const std::optional<LastPlayedStore::Track> last = m_in.lastPlayed ? m_in.lastPlayed->track().value() : std::nullopt;
    const std::optional<QByteArray> lastArtwork = m_in.lastPlayed ? m_in.lastPlayed->artwork().value() : std::nullopt;
    m_shown = shownTrack(m_live, last, m_in.env.clock());

    const bool queue = m_showQueue && m_live;
    if (queue && !m_queue) {
        QueuePanel::Setup setup;
        setup.load = m_actions.queue;
        setup.select = [this](const QString& id) {
            send(QStringLiteral("playQueue:") + id);
            // Closed on the next turn: the row that called is still on the stack.
            QMetaObject::invokeMethod(this, [this] { setShowQueue(false); }, Qt::QueuedConnection);
        };
        setup.close = [this] { QMetaObject::invokeMethod(this, [this] { setShowQueue(false); }, Qt::QueuedConnection); };
        setup.art = m_in.env.art;
        setup.engine = m_in.env.engine;
        setup.queueArtwork = m_in.env.queueArtwork;
        // A list still fading out makes way at once for the new one.
        delete m_leavingQueue;
        m_queue = new QueuePanel(std::move(setup), this);
        m_queue->setGraphicsEffect(new LayerGraphicsEffect(m_queue));
        m_queue->setTrackID(m_live->trackID); // before it shows: showing loads the list
        m_queue->show();
    } else if (!queue && m_queue) {
        delete m_leavingQueue;
        m_leavingQueue = m_queue;
        m_queue = nullptr;
        m_leavingQueue->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_leavingQueue->leave();
    }
    if (m_queue)
        m_queue->setTrackID(m_live->trackID);
    m_queueButton->setShowing(m_showQueue);

    if (!cardShown()) {
        m_lift->setHovering(false);
        m_brighten->setHovering(false);
    }
    if (m_shown) {
        // A live track without a picture shows the remembered one.
        const std::optional<QByteArray> artwork = m_live && m_live->artwork ? m_live->artwork : lastArtwork;
        m_art->setData(artwork);
        if (m_badge)
            m_badge->setSourceID(m_shown->sourceID);
        m_seek->setInfo(*m_shown);
        m_transport->setPlaying(m_shown->isPlaying);
        if (m_volume)
            m_volume->setTint(m_in.env.averageColor ? m_in.env.averageColor(artwork) : std::nullopt);
    }
    place();
    const double swapTo = queue ? 1 : 0;
    if (m_swap.target() != swapTo)
        m_swap.animateTo(swapTo, VeskMotion::choose(VeskMotion::standard));
    drawSwap();
}

void MusicTab::showParts()
{
    // The card stays drawn while it fades out under the list.
    const bool card = m_shown && (cardShown() || m_swap.value() != m_swap.target());
    for (QWidget* part : {static_cast<QWidget*>(m_art), static_cast<QWidget*>(m_seek), static_cast<QWidget*>(m_transport)})
        part->setVisible(card);
    if (m_badge)
        m_badge->setVisible(card);
    if (m_volume)
        m_volume->setVisible(card);
    // Only a live track can be listed; a remembered one keeps the toggle's place empty.
    m_queueButton->setVisible(card && m_live);
    m_card->setVisible(card);
    m_card->setAttribute(Qt::WA_TransparentForMouseEvents, !cardShown());
}

void MusicTab::drawSwap()
{
    // The card swaps with the list as the island's music card does.
    const MusicUI::UpNextSwap swap = MusicUI::upNextSwap(m_swap.value(), VeskMotion::display().reduceMotion());
    m_cardLayer->setLayer(swap.player);
    for (QueuePanel* panel : {m_queue, m_leavingQueue.data()})
        if (panel)
            if (auto* layer = qobject_cast<LayerGraphicsEffect*>(panel->graphicsEffect()))
                layer->setLayer(swap.list);
    if (m_swap.value() == m_swap.target() && m_leavingQueue)
        m_leavingQueue->deleteLater();
    showParts();
    m_card->update();
    QWidget::update();
}

void MusicTab::setShowQueue(bool show)
{
    if (m_showQueue == show)
        return;
    m_showQueue = show;
    refresh();
}

QString MusicTab::status() const
{
    if (!m_shown)
        return {};
    if (!isLive() && m_in.resumeProblem && !m_in.resumeProblem->value().isEmpty())
        return m_in.resumeProblem->value();
    return statusText(*m_shown, isLive());
}

QString MusicTab::artist() const { return m_shown ? artistLine(*m_shown, isLive()) : QString(); }

double MusicTab::artistOpacity() const { return m_brighten->opacity(); }

QRectF MusicTab::artRect() const { return {0, cardTop, artSize, artSize}; }

namespace {

double fontLineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

const QFont& tabStatusFont()
{
    static const QFont font = tabFont(9, QFont::DemiBold);
    return font;
}
const QFont& tabTitleFont()
{
    static const QFont font = tabFont(15, QFont::DemiBold);
    return font;
}
const QFont& tabArtistFont()
{
    static const QFont font = tabFont(11, QFont::Normal);
    return font;
}

} // namespace

QRectF MusicTab::titleRect() const
{
    const double column = fontLineHeight(tabStatusFont()) + 1 + fontLineHeight(tabTitleFont()) + 1 + fontLineHeight(tabArtistFont());
    const double top = cardTop + (artSize - column) / 2 + fontLineHeight(tabStatusFont()) + 1;
    return {textLeft, top, std::max(0.0, width() - textLeft), fontLineHeight(tabTitleFont())};
}

QRectF MusicTab::artistRect() const
{
    const QRectF title = titleRect();
    const double w = std::min(title.width(), QFontMetricsF(tabArtistFont()).horizontalAdvance(artist()) + 1);
    return {title.left(), title.bottom() + 1, std::max(0.0, w), fontLineHeight(tabArtistFont())};
}

void MusicTab::place()
{
    m_card->setGeometry(rect());
    m_art->move(-tabArtLiftMargin, int(cardTop) - tabArtLiftMargin);
    if (m_badge) // over the artwork's bottom-trailing corner, 5 points further out
        m_badge->placeAt(QPointF(artSize - tabBadgeSize + 5, cardTop + artSize - tabBadgeSize + 5));
    m_seek->setGeometry(0, int(seekTop), width(), 14);
    const double rowMid = transportTop + transportHeight / 2;
    m_queueButton->move(0, int(std::lround(rowMid - m_queueButton->height() / 2.0)));
    const QSize t = m_transport->sizeHint();
    m_transport->setGeometry(int(std::lround((width() - t.width()) / 2.0)), int(std::lround(rowMid - t.height() / 2.0)), t.width(),
                             t.height());
    if (m_volume)
        m_volume->move(width() - m_volume->width(), int(std::lround(rowMid - m_volume->height() / 2.0)));
    for (QueuePanel* panel : {m_queue, m_leavingQueue.data()})
        if (panel)
            panel->setGeometry(0, 0, width(), int(queueHeight));
}

void MusicTab::resizeEvent(QResizeEvent*) { place(); }

void MusicTab::mouseMoveEvent(QMouseEvent* event)
{
    // Only a live track's artwork and artist line answer the pointer.
    const bool active = cardShown() && m_live;
    m_lift->setHovering(active && artRect().contains(event->position()));
    m_brighten->setHovering(active && artistRect().contains(event->position()));
    QWidget::mouseMoveEvent(event);
}

void MusicTab::leaveEvent(QEvent* event)
{
    m_lift->setHovering(false);
    m_brighten->setHovering(false);
    QWidget::leaveEvent(event);
}

void MusicTab::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !cardShown() || !m_live)
        return;
    const QPointF at = event->position();
    if (artRect().contains(at))
        send(QStringLiteral("showApp"));
    else if (titleRect().contains(at) || artistRect().contains(at))
        send(QStringLiteral("showSong"));
}

void MusicTab::warmUp()
{
    for (const QFont& face : {tabFont(14, QFont::DemiBold), tabFont(11, QFont::Normal)})
        QFontMetricsF(face).horizontalAdvance(noTrackTitle);
    Symbols::outline(QStringLiteral("music.note"), Symbols::Weight::medium);
}

void MusicTab::paintEmpty(QPainter& painter)
{
    const QFont titleFace = tabFont(14, QFont::DemiBold);
    const QFont textFace = tabFont(11, QFont::Normal);
    const QRectF textBox = QFontMetricsF(textFace).boundingRect(QRectF(0, 0, emptyLineWidth, 1e4),
                                                                 Qt::AlignHCenter | Qt::TextWordWrap, noTrackText);
    const double titleHeight = fontLineHeight(titleFace);
    const double total = emptyDisc + emptyGap + titleHeight + emptyGap + textBox.height();
    double y = std::max(10.0, (height() - total) / 2);
    const double mid = width() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(tabWhite(0.10));
    const QRectF circle(mid - emptyDisc / 2, y, emptyDisc, emptyDisc);
    GlassDrawing::inBands(painter, circle, [&] { painter.drawEllipse(circle); }, GlassDrawing::edgeBandRows);
    const QSizeF glyph = Symbols::sizeForPointSize(QStringLiteral("music.note"), 15);
    Symbols::paint(painter, QStringLiteral("music.note"),
                   QRectF(circle.center().x() - glyph.width() / 2, circle.center().y() - glyph.height() / 2, glyph.width(),
                          glyph.height()),
                   Qt::white, Symbols::Weight::medium);
    y += emptyDisc + emptyGap;
    painter.setFont(titleFace);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, y, width(), titleHeight), Qt::AlignHCenter | Qt::AlignVCenter, noTrackTitle);
    y += titleHeight + emptyGap;
    painter.setFont(textFace);
    painter.setPen(tabWhite(0.55));
    painter.drawText(QRectF(mid - emptyLineWidth / 2, y, emptyLineWidth, textBox.height()), Qt::AlignHCenter | Qt::TextWordWrap,
                     noTrackText);
}

void MusicTab::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_shown)
        paintEmpty(painter);
}

void MusicTab::paintCard(QPainter& painter)
{
    if (!m_shown)
        return;
    const QRectF title = titleRect();
    const double statusTop = title.top() - 1 - fontLineHeight(tabStatusFont());
    painter.setFont(tabStatusFont());
    painter.setPen(tabWhite(0.5));
    painter.drawText(QRectF(textLeft, statusTop, title.width(), fontLineHeight(tabStatusFont())), Qt::AlignLeft | Qt::AlignVCenter,
                     status());
    painter.setFont(tabTitleFont());
    painter.setPen(Qt::white);
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(tabTitleFont()).elidedText(m_shown->title, Qt::ElideRight, title.width()));
    painter.setFont(tabArtistFont());
    painter.setPen(tabWhite(m_brighten->opacity()));
    const QRectF line(title.left(), title.bottom() + 1, title.width(), fontLineHeight(tabArtistFont()));
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(tabArtistFont()).elidedText(artist(), Qt::ElideRight, line.width()));
}

} // namespace vesk::HomeUI
