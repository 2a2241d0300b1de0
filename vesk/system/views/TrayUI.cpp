/*
 * Paints the tray's widgets by hand at fixed offsets and turns drops and clicks into calls on
 * actions handed in from outside. A drag over Zones is filtered by droppedFiles() and hit-tested
 * by zoneAt(); setOver() records the target and animates two lit values whose ticks repaint, and
 * the drop passes the URLs to an action. Shelf subscribes to the tray's item list and matches its
 * tiles to it. Its buttons and tiles send action strings with the activity's id and change nothing
 * themselves, so a removed tile goes when the changed list arrives. zoneRect() serves both
 * painting and hit-testing, which keeps the two in step.
 */
#include "vesk/system/views/TrayUI.h"

#include "vesk/core/Trace.h"
#include "vesk/island/drawing/GlassButton.h"
#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/drawing/VeskStyle.h"
#include "vesk/island/motion/VeskMotion.h"
#include "vesk/island/views/ClearableRow.h"
#include "vesk/island/views/FileDragSource.h"
#include "vesk/music/ArtworkView.h"
#include "vesk/island/drawing/FileIcon.h"
#include "vesk/system/views/NumericText.h"
#include "vesk/system/views/SymbolButton.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

namespace vesk::TrayUI {

namespace {

QColor alpha(QColor c, double a)
{
    c.setAlphaF(a);
    return c;
}

QColor dimWhite() { return alpha(Qt::white, 0.38); }

// From `from` at 0 to `to` at 1, channel by channel: the zones' colours cross-fade as they light.
QColor blend(const QColor& from, const QColor& to, double t)
{
    // Outside 0 to 1 the mix would extrapolate and could leave the range a colour channel accepts.
    // Halfway between alpha 0.07 and 0.16 gives 0.115.
    t = std::clamp(t, 0.0, 1.0);
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return QColor::fromRgbF(float(mix(from.redF(), to.redF())), float(mix(from.greenF(), to.greenF())),
                            float(mix(from.blueF(), to.blueF())), float(mix(from.alphaF(), to.alphaF())));
}

QFont systemFont(double size, QFont::Weight weight)
{
    QFont f;
    f.setPixelSize(int(std::lround(size)));
    f.setWeight(weight);
    return f;
}

QFont trackedLabel()
{
    QFont f = VeskStyle::labelFont();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return f;
}

// A section header: the symbol at 13 pt and the label, in dim white, 18 in from the left, 32 high.
void paintHeader(QPainter& p, const QString& symbol, const QString& label, double width)
{
    // The glyph is centred in the 32 high band, so its top is at 9.5. The label then starts at 18
    // + 13 + 6 = 37 and ends 18 before the right edge; the max keeps its box from turning negative
    // in a narrow widget.
    const QRectF glyph(18, (32 - 13) / 2.0, 13, 13);
    Symbols::paint(p, symbol, glyph, dimWhite(), Symbols::Weight::medium);
    p.setPen(dimWhite());
    p.setFont(trackedLabel());
    const double x = glyph.right() + 6;
    p.drawText(QRectF(x, 0, std::max(0.0, width - x - 18), 32), Qt::AlignLeft | Qt::AlignVCenter, label);
}

QPainterPath rounded(const QRectF& r, double radius)
{
    QPainterPath p;
    p.addRoundedRect(r, radius, radius);
    return p;
}

bool isImage(const QString& path)
{
    // Matching by extension judges the name alone and never reads the file, so a slow disk cannot
    // stall building a tile. A picture without a known image extension counts as no image and gets
    // an icon.
    static const QMimeDatabase mimes;
    return mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().startsWith(QLatin1String("image/"));
}

} // namespace

QColor badgeFill() { return QColor(143, 180, 255); }

QList<QUrl> droppedFiles(const QMimeData* data)
{
    QList<QUrl> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        // A URL that is not a local file becomes an empty path, so the test below drops it
        // together with relative paths and those holding a NUL. A drag mixing a web link with two
        // files yields the two files.
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        if (!path.isEmpty() && QFileInfo(path).isAbsolute() && !path.contains(QChar(u'\0')))
            files << url;
    }
    return files;
}

// --- ApproachWings ----------------------------------------------------------------------------

ApproachWings::ApproachWings(const SurfaceViewInput& input, AnimationEngine* engine, QWidget* parent)
    : IslandSurfaceView(parent), m_input(input), m_bounce(engine, Animation::easeInOut(0.42), LoopingValue::Mode::autoreverse)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Drop files on the island"));
    // The qualified call schedules a repaint; update(input) is the separate entry point for new
    // state.
    m_bounce.onChange = [this](double) { QWidget::update(); };
}

