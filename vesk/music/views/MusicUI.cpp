#include "vesk/music/views/MusicUI.h"

#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/views/ActivityViewRouting.h"
#include "vesk/island/views/LayerGraphicsEffect.h"
#include "vesk/music/MusicSourceRouter.h"
#include "vesk/music/views/HoverBrighten.h"
#include "vesk/music/views/HoverLift.h"
#include "vesk/music/views/QueueButton.h"
#include "vesk/music/views/QueuePanel.h"
#include "vesk/music/views/SeekBar.h"
#include "vesk/music/views/SourceBadge.h"
#include "vesk/music/views/SpectrumOrSkip.h"
#include "vesk/music/views/TransportControls.h"
#include "vesk/music/views/VolumeButton.h"

#include <QBuffer>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <charconv>
#include <cmath>

namespace vesk::MusicUI {

namespace {

constexpr double detailWidth = 368;
constexpr double side = 18;
constexpr double headerHeight = 32;
constexpr double contentTop = headerHeight + 10;
constexpr double artSize = 54;
constexpr double seekTop = contentTop + artSize + 10;
constexpr double bottomTop = seekTop + 14 + 10;
constexpr double bottomHeight = 50;
constexpr double contentHeight = 138;
constexpr int artLiftMargin = 2; // room for the artwork to grow under the pointer

QFont systemFont(double points, QFont::Weight weight)
{
    QFont f;
    f.setPointSizeF(points);
    f.setWeight(weight);
    return f;
}

QFont titleFont()
{
    QFont f = systemFont(15, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.12);
    return f;
}

QColor white(double opacity)
{
    QColor c(Qt::white);
    c.setAlphaF(float(opacity));
    return c;
}

} // namespace

std::optional<QImage> ArtCache::image(const QByteArray& bytes)
{
    const size_t key = qHash(bytes);
    if (auto it = m_images.constFind(key); it != m_images.constEnd())
        return *it;
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(64); // megabytes: artwork, not posters
    ++m_decodes;
    QImage decoded = reader.read();
    if (decoded.isNull())
        return std::nullopt;
    if (m_images.size() >= maxKept)
        m_images.clear();
    m_images.insert(key, decoded);
    return decoded;
}

QString artistAndAlbum(const QString& artist, const std::optional<QString>& album)
{
    if (!album || album->isEmpty())
        return artist;
    return artist + QStringLiteral(" \u00B7 ") + *album;
}

QString seekAction(double seconds)
{
    char text[400];
    // Fixed notation, as short as reads back the same: a seek never has an exponent.
    const auto [end, error] = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed);
    QString number = error == std::errc() ? QString::fromLatin1(text, int(end - text)) : QStringLiteral("0");
    // The shortest form drops the fraction of a whole number; the text keeps ".0".
    if (std::isfinite(seconds) && !number.contains(QLatin1Char('.')))
        number += QStringLiteral(".0");
    return QStringLiteral("seek:") + number;
}

const NowPlayingInfo* track(const Activity& activity)
{
    return activity.payload ? std::get_if<NowPlayingInfo>(&*activity.payload) : nullptr;
}

PillContent pillContent(const Activity& activity,
                        const std::function<std::optional<QColor>(const std::optional<QByteArray>&)>& averageColor)
{
    const NowPlayingInfo* info = track(activity);
    PillContent c;
    c.id = activity.id;
    c.lead = PillContent::Lead::art(info ? info->artwork : std::nullopt);
    c.title = info ? info->title : activity.title;
    c.subtitle = info ? std::optional(info->artist) : activity.subtitle;
    if (info && averageColor)
        c.ambient = averageColor(info->artwork);
    return c;
}

SurfaceBase detailSurface()
{
    return ActivityUI::musicDetailSurface();
}

// --- Art ---

Art::Art(std::shared_ptr<ArtCache> cache, double size, double radius, QWidget* parent, int margin)
    : QWidget(parent),
      m_cache(std::move(cache)),
      m_radius(radius),
      m_margin(std::max(0, margin))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(int(std::ceil(size)) + 2 * m_margin, int(std::ceil(size)) + 2 * m_margin);
}

void Art::setLift(double scale, double brightness)
{
    if (scale == m_scale && brightness == m_brightness)
        return;
    m_scale = scale;
    m_brightness = brightness;
    QWidget::update();
}

void Art::setData(const std::optional<QByteArray>& bytes)
{
    if (bytes == m_data && (m_image || !bytes))
        return;
    m_data = bytes;
    m_image = bytes && m_cache ? m_cache->image(*bytes) : std::nullopt;
    QWidget::update();
}

