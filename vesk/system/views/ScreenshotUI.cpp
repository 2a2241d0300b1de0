#include "vesk/system/views/ScreenshotUI.h"

#include "vesk/core/Published.h"
#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/drawing/VeskStyle.h"
#include "vesk/island/views/FileDragSource.h"
#include "vesk/music/ArtworkView.h"
#include "vesk/system/ScreenshotActivityController.h"
#include "vesk/system/views/SymbolButton.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace vesk::ScreenshotUI {

namespace {

using Case = ActivityState::Case;
using Role = ActivityActionItem::Role;

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(alpha);
    return c;
}

// Empty both without artwork and when the artwork has no file, so callers test the result before
// dereferencing it.
std::optional<QUrl> fileOf(const Activity& a) { return a.artwork ? a.artwork->fileURL() : std::nullopt; }

QFont buttonFont()
{
    QFont f;
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    return f;
}

QFont headerFont()
{
    QFont f = VeskStyle::labelFont();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return f;
}

} // namespace

PillContent pillContent(const Activity& a)
{
    PillContent c;
    c.id = a.id;
    const auto file = fileOf(a);
    // Without a file the activity's icon leads and dragURL stays empty.
    c.lead = file ? PillContent::Lead::thumbnail(*file) : PillContent::Lead::symbol(a.icon, Tint::neutral);
    c.title = a.title;
    c.subtitle = a.subtitle;
    c.ambient = VeskStyle::accent();
    c.dragURL = file;
    return c;
}

bool showsThumbnail(const Activity& a)
{
    if (!fileOf(a))
        return false;
    switch (a.state.kind()) {
    case Case::interactive:
    case Case::active:
    case Case::completed:
    case Case::missed:
        return true;
    default:
        return false;
    }
}

// Looks at the state alone, so a completed activity without a file still gets 44 although its
// glyph shows the symbol.
double wingWidth(const Activity& a)
{
    switch (a.state.kind()) {
    case Case::interactive:
    case Case::active:
    case Case::completed:
    case Case::missed:
        return 44;
    default:
        return 45;
    }
}

// --- Glyph ------------------------------------------------------------------------------------

Glyph::Glyph(const Activity& activity, const Environment& env, bool fades, QWidget* parent)
    : QWidget(parent), m_fades(fades), m_thumbShown(fades ? env.engine : nullptr, showsThumbnail(activity) ? 1 : 0)
{
    // m_thumbShown was initialised to the value this activity calls for, so the setActivity call
    // below has no distance to cover and a new glyph appears without a fade.
    setAttribute(Qt::WA_TranslucentBackground);
    m_thumbShown.onChange = [this](double v) {
        if (m_thumbnail) {
            m_thumbnail->setOpacity(v);
            m_thumbnail->setVisible(v > 0);
        }
        update();
    };
    // Without an artwork store there is no thumbnail, and paintEvent then draws the symbol at full
    // strength whatever the state.
    if (env.artwork) {
        m_thumbnail = new ArtworkView(*env.artwork, this);
        m_thumbnail->setCornerRadius(3.2);
        m_thumbnail->setBorder(withAlpha(Qt::white, 0.3), 1);
    }
    setActivity(activity);
}

// Reads the target rather than the current value, so the answer changes as soon as a fade starts.
bool Glyph::isThumbnail() const { return m_thumbnail && m_thumbShown.target() == 1; }

void Glyph::setActivity(const Activity& activity)
{
    m_activity = activity;
    const bool thumb = showsThumbnail(activity);
    if (m_thumbnail) {
        // showsThumbnail is true only when there is a file, which is what allows the dereference.
        if (thumb)
            m_thumbnail->setArtwork(*fileOf(activity), QSizeF(24, 16));
        m_thumbShown.animateTo(thumb ? 1 : 0, VeskMotion::choose(VeskMotion::standard));
        // Applied here as well, so opacity and visibility are right even if animateTo has nothing
        // to animate and reports no step.
        m_thumbnail->setOpacity(m_thumbShown.value());
        m_thumbnail->setVisible(m_thumbShown.value() > 0);
    }
    place();
    update();
}