void ApproachWings::update(const SurfaceViewInput& input)
{
    m_input = input;
    QWidget::update();
}

QRectF ApproachWings::symbolRect() const
{
    // Centres the symbol beside the notch, not in the whole widget: a notch 32 high puts its top
    // at 7.5. Without a notch height the widget's own height is the band.
    const double band = m_input.notch.height() > 0 ? m_input.notch.height() : height();
    return QRectF(11, (band - 17) / 2, 17, 17);
}

void ApproachWings::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A bounce value of 1 lifts the glyph 3 above its resting place. symbolRect() itself stays at
    // rest.
    const QRectF glyph = symbolRect().translated(0, -3 * m_bounce.value());
    Symbols::paint(p, QStringLiteral("square.and.arrow.down"), glyph, VeskStyle::accent(), Symbols::Weight::medium);
}

// The loop runs between show and hide, so a hidden view asks for no repaints.
void ApproachWings::showEvent(QShowEvent*) { m_bounce.start(); }
void ApproachWings::hideEvent(QHideEvent*) { m_bounce.stop(); }

// --- Zones ------------------------------------------------------------------------------------

Zones::Zones(const SurfaceViewInput&, DropActions actions, AnimationEngine* engine, QWidget* parent)
    : IslandSurfaceView(parent), m_actions(std::move(actions)), m_airDropLit(engine), m_trayLit(engine)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAcceptDrops(true);
    m_airDropLit.onChange = [this](double) { QWidget::update(); };
    m_trayLit.onChange = [this](double) { QWidget::update(); };
}

void Zones::update(const SurfaceViewInput&) { QWidget::update(); }

// Tiles have fixed places whatever the widget's width: AirDrop spans x 32 to 228 and the tray 242
// to 438, both starting 12 below the 32 high header. Alone, the tray is 406 wide and covers the
// same 32 to 438. Zone::none has an empty rectangle.
QRectF Zones::zoneRect(Zone zone) const
{
    const double top = 32 + 12;
    if (!offersAirDrop())
        return zone == Zone::tray ? QRectF(32, top, 196 + 14 + 196, 112) : QRectF();
    if (zone == Zone::airDrop)
        return QRectF(32, top, 196, 112);
    if (zone == Zone::tray)
        return QRectF(32 + 196 + 14, top, 196, 112);
    return {};
}

// An AirDrop tile that is not offered needs no check here, since its empty rectangle contains no
// point. The header and the 14 wide gap between the tiles give none.
Zones::Zone Zones::zoneAt(const QPointF& point) const
{
    for (Zone z : {Zone::airDrop, Zone::tray})
        if (zoneRect(z).contains(point))
            return z;
    return Zone::none;
}

QString Zones::title(Zone zone) const
{
    // The wording follows m_over at once and does not wait for the lit animation. Anything but
    // airDrop gets the tray's text.
    if (zone == Zone::airDrop)
        return overAirDrop() ? QStringLiteral("Release to AirDrop") : QStringLiteral("AirDrop");
    return overTray() ? QStringLiteral("Release to keep") : QStringLiteral("File Tray");
}

QString Zones::subtitle(Zone zone) const
{
    if (zone == Zone::airDrop)
        return overAirDrop() ? QStringLiteral("Choose who to send it to") : QStringLiteral("Send to nearby devices");
    return QStringLiteral("Hold it in the island");
}

// A fully lit tile is drawn 3% larger, so 196 becomes about 202 and the 14 wide gap still
// separates the tiles. Hit-testing keeps the unscaled rectangle, so growing does not move the
// target's edge under the pointer.
double Zones::scale(Zone zone) const
{
    const double lit = zone == Zone::airDrop ? m_airDropLit.value() : m_trayLit.value();
    return 1.0 + 0.03 * lit;
}

double Zones::opacity(Zone zone) const
{
    // Half while the other zone is targeted.
    const double other = zone == Zone::airDrop ? m_trayLit.value() : m_airDropLit.value();
    // Clamped so that an animation running past its target cannot push the opacity outside 0.5 to
    // 1. Without AirDrop its lit value stays at 0, so the lone tray tile stays fully opaque.
    return 1.0 - 0.5 * std::clamp(other, 0.0, 1.0);
}

