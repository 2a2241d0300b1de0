/*
 * Shows one tour step as a card and turns presses, keys, drags and the wheel into calls on the
 * tour and the permission centre. Their published values lead to refresh(), which compares a fresh
 * FooterInput with the m_shown members, what the card last showed, and starts an animation for
 * what differs. The animated values then repaint the card or move the footer's widgets. Layout is
 * measured and painted separately: contentHeight(), hintHeight() and rowHeight() must add up the
 * same distances the paint functions walk down, because contentTop() and switchRect() place
 * everything from those heights.
 */
#include "vesk/onboarding/views/WelcomeDetail.h"

#include "vesk/island/drawing/GlassButton.h"
#include "vesk/island/drawing/Symbols.h"
#include "vesk/onboarding/OnboardingTrace.h"
#include "vesk/onboarding/PermissionCenter.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineF>
#include <QLinearGradient>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <chrono>
#include <initializer_list>
#include <limits>

namespace vesk::WelcomeUI {

namespace {

using Step = Onboarding::Step;
using TakeOver = Onboarding::TakeOver;

constexpr double sideInset = 28;
constexpr double bottomInset = 22;
constexpr double topBand = 32;
constexpr double footerHeight = 32;
constexpr double textWidth = 360;
// Width of the guided panel's texts. The take-over rows themselves span the whole column.
constexpr double rowsWidth = 380;
// A floor for short rows; rowHeight() lets a row grow past it when its text needs more.
constexpr double minRowHeight = 42;
constexpr double rowSpacing = 6;
constexpr double rowPadding = 7;
// A row's text runs from right of its 28 pt icon (12 pt in, 12 pt gap) to 8 pt short of its switch
// (36 pt wide, 12 pt in).
constexpr double rowChrome = 12 + 28 + 12 + 8 + 36 + 12;
constexpr double topMargin = 12; // how near the card's top a content taller than the column may rise
constexpr int rowDescriptionLines = 2;
constexpr double titlePoints = 20;
constexpr double titleFloorPoints = 15;
constexpr double dragTravel = 12; // a press that moves this far is a drag, not a click

QFont systemFont(double points, QFont::Weight weight = QFont::Normal)
{
    QFont f;
    f.setPointSizeF(points);
    f.setWeight(weight);
    return f;
}

QColor white(double alpha)
{
    QColor c(Qt::white);
    c.setAlphaF(float(alpha));
    return c;
}

struct Tile {
    QString symbol;
    QColor colour;
};

Tile tile(PermissionKind kind)
{
    switch (kind) {
    case PermissionKind::accessibility: return {QStringLiteral("hand.raised.fill"), blue()};
    case PermissionKind::screenRecording: return {QStringLiteral("rectangle.dashed.badge.record"), QColor(255, 69, 58)};
    case PermissionKind::contacts: return {QStringLiteral("person.crop.circle.fill"), QColor(142, 142, 147)};
    case PermissionKind::messages: return {QStringLiteral("message.fill"), green()};
    }
    return {};
}

struct Row {
    TakeOver choice;
    QString symbol;
    QColor colour;
    QString title;
    QString description;
};

// The order here is the order on the card. contentHeight() and switchRect() allow for exactly two
// gaps between three rows, so adding or removing a row means changing both.
const std::array<Row, 3>& rows()
{
    static const std::array<Row, 3> all{{
        {TakeOver::notifications, QStringLiteral("bell.badge.fill"), QColor(255, 69, 58), QStringLiteral("Notifications"),
         QStringLiteral("No other banners; vesk keeps them in its list.")},
        {TakeOver::volume, QStringLiteral("speaker.wave.2.fill"), blue(), QStringLiteral("Volume"),
         QStringLiteral("No desktop volume overlay.")},
        {TakeOver::screenshots, QStringLiteral("camera.viewfinder"), QColor(191, 90, 242), QStringLiteral("Screenshots"),
         QStringLiteral("No preview in the corner. It shows up here instead.")},
    }};
    return all;
}

void fillGradient(QPainter& p, const QRectF& r, double radius, const QColor& colour)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, colour.lighter(115));
    g.setColorAt(1, colour.darker(115));
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, g);
}

double wrappedHeight(const QFont& f, const QString& text, double width)
{
    // The box is 1000 high only to leave room for wrapping; what comes back is the height the
    // lines take. Measuring and drawing must use the same font and width, or the text below would
    // be placed wrongly.
    return QFontMetricsF(f).boundingRect(QRectF(0, 0, width, 1000), Qt::AlignHCenter | Qt::TextWordWrap, text).height();
}

// `text` broken into lines of at most `width`; past `maxLines`, the last line shown ends in "…".
struct Wrapped {
    QStringList lines;
    bool cut = false;
};
Wrapped wrap(const QFont& f, const QString& text, double width, int maxLines = std::numeric_limits<int>::max())
{
    QTextLayout layout(text, f);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    std::vector<int> starts;
    layout.beginLayout();
    // Only the places where lines start are kept: createLine() gives an invalid line once the text
    // is used up, and the width must be set before the next line is asked for, since it decides
    // where that one starts.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts.push_back(line.textStart());
    }
    layout.endLayout();
    Wrapped w;
    for (std::size_t i = 0; i < starts.size() && int(i) < maxLines; ++i) {
        const int end = i + 1 < starts.size() ? starts[i + 1] : int(text.size());
        // A line reaches to the start of the next one, or to the end of the text. Trimming drops
        // the space the break leaves behind, which would otherwise count as content.
        w.lines << text.mid(starts[i], end - starts[i]).trimmed();
    }
    if (int(starts.size()) > maxLines) {
        w.cut = true;
        // The last line kept is made again from all the text that remains, so the cut falls at the
        // full width instead of at a word break. With lines starting at 0, 30 and 58 and a limit
        // of 2, the second becomes everything from 30 on, shortened with "…". The limit must be at
        // least 1, since this line has to exist.
        w.lines.back() = QFontMetricsF(f).elidedText(text.mid(starts[std::size_t(maxLines) - 1]).trimmed(), Qt::ElideRight, width);
    }
    return w;
}