void Glyph::place()
{
    if (m_thumbnail)
        m_thumbnail->setGeometry(QRectF((width() - 24) / 2.0, (height() - 16) / 2.0, 24, 16).toRect());
}

void Glyph::resizeEvent(QResizeEvent*) { place(); }

void Glyph::paintEvent(QPaintEvent*)
{
    // The symbol, faded out as far as the thumbnail has come in.
    const double symbol = m_thumbnail ? 1.0 - m_thumbShown.value() : 1.0;
    if (symbol <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(symbol);
    const QSizeF s = Symbols::sizeForPointSize(m_activity.icon, 19);
    Symbols::paint(p, m_activity.icon, QRectF(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s),
                   Qt::white, Symbols::Weight::medium);
}

// --- WingGlyph --------------------------------------------------------------------------------

WingGlyph::WingGlyph(const ActivityViewInput& input, const Environment& env, QWidget* parent)
    : ActivityView(parent), m_glyph(new Glyph(input.activity, env, false, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void WingGlyph::update(const ActivityViewInput& input) { m_glyph->setActivity(input.activity); }

void WingGlyph::resizeEvent(QResizeEvent*) { m_glyph->setGeometry(rect()); }

// --- CompactWings -----------------------------------------------------------------------------

CompactWings::CompactWings(const ActivityViewInput& input, const Environment& env, QWidget* parent)
    : ActivityView(parent), m_input(input), m_glyph(new Glyph(input.activity, env, true, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    place();
}

QRectF CompactWings::leftWing(const Activity& activity, const QSizeF& size, const QSizeF& notch)
{
    // With a widget 60 high and a notch of 32 the band is 32; a notch height of 0 gives the full
    // 60.
    const double band = notch.height() > 0 ? std::min(notch.height(), size.height()) : size.height();
    return QRectF(0, 0, wingWidth(activity), band);
}

void CompactWings::update(const ActivityViewInput& input)
{
    // Stored before place, which reads both the activity and the notch from it.
    m_input = input;
    m_glyph->setActivity(input.activity);
    place();
}

void CompactWings::place()
{
    // The glyph sits 10 in from the wing's leading edge, as wide as its content.
    const QRectF wing = leftWing(m_input.activity, QSizeF(size()), m_input.notch);
    const double glyphWidth = showsThumbnail(m_input.activity) ? 24 : 19;
    m_glyph->setGeometry(QRectF(wing.x() + 10, wing.y(), glyphWidth, wing.height()).toRect());
}

void CompactWings::resizeEvent(QResizeEvent*) { place(); }

// --- Detail -----------------------------------------------------------------------------------

Detail::Detail(const ActivityViewInput& input, ActivityViewActions actions, Environment env, QWidget* parent)
    : ActivityView(parent), m_input(input), m_actions(std::move(actions)), m_env(std::move(env)),
      m_rowProgress(m_env.engine, 1)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The progress starts at 1, a row at rest. Its steps only move and fade the buttons; the
    // preview and the close button are left to place.
    m_rowProgress.onChange = [this](double) { placeButtons(); };
    if (m_env.artwork) {
        m_preview = new ArtworkView(*m_env.artwork, this);
        m_preview->setBorder(withAlpha(Qt::white, 0.22), 1);
    }
    m_drag = new FileDragSource(this);
    m_close = new SymbolButton(m_env.engine, this);
    SymbolButton::Look close;
    close.symbol = QStringLiteral("xmark");
    close.symbolSize = 11;
    close.weight = Symbols::Weight::bold;
    close.fill = withAlpha(Qt::black, 0.55);
    close.border = withAlpha(Qt::white, 0.25);
    close.borderWidth = 0.6;
    m_close->setLook(close);
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    // The id is read at the click, so the button closes whichever activity the last update
    // brought.
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (m_actions.close)
            m_actions.close(m_input.activity.id);
    });
    // The first call is taken as the state at subscription and dropped, so observeCopies has to
    // report once on subscribing. Later calls count only while a copy asked for in this view is
    // awaited. The flag is shared so that copies of the callback agree on it.
    if (m_env.observeCopies) {
        auto first = std::make_shared<bool>(true);
        m_copies = std::make_unique<Subscription>(m_env.observeCopies([this, first](quint64) {
            if (std::exchange(*first, false))
                return;
            if (m_awaitingCopy)
                copyConfirmed();
        }));
    }
    // Comes last because it uses m_drag and, through place, m_close.
    update(input);
}

Detail::~Detail() = default;

// Keeps the activity's order, on which rebuildButtons and restyleButtons rely to match items and
// buttons by index. Given copy, save and a dismiss item, a screenshot already on the desktop
// leaves only copy.
QList<ActivityActionItem> Detail::visibleActions(const Activity& a)
{
    const bool onDesktop = ScreenshotActivityController::isOnDesktop(a);
    QList<ActivityActionItem> items;
    for (const ActivityActionItem& item : a.actions) {
        if (item.role == Role::dismiss)
            continue;
        if (onDesktop && item.id == QLatin1String("save"))
            continue;
        items.append(item);
    }
    return items;
}

// Any level other than 0 gets the large size.
QSizeF Detail::previewSize(int level) { return level == 0 ? QSizeF(376, 190) : QSizeF(576, 320); }

double Detail::previewRadius(int level) { return level == 0 ? 18 : 22; }

double Detail::buttonWidth(double previewWidth, int count)
{
    // Three buttons under a preview 376 wide get (376 - 16) / 3 = 120 each. A count of 0 is
    // treated as 1, which avoids dividing by zero.
    const int n = std::max(1, count);
    return (previewWidth - 8.0 * (n - 1)) / n;
}

QRectF Detail::previewRect() const
{
    const QSizeF s = previewSize(m_input.level);
    // 32 is the header strip drawn in paintEvent and 12 the gap below it. At level 0 the preview
    // spans 44 to 234 and the buttons start at 246.
    return QRectF(QPointF((width() - s.width()) / 2, 32 + 12), s);
}

void Detail::update(const ActivityViewInput& input)
{
    m_input = input;
    const auto file = fileOf(input.activity);
    const QSizeF size = previewSize(input.level);
    if (m_preview) {
        m_preview->setCornerRadius(previewRadius(input.level));
        if (file)
            m_preview->setArtwork(*file, size);
        // With no file the view is only hidden and keeps its last artwork; paintEvent fills the
        // place with the gradient.
        m_preview->setVisible(bool(file));
        m_preview->setAccessibleName(input.level == 0 ? QStringLiteral("Enlarge screenshot")
                                                      : QStringLiteral("Shrink screenshot"));
    }
    // The drag source lies over the preview and would take its clicks, so it is given the size
    // toggle itself. Without a file it is hidden and clicks reach mouseReleaseEvent instead.
    if (file)
        m_drag->configure(*file, [this] { toggleLevel(); }, [] {}, [](bool) {});
    m_drag->setVisible(bool(file));
    // Has to precede place, which computes the frames from the ids and buttons set here.
    rebuildButtons();
    place();
    // Qualified to name the widget's repaint rather than this method's own overload.
    QWidget::update();
}

// Buttons are matched by action id, so one that stays keeps its widget and glides while others
// fade in or out. Going from copy and save to copy alone at level 0, copy widens from 184 to 376
// as save fades.
void Detail::rebuildButtons()
{
    const QList<ActivityActionItem> items = visibleActions(m_input.activity);
    QStringList ids;
    for (const auto& item : items)
        ids.append(item.id);
    // Only a change in the ids or their order rebuilds the row; new titles or symbols are picked
    // up by restyleButtons at the end.
    if (ids != m_buttonIDs) {
        // Also true after a row has been emptied. A first row appears in place at once instead of
        // animating.
        const bool first = m_buttonIDs.isEmpty() && m_buttons.empty();
        // Where every button stands now is where the move starts.
        QHash<QString, QRectF> from;
        for (std::size_t i = 0; i < m_buttons.size(); ++i)
            from.insert(m_buttonIDs.value(qsizetype(i)), QRectF(m_buttons[i]->geometry()));
        // Buttons still leaving from an interrupted move are deleted now, so only those of the row
        // being replaced can leave in the new one.
        for (auto& [button, rect] : m_leaving)
            delete button;
        m_leaving.clear();
        std::vector<SymbolButton*> kept;
        for (const ActivityActionItem& item : items) {
            const qsizetype old = m_buttonIDs.indexOf(item.id);
            // Taking a button leaves null in its old slot, so the slots still filled after this
            // loop are the buttons that no item claimed.
            SymbolButton* b = old >= 0 ? std::exchange(m_buttons[std::size_t(old)], nullptr) : nullptr;
            if (!b) {
                b = new SymbolButton(m_env.engine, this);
                b->setToolTip(item.id == QLatin1String("save") ? QStringLiteral("Save to Desktop") : item.title.value_or(QString()));
                // The item is a copy from the button's creation. trigger reads only its id, the
                // key by which a button is kept, so later changes to the item do not matter.
                connect(b, &QAbstractButton::clicked, this, [this, item] { trigger(item); });
                // In an existing row a new button starts at presence 0, and placeButtons raises it
                // with the progress.
                b->setPresence(first ? 1 : 0);
                b->show();
            }
            kept.push_back(b);
        }
        for (std::size_t i = 0; i < m_buttons.size(); ++i)
            if (m_buttons[i]) {
                // Disabled at once, so an action no longer offered cannot be clicked during the
                // fade.
                m_buttons[i]->setEnabled(false);
                m_leaving.emplace_back(m_buttons[i], from.value(m_buttonIDs.value(qsizetype(i))));
            }
        // Replaced together with m_buttonIDs: entry i of one belongs to entry i of the other, and
        // the frames are looked up through that pairing.
        m_buttons = std::move(kept);
        m_buttonIDs = ids;
        // Set before the progress changes, because a progress step runs placeButtons, which reads
        // the start frames.
        m_rowFrom = from;
        if (first)
            m_rowProgress.setImmediately(1);
        else {
            m_rowProgress.setImmediately(0);
            m_rowProgress.animateTo(1, VeskMotion::choose(VeskMotion::standard));
        }
    }
    restyleButtons();
}

void Detail::restyleButtons()
{
    const QList<ActivityActionItem> items = visibleActions(m_input.activity);
    // Button i shows item i, since rebuildButtons made the row from the same filtered list.
    for (std::size_t i = 0; i < m_buttons.size() && i < std::size_t(items.size()); ++i) {
        const ActivityActionItem& item = items[qsizetype(i)];
        const bool confirming = m_copied && item.id == QLatin1String("copy");
        SymbolButton::Look look;
        look.symbol = confirming ? QStringLiteral("checkmark") : item.symbol.value_or(QString());
        look.symbolSize = 13;
        look.title = confirming ? QStringLiteral("Copied") : item.title.value_or(QString());
        look.titleFont = buttonFont();
        // The confirmation turns the text green, except on a destructive button, whose red fill
        // keeps white text.
        look.foreground = confirming && item.role != Role::destructive ? Palette::green() : QColor(Qt::white);
        look.fill = item.role == Role::destructive ? withAlpha(Palette::red(), 0.9) : withAlpha(Qt::white, 0.12);
        look.cornerRadius = 16;
        m_buttons[i]->setLook(look);
        m_buttons[i]->setAccessibleName(look.title);
    }
}

QHash<QString, QRectF> Detail::rowFrames() const
{
    const QRectF preview = previewRect();
    const int n = int(m_buttons.size());
    // Two buttons at level 0 are 184 wide and start 0 and 192 from the preview's left edge.
    const double w = buttonWidth(preview.width(), n);
    QHash<QString, QRectF> frames;
    double x = preview.left();
    for (const QString& id : m_buttonIDs) {
        frames.insert(id, QRectF(x, preview.bottom() + 12, w, 32));
        x += w + 8;
    }
    return frames;
}

// Runs on progress steps and from place, so a resize in the middle of a move recomputes the
// targets while the start frames stay as recorded.
void Detail::placeButtons()
{
    const double t = m_rowProgress.value();
    const QHash<QString, QRectF> to = rowFrames();
    auto mix = [t](const QRectF& a, const QRectF& b) {
        return QRectF(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t, a.width() + (b.width() - a.width()) * t,
                      a.height() + (b.height() - a.height()) * t);
    };
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const QString id = m_buttonIDs.value(qsizetype(i));
        const QRectF target = to.value(id);
        // Only a button that was in the old row has a start frame to glide from; a new one stands
        // on its target and fades in. Once a spring passes 1 the mix stops, so no button
        // overshoots its frame.
        const bool moving = m_rowFrom.contains(id) && t < 1;
        m_buttons[i]->setGeometry((moving ? mix(m_rowFrom.value(id), target) : target).toRect());
        if (!m_rowFrom.contains(id))
            m_buttons[i]->setPresence(t);
    }
    for (auto& [button, rect] : m_leaving)
        button->setPresence(1 - t);
    // Ends the move: the leaving buttons are deleted and the start frames dropped, so later calls
    // put the row straight on its targets. Presence is set to exactly 1 because t may have
    // overshot.
    if (t >= 1) {
        for (auto& [button, rect] : m_leaving)
            delete button;
        m_leaving.clear();
        m_rowFrom.clear();
        for (SymbolButton* b : m_buttons)
            b->setPresence(1);
    }
}