void Zones::setOver(Zone zone)
{
    // Drag moves arrive in a stream; without this return each one would log and restart both
    // animations.
    if (zone == m_over)
        return;
    m_over = zone;
    Trace::log([zone] {
        return QStringLiteral("drop zones: over ")
               + (zone == Zone::tray ? QStringLiteral("the tray") : zone == Zone::airDrop ? QStringLiteral("AirDrop") : QStringLiteral("neither"));
    });
    m_airDropLit.animateTo(zone == Zone::airDrop ? 1 : 0, VeskMotion::standard);
    m_trayLit.animateTo(zone == Zone::tray ? 1 : 0, VeskMotion::standard);
    // Title and stroke style depend on m_over directly, so they need a repaint now and not at the
    // next animation tick.
    QWidget::update();
}

// Judges the payload, not the position: the drag is accepted even over the header, because Qt
// sends no move or drop events to a widget that refused the enter. A drag with no local file is
// refused here and lights nothing.
void Zones::dragEnterEvent(QDragEnterEvent* event)
{
    if (droppedFiles(event->mimeData()).isEmpty())
        return event->ignore();
    event->acceptProposedAction();
    setOver(zoneAt(event->position()));
}

// The rectangle passed to ignore() or accept() tells Qt where the answer holds, so it may skip
// further moves until the drag leaves it. The header's is 44 high, ending exactly where the tiles
// begin (32 + 12). Changing zoneRect()'s top means changing this too.
void Zones::dragMoveEvent(QDragMoveEvent* event)
{
    const Zone zone = zoneAt(event->position());
    setOver(zone);
    // Only the two tiles take the drop; the header lets it fall through to the release rule.
    if (zone == Zone::none)
        event->ignore(QRect(QPoint(0, 0), QSize(width(), 44)));
    else
        event->accept(zoneRect(zone).toAlignedRect());
    // Asks for a copy even if the source proposed a move, after which a source may delete its
    // originals.
    if (zone != Zone::none)
        event->setDropAction(Qt::CopyAction);
}

void Zones::dragLeaveEvent(QDragLeaveEvent*) { setOver(Zone::none); }

void Zones::dropEvent(QDropEvent* event)
{
    const Zone zone = zoneAt(event->position());
    // Qt sends no leave event after a drop, so the highlight must be cleared here. The zone is
    // therefore taken from the event's position and not from m_over.
    setOver(Zone::none);
    if (zone == Zone::none)
        return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const QList<QUrl> files = droppedFiles(event->mimeData());
    // Either action can be empty, and then nothing is called. The list is filtered again, because
    // the enter check only proved that at least one URL was a local file.
    const auto& action = zone == Zone::airDrop ? m_actions.airDrop : m_actions.hold;
    if (action)
        action(files);
}

void Zones::paintZone(QPainter& p, Zone zone) const
{
    const bool lit = zone == Zone::airDrop ? overAirDrop() : overTray();
    const QRectF r = zoneRect(zone);
    // Opacity and transform belong to this tile alone; without the save and restore they would
    // carry over to the tile painted next.
    p.save();
    p.setOpacity(opacity(zone));
    // Moving the origin to the centre and back makes the tile grow evenly on all sides instead of
    // away from the widget's corner.
    p.translate(r.center());
    p.scale(scale(zone), scale(zone));
    p.translate(-r.center());
    const QColor accent = VeskStyle::accent();
    const double shown = zone == Zone::airDrop ? m_airDropLit.value() : m_trayLit.value();
    p.fillPath(rounded(r, 26), blend(alpha(Qt::white, 0.07), alpha(accent, 0.16), shown));
    // The stroke's style follows the target at once; its colour cross-fades.
    QPen border(blend(alpha(Qt::white, 0.2), alpha(accent, 0.95), shown), lit ? 1.5 : 1.0);
    border.setCapStyle(Qt::FlatCap);
    border.setJoinStyle(Qt::MiterJoin);
    border.setMiterLimit(10);
    if (!lit)
        border.setDashPattern({5.0, 4.0}); // in line widths, and the width is 1
    p.setPen(border);
    p.setBrush(Qt::NoBrush);
    // Half the line width, 0.75 lit or 0.5 unlit, keeps the stroke wholly inside the tile. Taking
    // the same amount off the radius keeps the stroke's corners concentric with the fill's.
    const double inset = border.widthF() / 2;
    p.drawPath(rounded(r.adjusted(inset, inset, -inset, -inset), 26 - inset));

    // Symbol (40 high), title and subtitle, 6 apart, centred.
    const double stack = 40 + 6 + 20 + 6 + 13;
    // The stack is 85 high, so in a tile from 44 to 156, centred at 100, it starts at 57.5 and
    // leaves 13.5 above and below. The 30 high symbol sits 5 down in its 40 high slot.
    double y = r.center().y() - stack / 2;
    const QString symbol = zone == Zone::airDrop ? QStringLiteral("dot.radiowaves.left.and.right")
                                                 : QStringLiteral("tray.full.fill");
    Symbols::paint(p, symbol, QRectF(r.center().x() - 15, y + 5, 30, 30), blend(Qt::white, accent, shown),
                   Symbols::Weight::medium);
    y += 40 + 6;
    p.setPen(Qt::white);
    p.setFont(systemFont(17, QFont::DemiBold));
    p.drawText(QRectF(r.left(), y, r.width(), 20), Qt::AlignCenter, title(zone));
    y += 20 + 6;
    p.setPen(blend(dimWhite(), accent, shown));
    p.setFont(systemFont(11, QFont::Normal));
    p.drawText(QRectF(r.left(), y, r.width(), 13), Qt::AlignCenter, subtitle(zone));
    p.restore();
}