// A card title at 20 pt semibold wraps onto two lines; one that needs more gets smaller, down to
// 15 pt, where it takes the lines it needs. Nothing of it is ever cut.
QFont titleFontFor(const QString& title, double width)
{
    // Tries 20, 19, 18, 17 and 16 pt and takes the first that fits two lines. 15 pt is returned
    // without a test, whatever number of lines it needs.
    for (double points = titlePoints; points > titleFloorPoints; points -= 1) {
        const QFont f = systemFont(points, QFont::DemiBold);
        if (wrap(f, title, width).lines.size() <= 2)
            return f;
    }
    return systemFont(titleFloorPoints, QFont::DemiBold);
}

} // namespace

// The step's permission is granted (false on steps without one).
bool stepGranted(const FooterInput& in)
{
    const auto kind = permissionKind(in.step);
    return kind && isGranted(in, *kind);
}

// The step's own permission is being guided: the guided panel replaces the card text.
bool stepGuided(const FooterInput& in)
{
    const auto kind = permissionKind(in.step);
    // Both sides may be empty, and two empty values compare equal: without the first test, a step
    // that has no permission would count as guided whenever nothing is being guided.
    return kind && in.guiding == kind;
}

// Puts the animated values at the settled state of the current step before the first refresh(), so
// a new card appears in place: badge, height and guided panel do not move in. `permissions` may be
// null; the card then shows no grant or guidance, and the buttons that would ask for one do
// nothing.
Detail::Detail(const ActivityViewInput& input, Onboarding& tour, PermissionCenter* permissions, Motion motion,
               QWidget* parent)
    : ActivityView(parent)
    , m_tour(tour)
    , m_permissions(permissions)
    , m_motion(std::move(motion))
    , m_shownStep(tour.step.value())
    , m_stepChange(m_motion.engine, 1)
    , m_shownPracticed(tour.practiced.value())
    , m_nice(m_motion.engine, m_shownPracticed ? 1 : 0)
    , m_badge(m_motion.engine, 0)
    , m_hint(m_motion.engine, Animation::easeInOut(1.1), LoopingValue::Mode::autoreverse)
    , m_height(m_motion.engine, 0)
    , m_guided(m_motion.engine, 0)
    , m_footer(m_motion.engine, 1)
{
    Q_UNUSED(input);
    setAttribute(Qt::WA_TranslucentBackground);
    // The defaults must be in place before makeDemo() below, which hands both functions on to the
    // player.
    if (!m_motion.reduceMotion)
        m_motion.reduceMotion = [] { return VeskMotion::display().reduceMotion(); };
    if (!m_motion.seconds)
        m_motion.seconds = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
    // These four change only what is painted. The footer's value has its own handler because it
    // moves real widgets, and the step change also has to notice when the column comes to rest.
    for (AnimatedValue* v : {&m_nice, &m_badge, &m_height, &m_guided})
        v->onChange = [this](double) { update(); };
    m_stepChange.onChange = [this](double) {
        update();
        noteAtRest();
    };
    m_footer.onChange = [this](double) { placeFooter(); };
    // Until the first paint has recorded where the hint stands, there is no smaller area to
    // repaint than the whole card.
    m_hint.onChange = [this](double) { m_hintRect.isEmpty() ? update() : update(m_hintRect); };
    m_shownGranted = stepGranted(footerInput());
    m_badge.setImmediately(m_shownGranted ? 1 : 0);
    m_shownGuiding = footerInput().guiding;
    m_shownGuided = stepGuided(footerInput());
    m_guided.setImmediately(m_shownGuided ? 1 : 0);
    m_height.setImmediately(contentHeight(m_shownStep));
    m_demo = makeDemo(m_shownStep);
    connect(&VeskMotion::display(), &VeskMotion::AccessibilityDisplay::changed, this, [this] {
        if (m_demo && isVisible())
            m_demo->start(); // the still phase, or the loop from its first phase
        updateHint();
        update();
    });
    m_progress = new QLabel(this);
    m_progress->setFont(systemFont(11, QFont::Medium));
    m_progress->setStyleSheet(QStringLiteral("color: rgba(255,255,255,115); background: transparent;"));
    const QString plain = QStringLiteral("QPushButton { color: rgba(255,255,255,153); background: transparent; border: none; }");
    m_secondary = new QPushButton(this);
    m_secondary->setFont(systemFont(13, QFont::Medium));
    m_secondary->setStyleSheet(plain);
    m_secondary->setCursor(Qt::PointingHandCursor);
    // Takes the place of m_primary when the step asks for a plain look. refresh() shows one of the
    // two, and both lead to primaryPressed().
    m_plainPrimary = new QPushButton(this);
    m_plainPrimary->setFont(systemFont(13, QFont::Medium));
    m_plainPrimary->setStyleSheet(plain);
    m_plainPrimary->setCursor(Qt::PointingHandCursor);
    m_relaunch = new QPushButton(QStringLiteral("Relaunch"), this);
    m_relaunch->setFont(systemFont(12, QFont::Medium));
    m_relaunch->setStyleSheet(plain);
    m_relaunch->setCursor(Qt::PointingHandCursor);
    m_relaunch->hide();
    m_primary = new GlassButton(QString(), this);
    m_primary->setControlSize(GlassButton::ControlSize::large);
    m_primary->setDefault(true);
    connect(m_secondary, &QPushButton::clicked, this, [this] { secondaryPressed(); });
    connect(m_primary, &QPushButton::clicked, this, [this] { primaryPressed(); });
    connect(m_plainPrimary, &QPushButton::clicked, this, [this] { primaryPressed(); });
    connect(m_relaunch, &QPushButton::clicked, this, [this] {
        if (m_permissions)
            m_permissions->relaunch();
    });

    // The handlers ignore the value they are given: refresh() reads the whole state again, so
    // several changes in one turn end in the same picture, whatever their order.
    m_subscriptions.push_back(m_tour.step.subscribe([this](const Step&) { refreshLater(); }));
    m_subscriptions.push_back(m_tour.practiced.subscribe([this](const bool&) { refreshLater(); }));
    m_subscriptions.push_back(m_tour.takeOver.subscribe([this](const Onboarding::TakeOverSet&) { refreshLater(); }));
    if (m_permissions) {
        m_subscriptions.push_back(m_permissions->status.subscribe([this](const auto&) { refreshLater(); }));
        m_subscriptions.push_back(m_permissions->guiding.subscribe([this](const auto&) { refreshLater(); }));
    }
    // Gives the buttons their texts, visibility and places for the first time.
    refresh();
}