void Art::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = QRectF(rect()).adjusted(m_margin, m_margin, -m_margin, -m_margin);
    if (m_scale != 1) {
        p.translate(bounds.center());
        p.scale(m_scale, m_scale);
        p.translate(-bounds.center());
    }
    QPainterPath shape;
    shape.addRoundedRect(bounds, m_radius, m_radius);
    p.setClipPath(shape);
    if (m_image) {
        // Fills the square, cropping the longer side.
        const QSizeF source = m_image->size().scaled(bounds.size().toSize(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(bounds.center().x() - source.width() / 2, bounds.center().y() - source.height() / 2,
                            source.width(), source.height());
        p.drawImage(target, *m_image);
    } else {
        QLinearGradient gradient(bounds.topLeft(), bounds.bottomRight());
        gradient.setColorAt(0, QColor(255, 138, 91));
        gradient.setColorAt(1, QColor(139, 46, 107));
        p.fillRect(bounds, gradient);
    }
    if (m_brightness > 0)
        p.fillRect(bounds, white(m_brightness));
    p.setClipping(false);
    p.setPen(QPen(white(0.16), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), std::max(0.0, m_radius - 0.5), std::max(0.0, m_radius - 0.5));
}

namespace {

SpectrumOrSkip* makeSpectrum(const Environment& env, QWidget* parent)
{
    return new SpectrumOrSkip({env.engine, env.skip.get(), env.visibility}, parent);
}

void showTrack(const Activity& activity, const Environment& env, Art* art, SpectrumOrSkip* spectrum)
{
    const NowPlayingInfo* info = track(activity);
    const std::optional<QByteArray> artwork = info ? info->artwork : std::nullopt;
    art->setData(artwork);
    spectrum->set(info && info->isPlaying, false,
                  info && env.averageColor ? env.averageColor(artwork) : std::optional<QColor>());
}

} // namespace

// --- Wings ---

CompactWings::CompactWings(const ActivityViewInput& input, Environment env, QWidget* parent)
    : ActivityView(parent),
      m_input(input),
      m_env(env),
      m_art(new Art(env.art, 20, 5, this)),
      m_spectrum(makeSpectrum(env, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    update(input);
}

void CompactWings::update(const ActivityViewInput& input)
{
    m_input = input;
    showTrack(input.activity, m_env, m_art, m_spectrum);
    place();
}

void CompactWings::resizeEvent(QResizeEvent* event)
{
    ActivityView::resizeEvent(event);
    place();
}

void CompactWings::place()
{
    // Each wing is 44 wide; the artwork 10 from the leading edge, the spectrum 10 from the trailing.
    const double h = height();
    m_art->move(10, int(std::lround((h - m_art->height()) / 2)));
    m_spectrum->move(int(std::lround(width() - 10 - SpectrumView::footprintWidth)), int(std::lround((h - m_spectrum->height()) / 2)));
}

WingGlyph::WingGlyph(const ActivityViewInput& input, Environment env, QWidget* parent)
    : ActivityView(parent),
      m_env(env),
      m_art(new Art(env.art, 20, 5, this)),
      m_spectrum(makeSpectrum(env, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    update(input);
}

void WingGlyph::update(const ActivityViewInput& input)
{
    showTrack(input.activity, m_env, m_art, m_spectrum);
    resizeEvent(nullptr);
}

void WingGlyph::resizeEvent(QResizeEvent* event)
{
    if (event)
        ActivityView::resizeEvent(event);
    const double h = height();
    m_art->move(0, int(std::lround((h - m_art->height()) / 2)));
    m_spectrum->move(m_art->width() + 8, int(std::lround((h - m_spectrum->height()) / 2)));
}

// --- Detail ---

Detail::~Detail() = default;

Detail::Detail(const ActivityViewInput& input, const ActivityViewActions& actions, Environment env, QWidget* parent)
    : ActivityView(parent),
      m_activity(input.activity),
      m_actions(actions),
      m_env(env),
      m_player(new QWidget(this)),
      m_art(new Art(env.art, artSize, 13, m_player, artLiftMargin)),
      m_seek(new SeekBar(*env.scheduler, env.clock, {10, 0.62}, m_player)),
      m_transport(new TransportControls({}, env.engine, env.skip.get(), [this](const QString& action) { send(action); },
                                        m_player)),
      m_queueButton(new QueueButton(env.engine, m_player)),
      m_swap(env.engine, 0),
      m_playerLayer(new LayerGraphicsEffect(m_player)),
      m_lift(std::make_unique<HoverLift>(1.04, env.engine)),
      m_brighten(std::make_unique<HoverBrighten>(0.62, env.engine))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_player->setAttribute(Qt::WA_TranslucentBackground);
    m_player->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // Hover reaches the card through the player, which takes no moves of its own.
    setMouseTracking(true);
    m_player->setMouseTracking(true);
    m_player->setGraphicsEffect(m_playerLayer);
    m_swap.onChange = [this](double) { drawSwap(); };
    if (env.appIcon) {
        m_badge = new SourceBadge(18, env.appIcon, env.sourceName, m_player);
        m_badge->raise();
    }
    m_lift->onChange = [this] { m_art->setLift(m_lift->scale(), m_lift->brightness()); };
    m_brighten->onChange = [this] { QWidget::update(); };
    connect(m_queueButton, &QAbstractButton::clicked, this, [this] { setShowQueue(!m_queue); });
    m_seek->setOnSeek([this](double seconds) { send(seekAction(seconds)); });
    if (env.volume)
        m_volume = new VolumeButton(*env.volume, env.engine, m_player);
    m_art->setAccessibleName(QStringLiteral("Open the app it’s playing in"));
    resize(int(detailWidth), int(detailSurface().height));
    update(input);
}

void Detail::send(const QString& action)
{
    if (m_actions.perform)
        m_actions.perform(action, m_activity.id);
}

void Detail::update(const ActivityViewInput& input)
{
    m_activity = input.activity;
    const NowPlayingInfo* info = track(m_activity);
    if (!info && m_queue)
        setShowQueue(false);
    m_player->setVisible(info != nullptr && !(m_queue && m_swap.value() == m_swap.target()));
    if (m_queue && info)
        m_queue->setTrackID(info->trackID);
    if (info) {
        m_art->setData(info->artwork);
        if (m_badge)
            m_badge->setSourceID(info->sourceID);
        m_seek->setInfo(*info);
        m_transport->setPlaying(info->isPlaying);
        if (m_volume && m_env.averageColor)
            m_volume->setTint(m_env.averageColor(info->artwork));
    }
    place();
    QWidget::update();
}

void Detail::resizeEvent(QResizeEvent* event)
{
    ActivityView::resizeEvent(event);
    place();
}

void Detail::setShowQueue(bool show)
{
    if (show == (m_queue != nullptr))
        return;
    if (show && !track(m_activity))
        return;
    if (show) {
        QueuePanel::Setup setup;
        if (m_actions.queue)
            setup.load = [queue = m_actions.queue](std::function<void(MusicQueue)> answer) {
                queue([answer = std::move(answer)](std::any value) {
                    const auto* loaded = std::any_cast<MusicQueue>(&value);
                    answer(loaded ? *loaded : MusicSourceRouter::nothingPlaying());
                });
            };
        setup.select = [this](const QString& id) {
            send(QStringLiteral("playQueue:") + id);
            // Closed on the next turn: the row that called is still on the stack.
            QMetaObject::invokeMethod(this, [this] { setShowQueue(false); }, Qt::QueuedConnection);
        };
        setup.close = [this] {
            QMetaObject::invokeMethod(this, [this] { setShowQueue(false); }, Qt::QueuedConnection);
        };
        setup.art = m_env.art;
        setup.engine = m_env.engine;
        setup.queueArtwork = m_env.queueArtwork;
        // A list still fading out makes way at once for the new one.
        delete m_leavingQueue;
        m_queue = new QueuePanel(std::move(setup), this);
        m_queue->setGraphicsEffect(new LayerGraphicsEffect(m_queue));
        m_queue->setTrackID(track(m_activity)->trackID);
        m_lift->setHovering(false);
        m_brighten->setHovering(false);
    } else {
        delete m_leavingQueue;
        m_leavingQueue = m_queue;
        m_queue = nullptr;
        m_leavingQueue->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_leavingQueue->leave();
    }
    m_queueButton->setShowing(show);
    place();
    if (m_queue)
        m_queue->show();
    m_swap.animateTo(show ? 1 : 0, VeskMotion::choose(VeskMotion::hover));
    drawSwap();
}

double Detail::queueSwap() const
{
    return m_swap.value();
}

const LayerEffect& Detail::playerLayer() const
{
    return m_playerLayer->layer();
}

UpNextSwap upNextSwap(double t, bool reduced)
{
    t = std::clamp(t, 0.0, 1.0);
    UpNextSwap swap;
    swap.player.dy = reduced ? 0 : -8 * t;
    swap.player.opacity = 1 - t;
    swap.list.dy = reduced ? 0 : 8 * (1 - t);
    swap.list.opacity = t;
    return swap;
}

void Detail::drawSwap()
{
    const UpNextSwap swap = upNextSwap(m_swap.value(), VeskMotion::display().reduceMotion());
    m_playerLayer->setLayer(swap.player);
    for (QueuePanel* panel : {m_queue, m_leavingQueue.data()})
        if (panel)
            if (auto* layer = qobject_cast<LayerGraphicsEffect*>(panel->graphicsEffect()))
                layer->setLayer(swap.list);
    const bool settled = m_swap.value() == m_swap.target();
    if (settled && m_leavingQueue)
        m_leavingQueue->deleteLater();
    m_player->setVisible(track(m_activity) && !(m_queue && settled));
    m_player->setAttribute(Qt::WA_TransparentForMouseEvents, m_queue != nullptr);
    QWidget::update();
}

bool Detail::artHovered() const
{
    return m_lift->isHovering();
}

double Detail::artistOpacity() const
{
    return m_brighten->opacity();
}

QRectF Detail::artRect() const
{
    return {side, contentTop, artSize, artSize};
}

void Detail::hover(const QPointF& at)
{
    const bool playerShown = track(m_activity) && !m_queue;
    m_lift->setHovering(playerShown && artRect().contains(at));
    m_brighten->setHovering(playerShown && artistRect().contains(at));
}

void Detail::mouseMoveEvent(QMouseEvent* event)
{
    hover(event->position());
    ActivityView::mouseMoveEvent(event);
}

void Detail::leaveEvent(QEvent* event)
{
    m_lift->setHovering(false);
    m_brighten->setHovering(false);
    ActivityView::leaveEvent(event);
}

void Detail::place()
{
    m_player->setGeometry(rect());
    for (QueuePanel* panel : {m_queue, m_leavingQueue.data()})
        if (panel)
            panel->setGeometry(int(side), int(contentTop), int(width() - 2 * side), int(contentHeight));
    m_art->move(int(side) - artLiftMargin, int(contentTop) - artLiftMargin);
    if (m_badge) // at the artwork's bottom-trailing corner, 5 points further out
        m_badge->placeAt(QPointF(side + artSize - 18 + 5, contentTop + artSize - 18 + 5));
    m_queueButton->move(int(side), int(bottomTop + (bottomHeight - m_queueButton->height()) / 2));
    m_seek->setGeometry(int(side), int(seekTop), int(width() - 2 * side), 14);
    const QSize t = m_transport->size();
    m_transport->move(int(std::lround((width() - t.width()) / 2.0)), int(std::lround(bottomTop + (bottomHeight - t.height()) / 2)));
    if (m_volume)
        m_volume->move(int(width() - side - m_volume->width()), int(bottomTop + (bottomHeight - m_volume->height()) / 2));
}

QString Detail::titleText() const
{
    const NowPlayingInfo* info = track(m_activity);
    return info ? info->title : QString();
}

QString Detail::artistText() const
{
    const NowPlayingInfo* info = track(m_activity);
    return info ? artistAndAlbum(info->artist, info->album) : QString();
}

QRectF Detail::titleRect() const
{
    const double left = side + artSize + 11;
    const double titleHeight = QFontMetricsF(titleFont()).height();
    const double artistHeight = QFontMetricsF(systemFont(11, QFont::Normal)).height();
    const double top = contentTop + (artSize - titleHeight - 2 - artistHeight) / 2;
    return {left, top, width() - side - left, titleHeight};
}

QRectF Detail::artistRect() const
{
    const QRectF title = titleRect();
    const double artistHeight = QFontMetricsF(systemFont(11, QFont::Normal)).height();
    return {title.left(), title.bottom() + 2, title.width(), artistHeight};
}

void Detail::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Header: the note and "MUSIC", faint.
    const QColor faint = white(0.38);
    const QFont label = [] {
        QFont f = systemFont(10, QFont::DemiBold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        return f;
    }();
    Symbols::paint(p, QStringLiteral("music.note"), QRectF(side, (headerHeight - 13) / 2, 13, 13), faint,
                   Symbols::Weight::medium);
    p.setFont(label);
    p.setPen(faint);
    p.drawText(QRectF(side + 13 + 6, 0, 200, headerHeight), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("MUSIC"));
    const LayerEffect& player = m_playerLayer->layer();
    if (!track(m_activity) || player.opacity <= 0)
        return;
    // The titles go with the player.
    p.setOpacity(player.opacity);
    p.translate(player.dx, player.dy);
    p.setFont(titleFont());
    p.setPen(Qt::white);
    const QRectF title = titleRect();
    p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(titleFont()).elidedText(titleText(), Qt::ElideRight, title.width()));
    p.setFont(systemFont(11, QFont::Normal));
    p.setPen(white(m_brighten->opacity()));
    const QRectF artist = artistRect();
    p.drawText(artist, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(systemFont(11, QFont::Normal)).elidedText(artistText(), Qt::ElideRight, artist.width()));
}

void Detail::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !track(m_activity) || m_queue)
        return;
    const QPointF at = event->position();
    if (artRect().contains(at))
        send(QStringLiteral("showApp"));
    else if (titleRect().contains(at) || artistRect().contains(at))
        send(QStringLiteral("showSong"));
}

} // namespace vesk::MusicUI