void Zones::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintHeader(p, QStringLiteral("square.and.arrow.down"), QStringLiteral("DROP HERE"), width());
    if (offersAirDrop())
        paintZone(p, Zone::airDrop);
    paintZone(p, Zone::tray);
}

// --- CompactWings -----------------------------------------------------------------------------

CompactWings::CompactWings(const ActivityViewInput& input, QWidget* parent) : ActivityView(parent), m_input(input)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("File Tray"));
}

void CompactWings::update(const ActivityViewInput& input)
{
    m_input = input;
    setAccessibleDescription(count());
    QWidget::update();
}

// Adds 10 to the text's width, 5 on either side, with 17 as the floor: text 5 wide still gives 17,
// text 14 wide gives 24.
QSizeF CompactWings::badgeSize(const QString& count)
{
    return QSizeF(std::max(17.0, NumericText::tabularWidth(systemFont(10, QFont::Medium), count) + 10), 16);
}

QRectF CompactWings::symbolRect() const
{
    const double band = m_input.notch.height() > 0 ? std::min<double>(m_input.notch.height(), height()) : height();
    return QRectF(11, (band - 16) / 2, 16, 16);
}

QRectF CompactWings::badgeRect() const
{
    const double band = m_input.notch.height() > 0 ? std::min<double>(m_input.notch.height(), height()) : height();
    // The right wing is the last 51 of the widget, but never starts left of the notch's width.
    // With a notch 200 wide, a widget of 302 puts it at 251; one of 100 puts it at 200 and not 49.
    // Starting 23 in, a minimum badge ends 11 before the wing's edge, matching the symbol's 11 on
    // the left; a wider badge grows to the right.
    const double wingLeft = std::max(51 + std::max(0.0, m_input.notch.width()), double(width())) - 51;
    const QSizeF size = badgeSize(count());
    return QRectF(QPointF(wingLeft + 23, (band - size.height()) / 2), size);
}

void CompactWings::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(p, QStringLiteral("tray.full.fill"), symbolRect(), Qt::white, Symbols::Weight::medium);
    const QRectF badge = badgeRect();
    p.fillPath(rounded(badge, badge.height() / 2), badgeFill());
    const QFont f = systemFont(10, QFont::Medium);
    // Measured with the same font and tabular digits as badgeSize(), so the text centres in the
    // capsule sized for it.
    const double w = NumericText::tabularWidth(f, count());
    p.setPen(Qt::black);
    NumericText::paintTabular(p, QRectF(badge.center().x() - w / 2, badge.top(), w + 1, badge.height()), f, count());
}

// --- TrayTile ---------------------------------------------------------------------------------