Detail::~Detail() = default;

bool Detail::reduced() const { return m_motion.reduceMotion && m_motion.reduceMotion(); }

std::unique_ptr<GestureDemoPlayer> Detail::makeDemo(Step step)
{
    const auto kind = card(step).demo ? GestureDemo::Kind::named(*card(step).demo) : std::nullopt;
    // A step without a demo, an unknown name or a missing scheduler gives no player. For a known
    // demo paintColumn() then draws the still phase, so the picture is there but does not move.
    if (!kind || !m_motion.scheduler)
        return nullptr;
    auto demo = std::make_unique<GestureDemoPlayer>(*kind, *m_motion.scheduler, m_motion.seconds, m_motion.reduceMotion);
    // A frame repaints the demo alone (before the first paint has placed it, the whole card).
    demo->onFrame = [this] { m_demoRect.isEmpty() ? update() : update(m_demoRect); };
    // A player made while the card is hidden waits for showEvent(), so no frames are booked for
    // something nobody sees.
    if (isVisible())
        demo->start();
    return demo;
}

// The pulse stays between 0.45 and 1 so the hint can be read at its faintest: halfway, at 0.5, it
// is 0.725. When not running, it is fully opaque.
double Detail::hintOpacity() const { return m_hint.isRunning() ? 0.45 + 0.55 * m_hint.value() : 1.0; }

// "Try it now" pulses only while it shows and motion is not reduced.
void Detail::updateHint()
{
    const bool shows = isVisible() && Onboarding::gestureOf(m_shownStep) && !m_tour.practiced.value()
                       && !mouseTriedAt(m_shownStep);
    if (shows && !reduced())
        m_hint.start();
    else
        m_hint.stop(1);
}

void Detail::showEvent(QShowEvent* event)
{
    ActivityView::showEvent(event);
    // The island's panel never takes the focus; its cut descriptions still show their tooltips.
    window()->setAttribute(Qt::WA_AlwaysShowToolTips);
    if (m_demo)
        m_demo->start();
    updateHint();
    // A column that came to rest while the card was hidden was not reported, so it is checked
    // again here.
    noteAtRest();
}

void Detail::hideEvent(QHideEvent* event)
{
    ActivityView::hideEvent(event);
    if (m_demo)
        m_demo->stop();
    // The old step's player only serves the slide. If the slide is still running when the card
    // shows again, paintColumn() draws that step's still phase.
    m_leavingDemo.reset();
    m_hint.stop(1);
}

void Detail::update(const ActivityViewInput& input)
{
    Q_UNUSED(input);
    refresh();
}

// Collects tour and permission state in one snapshot, from which a refresh or a button press makes
// its decisions. Without a permission centre, guiding and status keep their default values.
FooterInput Detail::footerInput() const
{
    FooterInput in;
    in.step = m_tour.step.value();
    in.firstStep = m_tour.firstStep();
    in.practiced = m_tour.practiced.value();
    in.mouseTried = mouseTriedAt(in.step);
    if (m_permissions) {
        in.guiding = m_permissions->guiding.value();
        in.status = m_permissions->status.value();
    }
    return in;
}

// isVisible() is also false while the card or a parent of it is hidden, so the text is empty then
// too.
QString Detail::secondaryText() const { return m_secondary->isVisible() ? m_secondary->text() : QString(); }
QString Detail::primaryText() const
{
    return m_plainPrimary->isVisible() ? m_plainPrimary->text() : m_primary->text();
}
QString Detail::progress() const { return m_progress->text(); }

// Published values announce before they store: read them on the next turn.
void Detail::refreshLater()
{
    // Tied to this object, so a call still waiting when the card is destroyed is dropped.
    QTimer::singleShot(0, this, [this] { refresh(); });
}