void Detail::place()
{
    const QRectF preview = previewRect();
    if (m_preview)
        m_preview->setGeometry(preview.toRect());
    m_drag->setGeometry(preview.toRect());
    m_close->setGeometry(QRectF(preview.right() - 8 - 26, preview.top() + 8, 26, 26).toRect());
    // The close button lies inside the area of the drag source, which would otherwise cover it and
    // take its clicks.
    m_close->raise();
    placeButtons();
}

void Detail::resizeEvent(QResizeEvent*) { place(); }

void Detail::toggleLevel()
{
    // Only asks for the other level; the size changes when an update brings an input with the new
    // one.
    if (m_actions.setDetailLevel)
        m_actions.setDetailLevel(m_input.activity.id, m_input.level == 0 ? 1 : 0);
}

void Detail::mouseReleaseEvent(QMouseEvent* event)
{
    // Without a file there is no drag source: a tap on the placeholder toggles the size.
    if (event->button() == Qt::LeftButton && !fileOf(m_input.activity) && previewRect().contains(event->position()))
        toggleLevel();
}

void Detail::trigger(const ActivityActionItem& item)
{
    // Marked before perform runs, so a notification that arrives during the call is still
    // recognised as this copy.
    if (item.id == QLatin1String("copy"))
        m_awaitingCopy = true;
    if (m_actions.perform)
        m_actions.perform(item.id, m_input.activity.id);
}