TrayTile::TrayTile(const FileTray::Item& item, std::function<void(const QUuid&)> remove, Environment env,
                   QWidget* parent)
    : QWidget(parent),
      m_item(item),
      m_subtitle(item.subtitle()),
      m_drag(new FileDragSource(this)),
      m_remove(new SymbolButton(env.engine, this)),
      m_hover(env.engine)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Must come before the drag source takes rect() as its geometry, so that it covers the whole
    // tile, name and size included.
    setFixedSize(tileWidth, tileHeight);
    const QString path = item.url.toLocalFile();
    setToolTip(path);
    setAccessibleName(QFileInfo(path).fileName());
    m_drag->setGeometry(rect());
    m_drag->configure(item.url, [] {}, [] {}, [](bool) {});
    // Chooses one of three pictures: a folder gets neither member and is drawn as a symbol, an
    // image with a store gets an ArtworkView, and the rest, images without a store included, get
    // an icon. A later child stacks above earlier ones, so the drag source is raised over the
    // artwork to keep receiving the mouse.
    if (!item.isDirectory()) {
        if (env.artwork && isImage(path)) {
            m_artwork = new ArtworkView(*env.artwork, this);
            m_artwork->setGeometry(0, 0, 110, 110);
            m_artwork->setCornerRadius(22);
            m_artwork->setArtwork(item.url, QSizeF(110, 110));
            m_artwork->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_drag->raise();
        } else {
            m_icon = fileIcon(path, 64, devicePixelRatioF());
        }
    }
    SymbolButton::Look look;
    look.symbol = QStringLiteral("xmark");
    look.symbolSize = 8;
    look.weight = Symbols::Weight::bold;
    look.foreground = alpha(Qt::white, 0.85);
    look.fill = QColor::fromRgbF(0.24f, 0.24f, 0.24f);
    m_remove->setLook(look);
    m_remove->setGeometry(tileWidth - 6 - 18, 6, 18, 18);
    m_remove->setAccessibleName(QStringLiteral("Remove from tray"));
    m_remove->setPresence(0);
    // Raised last, above the drag source covering the tile; otherwise a press on the button would
    // start on the drag source instead.
    m_remove->raise();
    // The id is copied so that the click handler does not depend on the caller's item, which is
    // passed by reference.
    const QUuid id = item.id;
    connect(m_remove, &QAbstractButton::clicked, this, [remove = std::move(remove), id] {
        if (remove)
            remove(id);
    });
    m_hover.onChange = [this](double v) { m_remove->setPresence(std::clamp(v, 0.0, 1.0)); };
}

void TrayTile::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    m_hover.animateTo(hovering ? 1 : 0, VeskMotion::standard);
    // Without an engine the button's presence is set directly, so showing it does not rely on an
    // animation tick.
    if (!m_hover.engine())
        m_remove->setPresence(hovering ? 1 : 0);
}

void TrayTile::enterEvent(QEnterEvent*) { setHovering(true); }
void TrayTile::leaveEvent(QEvent*) { setHovering(false); }

void TrayTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF picture(0, 0, 110, 110);
    const QPainterPath shape = rounded(picture, 22);
    p.fillPath(shape, alpha(Qt::white, 0.08));
    // The source rectangle is in the pixmap's own pixels: an icon rendered at 128 for a 2x screen
    // still fills 64 by 64. For an image with a thumbnail m_icon is null and nothing is drawn
    // here, as the child widget shows the picture.
    if (m_item.isDirectory())
        Symbols::paint(p, QStringLiteral("folder.fill"), QRectF(33, 33, 44, 44), Qt::white);
    else if (!m_icon.isNull())
        p.drawPixmap(QRectF(23, 23, 64, 64), m_icon, QRectF(QPointF(0, 0), m_icon.size()));
    p.setPen(QPen(alpha(Qt::white, 0.1), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(rounded(picture.adjusted(0.5, 0.5, -0.5, -0.5), 21.5));

    const QFont nameFont = systemFont(11, QFont::Normal);
    p.setFont(nameFont);
    p.setPen(Qt::white);
    const QRectF name(2, 110 + 6, 106, 14);
    p.drawText(name, Qt::AlignCenter,
               QFontMetricsF(nameFont).elidedText(QFileInfo(m_item.url.toLocalFile()).fileName(), Qt::ElideMiddle, 106));
    p.setFont(systemFont(10, QFont::Medium));
    p.setPen(dimWhite());
    p.drawText(QRectF(0, name.bottom() + 6, 110, 13), Qt::AlignCenter, m_subtitle);
}

// --- Shelf ------------------------------------------------------------------------------------

Shelf::Shelf(const ActivityViewInput& input, ActivityViewActions actions, const FileTray& tray, Environment env,
             bool sendsFiles, QWidget* parent)
    : ActivityView(parent),
      m_activity(input.activity),
      m_actions(std::move(actions)),
      m_env(env),
      m_scroll(new QScrollArea(this)),
      m_row(new QWidget)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("background: transparent"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_row->setAttribute(Qt::WA_TranslucentBackground);
    // The scroll area takes ownership of the row, which was created without a parent. It does not
    // resize the row by default, so place() has to.
    m_scroll->setWidget(m_row);
    if (sendsFiles)
        m_airDropAll = CardUI::textAction(QStringLiteral("AirDrop all"), std::nullopt,
                                          [this] { send(QStringLiteral("airdropAll")); }, this);
    m_clear = CardUI::textAction(QStringLiteral("Clear"), std::nullopt, [this] { send(QStringLiteral("clear")); }, this);
    // Subscribed after the buttons exist, because setItems() ends in place(), which reads m_clear.
    m_itemsSub = tray.items().subscribe([this](const QList<FileTray::Item>& items) { setItems(items); });
}

// Tiles come from the tray's subscription, so the input just refreshes the activity whose id
// send() passes on.
void Shelf::update(const ActivityViewInput& input) { m_activity = input.activity; }

void Shelf::send(const QString& action)
{
    if (m_actions.perform)
        m_actions.perform(action, m_activity.id);
}

void Shelf::setItems(const QList<FileTray::Item>& items)
{
    // Tiles are keyed by the item: a kept item keeps its tile (and its hover and thumbnail) until
    // a look at its file tells what it is.
    QList<TrayTile*> tiles;
    // A matched tile moves out of m_tiles into the new list, so what remains afterwards belongs to
    // items that are gone or changed. Going from A, B, C to B, D keeps B's tile, creates D's and
    // deletes those of A and C. The new list follows the order of the items.
    for (const auto& item : items) {
        auto it = std::find_if(m_tiles.begin(), m_tiles.end(), [&](TrayTile* t) { return t->item() == item; });
        if (it != m_tiles.end()) {
            tiles << *it;
            m_tiles.erase(it);
            continue;
        }
        // The callback holds a guarded pointer, which turns null if the shelf is destroyed first.
        // It sends "remove:" followed by the id in upper case without braces.
        QPointer<Shelf> self(this);
        auto* tile = new TrayTile(
            item,
            [self](const QUuid& id) {
                if (self)
                    self->send(QStringLiteral("remove:") + id.toString(QUuid::WithoutBraces).toUpper());
            },
            m_env, m_row);
        // A child added to a parent that is already visible stays hidden until it is shown.
        tile->show();
        tiles << tile;
    }
    qDeleteAll(m_tiles);
    m_tiles = tiles;
    place();
}

void Shelf::place()
{
    const int gap = 12;
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles[i]->move(i * (TrayTile::tileWidth + gap), 0);
    // There is one gap fewer than tiles: three tiles need 3 * 122 - 12 = 354. An empty tray would
    // give -12, hence the max. A row wider than the scroll area is what makes it scroll.
    m_row->resize(std::max(0, int(m_tiles.size()) * (TrayTile::tileWidth + gap) - gap), 148);
    const int top = 32 + 12;
    m_scroll->setGeometry(22, top, std::max(0, width() - 44), 148);
    const int buttonsTop = top + 148 + 12;
    const QSize clear = m_clear->sizeHint();
    const int right = width() - 22;
    // Laid out from the right edge inward, with each button centred in a 30 high band: one 24 high
    // sits 3 below its top. "AirDrop all" depends on Clear's position, so Clear is placed first.
    m_clear->setGeometry(right - clear.width(), buttonsTop + (30 - clear.height()) / 2, clear.width(), clear.height());
    if (m_airDropAll) {
        const QSize all = m_airDropAll->sizeHint();
        m_airDropAll->setGeometry(m_clear->x() - 8 - all.width(), buttonsTop + (30 - all.height()) / 2, all.width(),
                                  all.height());
    }
}

void Shelf::resizeEvent(QResizeEvent*) { place(); }

void Shelf::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintHeader(p, QStringLiteral("tray.full.fill"), QStringLiteral("FILE TRAY"), width());
    p.setPen(dimWhite());
    p.setFont(systemFont(11, QFont::Normal));
    // Repeats the 204 that place() computes for the buttons' band; the two must change together.
    // The hint stops 8 before the leftmost button, whose position place() has set.
    const int buttonsTop = 32 + 12 + 148 + 12;
    const int buttonsLeft = (m_airDropAll ? m_airDropAll : m_clear)->x();
    p.drawText(QRectF(22, buttonsTop, std::max(0, buttonsLeft - 8 - 22), 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Drag a file out to drop it anywhere"));
}

} // namespace vesk::TrayUI