void Detail::refresh()
{
    const FooterInput in = footerInput();
    const Animation spring = VeskMotion::choose(VeskMotion::standard, reduced());
    // A new step brings every m_shown member up to date without animation, so the blocks further
    // down find no difference and only the column slides. A member added for a later block has to
    // be set here too, or the new step would play the old one's change.
    if (in.step != m_shownStep) {
        // The old column leaves to the left while the new one comes in from the right.
        m_leavingStep = m_shownStep;
        if (m_demo)
            m_demo->stop();
        // Stopped but kept: it books no more frames of its own, while the repaints of the slide
        // still draw its scene.
        m_leavingDemo = std::move(m_demo);
        m_shownStep = in.step;
        m_demo = makeDemo(in.step);
        m_stepChange.setImmediately(0);
        m_stepChange.animateTo(1, spring);
        m_shownPracticed = in.practiced;
        m_nice.setImmediately(in.practiced ? 1 : 0);
        m_shownGranted = stepGranted(in);
        m_badge.setImmediately(m_shownGranted ? 1 : 0);
        m_shownGuiding = in.guiding;
        m_shownGuided = stepGuided(in);
        m_guided.setImmediately(m_shownGuided ? 1 : 0);
        m_shownMouse = in.mouseTried;
        m_height.setImmediately(contentHeight(in.step));
        // No starting places and a finished value: the footer takes the new step's layout at once
        // instead of sliding.
        m_footerFrom.clear();
        m_footer.setImmediately(1);
    }
    if (in.mouseTried != m_shownMouse) {
        // The practice hint gives way to what a mouse can do instead.
        m_shownMouse = in.mouseTried;
        m_height.animateTo(contentHeight(in.step), spring);
    }
    if (in.practiced != m_shownPracticed) {
        m_shownPracticed = in.practiced;
        if (in.practiced) {
            // Starts from nothing each time, so practising again replays the growth from its
            // beginning.
            m_nice.setImmediately(0);
            m_nice.animateTo(1, spring);
        } else {
            m_nice.setImmediately(0);
        }
    }
    // Has to come before the block that updates m_shownGranted. The other way round, a grant
    // without a change of guidance would grow the badge but leave the footer and the height where
    // they were.
    if (in.guiding != m_shownGuiding || stepGranted(in) != m_shownGranted) {
        // A guidance starting or ending, or a grant arriving: the layout moves to its new shape.
        m_shownGuiding = in.guiding;
        m_footerFrom.clear();
        // The old places are noted before texts and visibility change below. isHidden() asks only
        // whether the widget itself was hidden, so this works while the card is off screen too. A
        // widget that was hidden has no entry and appears straight at its new place.
        for (QWidget* w : std::initializer_list<QWidget*>{m_progress, m_secondary, m_primary, m_plainPrimary, m_relaunch})
            if (!w->isHidden())
                m_footerFrom.emplace_back(w, w->pos());
        m_footer.setImmediately(0);
        m_footer.animateTo(1, spring);
        if (stepGuided(in) != m_shownGuided) {
            m_shownGuided = stepGuided(in);
            m_guided.animateTo(m_shownGuided ? 1 : 0, spring);
        }
        m_height.animateTo(contentHeight(in.step), spring);
    }
    if (stepGranted(in) != m_shownGranted) {
        m_shownGranted = stepGranted(in);
        m_badge.animateTo(m_shownGranted ? 1 : 0, spring);
    }
    // Once the slide is over, the old step and its player are no longer needed. paintEvent() does
    // the same, because the end of a slide does not by itself cause a refresh.
    if (!m_stepChange.isMoving()) {
        m_leavingStep.reset();
        m_leavingDemo.reset();
    }
    updateHint();
    m_progress->setText(progressText(in));
    const QString secondary = secondaryTitle(in);
    m_secondary->setText(secondary);
    // An empty title is how a step says that it has no second button.
    m_secondary->setVisible(!secondary.isEmpty());
    const Primary primaryControl = primary(in);
    const bool plain = primaryControl.look == Primary::Look::plain;
    m_plainPrimary->setVisible(plain);
    m_primary->setVisible(!plain);
    (plain ? static_cast<QPushButton*>(m_plainPrimary) : m_primary)->setText(primaryControl.title);
    m_primary->setTint(primaryControl.look == Primary::Look::green ? green() : blue());
    m_relaunch->setVisible(primaryControl.relaunch);
    // Places the footer again, which must follow the texts and visibility set above because the
    // positions depend on the buttons' widths. The event is not read, so null will do.
    resizeEvent(nullptr);
    update();
    noteAtRest();
}

// Once a step's column stops moving, whoever drives the tour from outside may look at it.
void Detail::noteAtRest()
{
    // Settled: in at full and still (on the frame that settles it the value is not yet marked still).
    if (m_stepChange.value() < 1 || m_stepChange.velocity() != 0 || m_restingStep == m_shownStep || !isVisible())
        return;
    // Remembered so that later calls for the same resting step, one from each refresh, report
    // nothing.
    m_restingStep = m_shownStep;
    Trace::onboardingCardAtRest(Onboarding::toString(m_shownStep));
}

void Detail::resizeEvent(QResizeEvent*) { placeFooter(); }

void Detail::placeFooter()
{
    // While the layout changes, a button that was showing slides from where it stood.
    const double k = m_footer.isMoving() ? m_footer.value() : 1;
    // Moves a widget to its target, or part of the way there from its noted place: from x 300 to
    // 340 with k at 0.5 it stands at 320. A widget without a noted place goes directly to the
    // target.
    const auto place = [&](QWidget* w, int x, int y) {
        const QPoint to(x, y);
        for (const auto& [widget, from] : m_footerFrom) {
            if (widget == w && k < 1) {
                w->move(from + (to - from) * k);
                return;
            }
        }
        w->move(to);
    };
    const double footerTop = height() - bottomInset - footerHeight;
    const double right = width() - sideInset;
    m_progress->adjustSize();
    place(m_progress, int(sideInset), int(footerTop + (footerHeight - m_progress->height()) / 2));
    // The buttons are laid out from the right edge leftwards: Relaunch if shown, the primary
    // button, then the secondary one, 14 px apart. Each is fitted to its text first, since its
    // width decides where the next one ends.
    double x = right;
    if (!m_relaunch->isHidden()) {
        m_relaunch->adjustSize();
        x -= m_relaunch->width();
        place(m_relaunch, int(x), int(footerTop + (footerHeight - m_relaunch->height()) / 2));
        x -= 14;
    }
    QPushButton* primaryButton = m_plainPrimary->isVisible() ? m_plainPrimary : m_primary;
    primaryButton->adjustSize();
    x -= primaryButton->width();
    place(primaryButton, int(x), int(footerTop + (footerHeight - primaryButton->height()) / 2));
    if (m_secondary->isVisible()) {
        m_secondary->adjustSize();
        x -= 14 + m_secondary->width();
        place(m_secondary, int(x), int(footerTop + (footerHeight - m_secondary->height()) / 2));
    }
}