void Detail::copyConfirmed()
{
    // Cleared so that a later copy made elsewhere does not show the confirmation again.
    m_awaitingCopy = false;
    m_copied = true;
    restyleButtons();
    // The label returns to normal through this callback, so without a scheduler it stays on
    // Copied.
    if (m_env.scheduler)
        m_copiedReset = m_env.scheduler->schedule(copiedSeconds, [this] {
            m_copied = false;
            restyleButtons();
        });
}

void Detail::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor dim = withAlpha(Qt::white, 0.38);
    const QString symbol = QStringLiteral("camera.viewfinder");
    const QSizeF s = Symbols::sizeForPointSize(symbol, 15);
    Symbols::paint(p, symbol, QRectF(QPointF(18, (32 - s.height()) / 2), s), dim, Symbols::Weight::medium);
    p.setPen(dim);
    p.setFont(headerFont());
    const double x = 18 + s.width() + 6;
    // The title keeps 18 free at the right edge, and its width stops at 0 when the widget is too
    // narrow for it.
    p.drawText(QRectF(x, 0, std::max(0.0, width() - x - 18), 32), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("SCREENSHOT"));
    // Without a file the preview is the accent gradient.
    if (!fileOf(m_input.activity) || !m_preview) {
        // Also reached with a file when there is no artwork store, since no preview widget exists
        // then.
        const QRectF preview = previewRect();
        const double radius = previewRadius(m_input.level);
        QPainterPath shape;
        shape.addRoundedRect(preview, radius, radius);
        p.fillPath(shape, VeskStyle::accentGradient(preview));
        p.setPen(QPen(withAlpha(Qt::white, 0.22), 1));
        p.setBrush(Qt::NoBrush);
        // Inset by half the stroke's width so that the 1 wide line falls inside the filled shape,
        // with the radius reduced to match.
        p.drawRoundedRect(preview.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    }
}

} // namespace vesk::ScreenshotUI