QRectF Detail::columnRect() const
{
    // The column ends where the footer begins. In a card 300 high it is 300 - 32 - 22 - 32 = 214
    // high and runs from 32 to 246, which is also placeFooter()'s footerTop.
    return QRectF(sideInset, topBand, width() - 2 * sideInset, height() - topBand - bottomInset - footerHeight);
}

// Only the shown step follows the moving height. A leaving step is measured directly, since
// m_height already belongs to its successor.
double Detail::shownHeight(Step step) const { return step == m_shownStep ? m_height.value() : contentHeight(step); }

// The content is centred in the column by its shown height, which moves with the layout. One taller
// than the column (long texts in a wide font) keeps its bottom on the column's and rises into the
// empty band above it.
double Detail::contentTop(Step step) const
{
    const QRectF column = columnRect();
    const double h = shownHeight(step);
    // For a column from 32 to 246, content 150 high starts at 139 - 75 = 64. Content 230 high does
    // not fit the 214, so it starts at 246 - 230 = 16, and never above 12.
    if (h <= column.height())
        return column.center().y() - h / 2;
    return std::max(topMargin, column.bottom() - h);
}

// The take-over rows span the column, so the reasons this desktop gives keep to two lines.
double Detail::rowTextWidth() const { return columnRect().width() - rowChrome; }

// The height a step's content settles at, which m_height moves towards. It must match, distance by
// distance, what paintColumn(), paintGuidedPanel() and paintCardText() draw. Guidance is read from
// the published value, not from the animated m_guided, so the result is already that of the new
// shape while the old one is still fading.
double Detail::contentHeight(Step step) const
{
    const Card c = card(step);
    const auto kind = permissionKind(step);
    const bool guided = kind && m_permissions && m_permissions->guiding.value() == kind;
    // 112 is the demo's height; 76 is the 64 px tile with 12 px above it. Either is followed by a
    // gap of 18.
    double h = c.demo ? 112 : (kind ? 76 : 0);
    if (h > 0)
        h += 18;
    if (guided)
        return h + 22 + 10 + wrappedHeight(systemFont(13), QStringLiteral("x\nx"), rowsWidth) + 10 + 16;
    const double width = columnRect().width();
    h += wrappedHeight(titleFontFor(c.title, width), c.title, width) + 8 + wrappedHeight(systemFont(13), c.text, textWidth);
    if (Onboarding::gestureOf(step))
        h += 8 + hintHeight(step);
    if (step == Step::takeOver) {
        // 18 px between the text and the first row, then the two gaps between three rows: 8 + 10 +
        // 12 = 30 before the rows themselves.
        h += 8 + 10 + 2 * rowSpacing;
        for (const Row& row : rows())
            h += rowHeight(row.choice);
    }
    return h;
}

double Detail::hintHeight(Step step) const
{
    // The short hint is a single line of 18. The mouse text can wrap, so it is measured with the
    // font and width paintCardText() draws it with.
    return mouseTriedAt(step) && needsTouchpad(step) ? wrappedHeight(systemFont(12), mouseHint(step), textWidth) : 18;
}

QString Detail::rowDescription(TakeOver choice) const
{
    // A take-over this desktop cannot make says why in place of what it would do.
    const QString reason = m_tour.takeOverUnavailableReason(choice);
    if (!reason.isEmpty())
        return reason;
    for (const Row& row : rows())
        if (row.choice == choice)
            return row.description;
    return {};
}

double Detail::rowHeight(TakeOver choice) const
{
    const QFontMetricsF title(systemFont(13, QFont::DemiBold));
    const QFont descriptionFont = systemFont(11);
    const auto lines = wrap(descriptionFont, rowDescription(choice), rowTextWidth(), rowDescriptionLines).lines.size();
    // Padding above and below, the title, 1 px, then one or two description lines. With a 16 px
    // title and 13 px lines, two lines give 14 + 16 + 1 + 26 = 57. The line count comes from the
    // same wrap() call as in painting, so no line falls outside its row.
    return std::max(minRowHeight, 2 * rowPadding + title.height() + 1 + double(lines) * QFontMetricsF(descriptionFont).lineSpacing());
}

QFont Detail::titleFont() const { return titleFontFor(card(m_shownStep).title, columnRect().width()); }

QRectF Detail::switchRect(TakeOver choice) const { return switchRect(choice, m_tour.step.value()); }

QRectF Detail::switchRect(TakeOver choice, Step step) const
{
    const QRectF column = columnRect();
    // The rows hang from the bottom of the content. Three rows of 57 with two gaps of 6 take 183,
    // so the first starts 183 above it and the next ones 63 apart. As the height shown is used,
    // the switches stay with the picture while it moves.
    const double bottom = contentTop(step) + shownHeight(step);
    double top = bottom - 2 * rowSpacing;
    for (const Row& r : rows())
        top -= rowHeight(r.choice);
    const double left = column.left();
    for (const Row& r : rows()) {
        const double h = rowHeight(r.choice);
        if (r.choice == choice) {
            const QRectF row(left, top, column.width(), h);
            // 36 by 20, centred in the row and 12 px in from its right. paintCardText() works the
            // row's box back out of this rectangle, so what is drawn and what can be pressed stay
            // together.
            return QRectF(row.right() - 12 - 36, row.center().y() - 10, 36, 20);
        }
        top += h + rowSpacing;
    }
    return {};
}

void Detail::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double k = m_stepChange.value();
    // The last frame of a slide reaches this point without a refresh, so the old step is let go
    // here as well.
    if (!m_stepChange.isMoving()) {
        m_leavingStep.reset();
        m_leavingDemo.reset();
    }
    if (m_leavingStep) {
        p.save();
        // Both columns move left together while one fades into the other. At k = 0.25 the old one
        // is 4 px to the left at 75 % and the new one 12 px to the right at 25 %. A spring may
        // pass 1, so opacity is held in range while the movement is not.
        p.setOpacity(std::clamp(1 - k, 0.0, 1.0));
        p.translate(-16 * k, 0);
        paintColumn(p, *m_leavingStep, m_leavingDemo.get());
        p.restore();
    }
    p.save();
    p.setOpacity(std::clamp(k, 0.0, 1.0));
    p.translate(16 * (1 - k), 0);
    paintColumn(p, m_shownStep, m_demo.get());
    p.restore();
}

void Detail::paintColumn(QPainter& p, Step step, const GestureDemoPlayer* demo)
{
    // During a slide this runs for two steps. Only the shown one may record rectangles and
    // tooltips or use the animated values, because these describe the new step. The leaving one is
    // drawn in its settled state.
    const bool current = step == m_shownStep;
    if (current)
        m_tileRect = QRectF();
    const Card c = card(step);
    const auto kind = permissionKind(step);
    const FooterInput in = footerInput();
    const bool guided = kind && in.guiding == kind;
    const QRectF column = columnRect();
    double y = contentTop(step);
    const double cx = column.center().x();

    // The picture: the demonstration's frame, or the permission's tile with its badge.
    if (c.demo) {
        if (const auto demoKind = GestureDemo::Kind::named(*c.demo)) {
            const ShowcaseLayer scene =
                demo ? demo->scene()
                     : GestureDemo::phase(*demoKind, GestureDemo::stillPhase(*demoKind), GestureDemoPlayer::demoSize,
                                          GestureDemoPlayer::notchSize);
            const QRectF area(QPointF(cx - GestureDemoPlayer::demoSize.width() / 2, y), GestureDemoPlayer::demoSize);
            // The rectangle the player's frames repaint, 1 px larger on each side so that smoothed
            // edges are redrawn too.
            if (current)
                m_demoRect = area.toAlignedRect().adjusted(-1, -1, 1, 1);
            p.save();
            p.translate(area.topLeft());
            m_demoPainter.paint(p, scene);
            p.restore();
        }
        // Added even when the demo's name is unknown and nothing was drawn, because
        // contentHeight() counts the space for every step that names a demo.
        y += 112 + 18;
    } else if (kind) {
        const Tile t = tile(*kind);
        const QRectF square(cx - 32, y + 76 - 64, 64, 64);
        if (current)
            m_tileRect = square;
        fillGradient(p, square, 17, t.colour);
        const QSizeF s = Symbols::sizeForPointSize(t.symbol, 26);
        Symbols::paint(p, t.symbol, QRectF(square.center() - QPointF(s.width(), s.height()) / 2, s), Qt::white,
                       Symbols::Weight::semibold);
        // m_badge belongs to the shown step, so a leaving step shows its badge in full or not at
        // all.
        const double b = current ? m_badge.value() : (isGranted(in, *kind) ? 1.0 : 0.0);
        if (b > 0.001) {
            // The badge grows from nothing while fading in. Its corner meets the tile's, moved 8 pt
            // right and 8 pt down.
            const QRectF badge(square.right() + 8 - 22, square.bottom() + 8 - 22, 22, 22);
            p.save();
            p.setOpacity(p.opacity() * std::clamp(b, 0.0, 1.0));
            p.translate(badge.center());
            p.scale(std::max(b, 0.00001), std::max(b, 0.00001));
            p.translate(-badge.center());
            p.setPen(Qt::NoPen);
            p.setBrush(green());
            p.drawEllipse(badge);
            Symbols::paint(p, QStringLiteral("checkmark"), badge.adjusted(5, 5, -5, -5), Qt::white, Symbols::Weight::bold);
            p.restore();
        }
        y += 76 + 18;
    }

    // The card text gives way to the guided panel, crossfading in place.
    const double g = current ? std::clamp(m_guided.value(), 0.0, 1.0) : (guided ? 1.0 : 0.0);
    // The slide has already set an opacity, so the crossfade multiplies it instead of replacing
    // it. With g at 0.25 the panel is drawn at a quarter and the card text at three quarters of
    // it. A layer that could hardly be seen is skipped.
    const double opacity = p.opacity();
    if (g > 0.001) {
        p.setOpacity(opacity * g);
        paintGuidedPanel(p, y);
    }
    if (g < 0.999) {
        p.setOpacity(opacity * (1 - g));
        paintCardText(p, step, y);
    }
    p.setOpacity(opacity);
}

void Detail::paintGuidedPanel(QPainter& p, double y)
{
    const double cx = columnRect().center().x();
    p.setPen(Qt::white);
    p.setFont(systemFont(17, QFont::DemiBold));
    const QString head = QStringLiteral("Turn on vesk in System Settings");
    p.drawText(QRectF(cx - rowsWidth / 2, y, rowsWidth, 22), Qt::AlignCenter, head);
    y += 22 + 10;
    p.setFont(systemFont(13));
    p.setPen(white(0.72));
    const QString body = QStringLiteral(
        "It’s open on the right page — look for the card below it. I’ll close it when the switch is on.");
    const double bodyHeight = wrappedHeight(systemFont(13), body, rowsWidth);
    p.drawText(QRectF(cx - rowsWidth / 2, y, rowsWidth, bodyHeight), Qt::AlignHCenter | Qt::TextWordWrap, body);
    // The same steps as in the guided branch of contentHeight(): a change to a gap or a font here
    // has to be made there as well.
    y += bodyHeight + 10;
    p.setFont(systemFont(12));
    p.setPen(white(0.6));
    p.drawText(QRectF(cx - rowsWidth / 2, y, rowsWidth, 16), Qt::AlignCenter, QStringLiteral("Waiting for the switch…"));
}

void Detail::paintCardText(QPainter& p, Step step, double y)
{
    const bool current = step == m_shownStep;
    const Card c = card(step);
    const FooterInput in = footerInput();
    const QRectF column = columnRect();
    const double cx = column.center().x();
    p.setPen(Qt::white);
    const QFont titleFont = titleFontFor(c.title, column.width());
    const double titleHeight = wrappedHeight(titleFont, c.title, column.width());
    p.setFont(titleFont);
    const QRectF titleBox(column.left(), y, column.width(), titleHeight);
    p.drawText(titleBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, c.title);
    // Where the text itself stands inside its box, which spans the whole column.
    if (current)
        m_titleRect = p.fontMetrics().boundingRect(titleBox.toAlignedRect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                                                   c.title);
    y += titleHeight + 8;
    const double textHeight = wrappedHeight(systemFont(13), c.text, textWidth);
    p.setFont(systemFont(13));
    p.setPen(white(0.72));
    p.drawText(QRectF(cx - textWidth / 2, y, textWidth, textHeight), Qt::AlignHCenter | Qt::TextWordWrap, c.text);
    y += textHeight;

    // Practice counts for more than a mouse tried earlier: once the gesture was made, the other
    // branch shows "Nice!".
    if (Onboarding::gestureOf(step) && !in.practiced && mouseTriedAt(step) && needsTouchpad(step)) {
        // The mouse was tried: what it can do instead, in place of the pulsing hint.
        y += 8;
        p.setFont(systemFont(12));
        p.setPen(white(0.72));
        p.drawText(QRectF(cx - textWidth / 2, y, textWidth, hintHeight(step)), Qt::AlignHCenter | Qt::TextWordWrap,
                   mouseHint(step));
    } else if (Onboarding::gestureOf(step)) {
        y += 8;
        const bool nice = in.practiced;
        p.setFont(nice ? systemFont(13, QFont::DemiBold) : systemFont(12, QFont::Medium));
        p.setPen(nice ? green() : white(0.55));
        const QString label = nice ? QStringLiteral("Nice!") : tryHint(step);
        // The extra 20 is the 14 px symbol and a 6 px gap, so symbol and label are centred
        // together.
        const double w = QFontMetricsF(p.font()).horizontalAdvance(label) + 20;
        const QRectF hint(cx - w / 2, y, w, 18);
        if (current)
            m_hintRect = hint.toAlignedRect().adjusted(-2, -2, 2, 2);
        p.save();
        if (nice && current) {
            // "Nice!" fades in while growing from 0.7.
            const double n = m_nice.value();
            p.setOpacity(p.opacity() * std::clamp(n, 0.0, 1.0));
            p.translate(hint.center());
            // Scaled about its own centre: at n = 0.5 it is drawn at 0.85 of its size. A spring
            // that passes 1 makes it slightly larger for a moment.
            p.scale(0.7 + 0.3 * n, 0.7 + 0.3 * n);
            p.translate(-hint.center());
        } else if (!nice && current) {
            p.setOpacity(p.opacity() * hintOpacity());
        }
        Symbols::paint(p, nice ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("hand.point.up.left.fill"),
                       QRectF(hint.left(), hint.top() + 2, 14, 14), p.pen().color());
        p.drawText(hint.adjusted(20, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, label);
        p.restore();
    }

    // The tooltips are collected again with each paint of the card text. They are cleared before
    // the step is checked, so those of the take-over rows do not remain on the next step.
    if (current)
        m_tips.clear();
    if (step == Step::takeOver) {
        const auto chosen = m_tour.takeOver.value();
        const auto offered = m_tour.offeredTakeOvers();
        for (const Row& row : rows()) {
            const bool available = offered.count(row.choice) > 0;
            p.save();
            // An unavailable row is dimmed as a whole, switch included, on top of whatever fade is
            // running.
            if (!available)
                p.setOpacity(p.opacity() * 0.45);
            const QRectF sw = switchRect(row.choice, step);
            const double h = rowHeight(row.choice);
            const QRectF r(column.left(), sw.center().y() - h / 2, column.width(), h);
            QPainterPath bg;
            bg.addRoundedRect(r, 12, 12);
            p.fillPath(bg, white(0.07));
            const QRectF icon(r.left() + 12, r.center().y() - 14, 28, 28);
            fillGradient(p, icon, 8, row.colour);
            Symbols::paint(p, row.symbol, icon.adjusted(7, 7, -7, -7), Qt::white, Symbols::Weight::semibold);
            // The title, then up to two lines of description; a longer one ends in "…" and shows
            // whole as the tooltip.
            const QFont rowTitleFont = systemFont(13, QFont::DemiBold);
            const QFont descriptionFont = systemFont(11);
            const double titleLine = QFontMetricsF(rowTitleFont).height();
            const double line = QFontMetricsF(descriptionFont).lineSpacing();
            const QString description = rowDescription(row.choice);
            const Wrapped lines = wrap(descriptionFont, description, rowTextWidth(), rowDescriptionLines);
            // Title and description are centred in the row as one block, so a row with one line
            // and a row with two both look balanced.
            const double textTop = r.center().y() - (titleLine + 1 + line * double(lines.lines.size())) / 2;
            const double textLeft = icon.right() + 12;
            p.setPen(Qt::white);
            p.setFont(rowTitleFont);
            p.drawText(QRectF(textLeft, textTop, rowTextWidth(), titleLine), Qt::AlignLeft | Qt::AlignVCenter, row.title);
            p.setPen(white(0.6));
            p.setFont(descriptionFont);
            double lineTop = textTop + titleLine + 1;
            for (const QString& text : lines.lines) {
                p.drawText(QRectF(textLeft, lineTop, rowTextWidth(), line), Qt::AlignLeft | Qt::AlignVCenter, text);
                lineTop += line;
            }
            // The tooltip covers title and description together, since lineTop has by now moved
            // past the last line.
            if (current && lines.cut)
                m_tips.emplace_back(QRectF(textLeft, textTop, rowTextWidth(), lineTop - textTop), description);
            // One that holds by itself here (no other banners) shows on; one that cannot, off.
            const bool on = available ? chosen.count(row.choice) > 0
                                      : row.choice == TakeOver::notifications;
            QPainterPath track;
            track.addRoundedRect(sw, sw.height() / 2, sw.height() / 2);
            p.fillPath(track, on ? green() : white(0.2));
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            const double knob = sw.height() - 4;
            // The knob is the track's height less 2 px above and below, and keeps the same 2 px
            // from the end it rests at.
            p.drawEllipse(QRectF(on ? sw.right() - 2 - knob : sw.left() + 2, sw.top() + 2, knob, knob));
            p.restore();
        }
    }
}

void Detail::mousePressEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    if (m_tour.step.value() == Step::takeOver) {
        const auto offered = m_tour.offeredTakeOvers();
        for (const Row& row : rows()) {
            // The switch accepts presses 6 px around it. That makes the area 32 high, less than
            // the 42 a row has at least, so neighbouring areas never overlap.
            if (!switchRect(row.choice).adjusted(-6, -6, 6, 6).contains(at))
                continue;
            // A switch that is not offered takes the press and changes nothing.
            if (!offered.count(row.choice))
                return;
            auto chosen = m_tour.takeOver.value();
            // erase() returns how many entries it removed, so 0 means the choice was off and has
            // to be added. The change is made on a copy and set as a whole, which lets subscribers
            // hear of it; this card redraws by that route too.
            if (!chosen.erase(row.choice))
                chosen.insert(row.choice);
            m_tour.takeOver.set(chosen);
            return;
        }
    }
    if (event->button() == Qt::LeftButton)
        m_pressAt = at;
    // The click step is done at the press and does not wait for the release.
    if (columnRect().contains(at) && m_tour.step.value() == Step::click)
        m_tour.didPerform(Onboarding::Gesture::click);
}

// A drag or the wheel on a swipe step is the mouse trying the swipe: the island takes neither as
// one, so the card says what a mouse can do and lets the user go on. Two-finger swipes never get
// here; the island takes them first.
void Detail::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressAt && QLineF(*m_pressAt, event->position()).length() > dragTravel) {
        // The straight distance counts, so 9 px across and 9 down, about 12.7, is a drag. The
        // press is then forgotten, so one drag is reported once.
        m_pressAt.reset();
        mouseTried();
    }
}

void Detail::mouseReleaseEvent(QMouseEvent*) { m_pressAt.reset(); }

void Detail::wheelEvent(QWheelEvent* event)
{
    if (!needsTouchpad(m_tour.step.value()) || !columnRect().contains(event->position())) {
        // Left unaccepted, the wheel goes on to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
    mouseTried();
}

void Detail::mouseTried()
{
    const Step at = m_tour.step.value();
    // Callers need not check the step: a drag can come from any step, and only the first try on an
    // unpractised step that needs a touchpad counts.
    if (!needsTouchpad(at) || m_tour.practiced.value() || mouseTriedAt(at))
        return;
    m_mouseTriedAt = at;
    Trace::onboardingMouseTried(Onboarding::toString(at));
    // Called directly, not through refreshLater(), because no published value is in the middle of
    // changing. The refresh then finds mouseTried different and moves the card to the height of
    // the new text.
    refresh();
}

bool Detail::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        for (const auto& [rect, text] : m_tips)
            if (rect.contains(help->pos())) {
                // Given the rectangle, Qt hides the tooltip as soon as the pointer leaves that
                // row's text.
                QToolTip::showText(help->globalPos(), text, this, rect.toAlignedRect());
                return true;
            }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return ActivityView::event(event);
}

void Detail::keyPressEvent(QKeyEvent* event)
{
    // Return presses the coloured button, as a dialog's default button; a push button's own
    // default only works inside a dialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_primary->isVisible()
        && m_primary->isEnabled()) {
        m_primary->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Detail::secondaryPressed()
{
    const FooterInput in = footerInput();
    // Guidance comes first, for whichever permission it runs: the button then ends it and the tour
    // stays on its step. Otherwise it finishes the whole tour on the hello step and moves on from
    // the others.
    if (in.guiding) {
        if (m_permissions)
            m_permissions->stopGuiding();
    } else if (in.step == Step::hello) {
        m_tour.finish();
    } else {
        m_tour.advance();
    }
}

void Detail::primaryPressed()
{
    const FooterInput in = footerInput();
    const auto kind = permissionKind(in.step);
    // While this step's own permission is being guided, the button opens the settings again and
    // the tour stays where it is.
    if (kind && in.guiding == kind) {
        if (m_permissions)
            m_permissions->openPrivacySettings(*kind == PermissionKind::accessibility ? Permission::accessibility()
                                                                                       : Permission::screenRecording());
        return;
    }
    // A permission not granted yet is asked for, and the card waits on this step. Messages is the
    // exception: its step moves on without a request, like a granted one or a step that has no
    // permission.
    if (kind && *kind != PermissionKind::messages && !isGranted(in, *kind)) {
        if (m_permissions)
            m_permissions->request(*kind);
        return;
    }
    m_tour.advance();
}

} // namespace vesk::WelcomeUI
