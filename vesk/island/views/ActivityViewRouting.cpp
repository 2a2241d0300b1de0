/*
 * Picks what the island shows for an activity: the widget for its wings, shared wings or detail
 * card, the content of its pill, and the size of the surface around them. Where a kind consults
 * its registered factory, that factory wins; otherwise a placeholder or one of the small painted
 * views here steps in, and a null view means there is nothing to show. Views and sizes come from
 * separate functions that take the same decisions, such as whether music shows wings, so a change
 * to one side usually needs the matching change on the other. No activity state is kept between
 * calls.
 */
#include "vesk/island/views/ActivityViewRouting.h"

#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/views/IslandViews.h"
#include "vesk/island/views/PlaceholderActivityView.h"

#include <QPainter>
#include <QRegularExpression>
#include <QResizeEvent>

#include <algorithm>
#include <array>

namespace vesk {

namespace {

using Case = ActivityState::Case;
using Role = PlaceholderActivityView::Role;

// Used by compactSurface to hold a timer at the bare notch size during its entrance. compactWings
// does not test it, so an early timer still gets a wings view.
bool isEarly(const ActivityState& state) { return state.isEmerging() || state.is(Case::visible); }

// Tested ahead of the kind in compactView, wingGlyph, glyphWidth and compactSurface, so the missed
// look overrides the kind's own. compactWings does not test it.
bool isMissed(const Activity& a) { return a.state.is(Case::missed); }

// Music shows its wings once it has settled: re-announcing, or at rest in any state but the
// entrance beats and the return.
bool musicShowsWings(const Activity& a)
{
    // Comes before the state test, so a re-announced track keeps its wings even in an entrance
    // state.
    if (a.reannouncing)
        return true;
    switch (a.state.kind()) {
    case Case::idle:
    case Case::interactive:
    case Case::active:
    case Case::completed:
    case Case::dismissed:
    case Case::expired:
    case Case::missed:
        return true;
    // A state not listed above hides the wings. compactSurface asks the same question, so the
    // surface then stays at resting size too.
    default:
        return false;
    }
}

// The test is for an empty std::function, which would throw if called. A factory that returns null
// is passed on as it is, without falling back to the placeholder.
std::unique_ptr<ActivityView> viewOrPlaceholder(const ActivityViewFactory& factory, Role role,
                                                const ActivityViewInput& input)
{
    if (factory)
        return factory(input);
    return std::make_unique<PlaceholderActivityView>(role, input);
}

// A view that draws the same thing whatever the input, on a transparent background.
class StillActivityView : public ActivityView {
public:
    StillActivityView() { setAttribute(Qt::WA_TranslucentBackground); }
    // Ignoring the input works because subclasses fix what they draw at construction. This
    // override hides QWidget's own update() overloads, which the using line brings back.
    void update(const ActivityViewInput&) override {}
    using ActivityView::update;
};

// A filled circle in a fixed frame: the missed marker in shared wings.
class DotView final : public StillActivityView {
public:
    DotView(const QColor& color, double diameter) : m_color(color), m_diameter(diameter) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        // The conversion to QRectF gives the true centre. QRect::center() works in whole pixels,
        // so for a width of 8 it would give 3 instead of 4 and push the dot off centre.
        const QPointF c = QRectF(rect()).center();
        p.drawEllipse(c, m_diameter / 2, m_diameter / 2);
    }

private:
    QColor m_color;
    double m_diameter;
};

// The missed marker beside the notch: an 8 pt dot in the right wing, 11 pt from its trailing edge.
class MissedDotView final : public ActivityView {
public:
    explicit MissedDotView(const ActivityViewInput& input) : m_notch(input.notch)
    {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    void update(const ActivityViewInput& input) override
    {
        // The notch is the one part of the input that painting reads, so nothing else is stored.
        m_notch = input.notch;
        QWidget::update();
    }
    using ActivityView::update;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ActivityUI::missedTint());
        // Centres the dot on the notch's height, limited to the widget; with no notch height the
        // whole widget is used. A 32 high band puts the top at (32 - 8) / 2 = 12, and a 100 wide
        // widget puts the dot from 81 to 89, leaving 11 at the edge.
        const double band = m_notch.height() > 0 ? std::min(m_notch.height(), double(height())) : height();
        p.drawEllipse(QRectF(width() - 11 - 8, (band - 8) / 2, 8, 8));
    }

private:
    QSizeF m_notch;
};

// One symbol in white at a point size, centred.
class SymbolGlyphView final : public StillActivityView {
public:
    SymbolGlyphView(QString symbol, double pointSize) : m_symbol(std::move(symbol)), m_pointSize(pointSize) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QSizeF s = Symbols::sizeForPointSize(m_symbol, m_pointSize);
        // A symbol larger than the widget gets a negative origin, so it is cut equally on both
        // sides.
        const QRectF box(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s);
        Symbols::paint(p, m_symbol, box, Qt::white, Symbols::Weight::medium);
    }

private:
    QString m_symbol;
    double m_pointSize;
};

// The download wings: the download glyph in the left wing, the right wing empty.
class DownloadWingsView final : public ActivityView {
public:
    DownloadWingsView(const IslandViews& views, const ActivityViewInput& input) : m_input(input)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        // Goes through wingGlyph so that these wings and the shared wings draw the same glyph. A
        // registered factory may return null, hence the checks before each use.
        m_glyph = ActivityUI::wingGlyph(views, input);
        if (m_glyph)
            m_glyph->setParent(this);
        place();
    }
    void update(const ActivityViewInput& input) override
    {
        m_input = input;
        // The glyph view chosen in the constructor stays for the life of these wings; later
        // changes reach it only as new input.
        if (m_glyph)
            m_glyph->update(input);
        // Needed after each update, because the notch height and the activity's glyph width may
        // have changed without a resize event.
        place();
    }
    using ActivityView::update;

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    void place()
    {
        if (!m_glyph)
            return;
        const double band = m_input.notch.height() > 0 ? m_input.notch.height() : height();
        const double w = ActivityUI::glyphWidth(m_input.activity);
        // The glyph starts 11 in and must end by 44, half of the 88 that compactSurface adds for a
        // download. A width of 18 fits under the limit of 33 and spans 11 to 29. toAlignedRect
        // rounds outwards, so a band of 32.5 becomes 33 high instead of being cut.
        m_glyph->setGeometry(QRectF(11, 0, std::min(w, 44.0 - 11), band).toAlignedRect());
    }

    ActivityViewInput m_input;
    // Held here and also parented to this widget. Members are destroyed before the QWidget base,
    // and a deleted child leaves its parent's list, so the glyph is freed once.
    std::unique_ptr<ActivityView> m_glyph;
};

// Fills the pill from the activity's own fields; trailing content and ambient colour keep their
// defaults.
PillContent genericPillContent(const Activity& a)
{
    PillContent c;
    c.id = a.id;
    c.lead = PillContent::Lead::symbol(a.icon, Tint::neutral);
    c.title = a.title;
    c.subtitle = a.subtitle;
    return c;
}

// The fields are given by position, so reordering SurfaceBase would swap numbers without an error.
SurfaceBase expanded(double width, double height, double radius, double earWidth = 10)
{
    return SurfaceBase{width, height, radius, earWidth, 24, SurfaceBase::Style::expanded};
}

} // namespace

namespace ActivityUI {

// Shared by MissedDotView and the dot from wingGlyph, so the marker has one colour in both places.
QColor missedTint() { return QColor(143, 180, 255); }

// Adds the missed marker on top of compactWings. For a missed activity the registered view comes
// first, then a placeholder for notifications, then the plain dot.
std::unique_ptr<ActivityView> compactView(const IslandViews& registeredViews, const ActivityViewInput& input)
{
    const Activity& a = input.activity;
    if (isMissed(a)) {
        const auto& views = registeredViews.kind(a.kind);
        if (views.missedCompact)
            return views.missedCompact(input);
        if (a.kind == ActivityKind::notification)
            return std::make_unique<PlaceholderActivityView>(Role::compactWings, input);
        return std::make_unique<MissedDotView>(input);
    }
    return compactWings(registeredViews, input);
}

// Null means no wings. The last group of kinds returns null even if a wings factory is registered
// for it.
std::unique_ptr<ActivityView> compactWings(const IslandViews& registeredViews, const ActivityViewInput& input)
{
    const Activity& a = input.activity;
    const auto& views = registeredViews.kind(a.kind);
    switch (a.kind) {
    case ActivityKind::screenshot:
    case ActivityKind::timer:
    case ActivityKind::recording:
    case ActivityKind::call:
    case ActivityKind::fileTray:
        return viewOrPlaceholder(views.compactWings, Role::compactWings, input);
    case ActivityKind::music:
        // compactSurface uses the same test to stay at resting size, so wings and width appear
        // together.
        if (!musicShowsWings(a))
            return nullptr;
        return viewOrPlaceholder(views.compactWings, Role::compactWings, input);
    case ActivityKind::download:
        if (views.compactWings)
            return views.compactWings(input);
        // Takes the whole registry, not just this kind's entry, because it calls wingGlyph for its
        // content.
        return std::make_unique<DownloadWingsView>(registeredViews, input);
    case ActivityKind::battery:
    case ActivityKind::notification:
    case ActivityKind::ai:
    case ActivityKind::welcome:
        return nullptr;
    }
    return nullptr;
}

std::unique_ptr<ActivityView> wingGlyph(const IslandViews& registeredViews, const ActivityViewInput& input)
{
    const Activity& a = input.activity;
    const auto& views = registeredViews.kind(a.kind);
    if (isMissed(a)) {
        if (views.missedGlyph)
            return views.missedGlyph(input);
        if (a.kind == ActivityKind::notification)
            return std::make_unique<PlaceholderActivityView>(Role::wingGlyph, input);
        // The diameter must match the 8 that glyphWidth reserves for a missed activity.
        return std::make_unique<DotView>(missedTint(), 8);
    }
    switch (a.kind) {
    case ActivityKind::screenshot:
    case ActivityKind::timer:
    case ActivityKind::music:
    case ActivityKind::download:
    case ActivityKind::recording:
    case ActivityKind::call:
        return viewOrPlaceholder(views.wingGlyph, Role::wingGlyph, input);
    case ActivityKind::fileTray:
        if (views.wingGlyph)
            return views.wingGlyph(input);
        return std::make_unique<SymbolGlyphView>(QStringLiteral("tray.full.fill"), 14);
    case ActivityKind::battery:
    case ActivityKind::notification:
    case ActivityKind::ai:
    case ActivityKind::welcome:
        return nullptr;
    }
    return nullptr;
}

// Must agree with what wingGlyph draws. Kinds without a glyph still get the default 18, so they
// take up room if they are in the list given to wingSideWidth.
double glyphWidth(const Activity& a)
{
    if (isMissed(a))
        return a.kind == ActivityKind::notification ? 40 : 8;
    switch (a.kind) {
    case ActivityKind::screenshot: return 24;
    case ActivityKind::music: return 44;
    case ActivityKind::recording: return 16;
    default: return 18;
    }
}

double wingSideWidth(const QList<Activity>& activities)
{
    // Without this return an empty list would come out as 22 - 8 = 14 instead of 0.
    if (activities.isEmpty())
        return 0;
    double sum = 0;
    for (const auto& a : activities)
        sum += glyphWidth(a);
    // One gap of 8 between neighbours, none after the last. A screenshot and a timer give 22 + (24
    // + 18) + 8 = 72.
    return 22 + sum + 8 * double(activities.size() - 1);
}

// A registered factory is used for every kind, including those that otherwise have no detail. The
// actions go only to that factory; the placeholder receives just the input.
std::unique_ptr<ActivityView> detailView(const IslandViews& registeredViews, const ActivityViewInput& input,
                                         const ActivityViewActions& actions)
{
    const Activity& a = input.activity;
    const auto& views = registeredViews.kind(a.kind);
    if (views.detailView)
        return views.detailView(input, actions);
    switch (a.kind) {
    case ActivityKind::screenshot:
    case ActivityKind::timer:
    case ActivityKind::music:
    case ActivityKind::download:
    case ActivityKind::call:
    case ActivityKind::notification:
    case ActivityKind::welcome:
        return std::make_unique<PlaceholderActivityView>(Role::detail, input);
    case ActivityKind::fileTray: // the tray's shelf exists only once the application's tray does
    case ActivityKind::recording:
    case ActivityKind::battery:
    case ActivityKind::ai:
        return nullptr;
    }
    return nullptr;
}

PillContent pillContent(const IslandViews& registeredViews, const Activity& a)
{
    const auto& views = registeredViews.kind(a.kind);
    switch (a.kind) {
    case ActivityKind::battery:
    case ActivityKind::ai:
    // These three kinds use the generic content even when a pillContent factory is registered.
    case ActivityKind::fileTray:
        return genericPillContent(a);
    default:
        return views.pillContent ? views.pillContent(a) : genericPillContent(a);
    }
}

PillContent pillContent(const PillPresentation& pill)
{
    PillContent c;
    // The id is upper case without braces, so any text comparison with it needs the same form.
    c.id = pill.id.toString(QUuid::WithoutBraces).toUpper();
    c.title = pill.title;
    c.subtitle = pill.subtitle;
    c.trailing = pill.trailing;
    // The order decides the lead when several fields are set: a pill with both an action and a
    // level shows the thumbnail, not the battery.
    if (pill.action) {
        c.lead = PillContent::Lead::thumbnail(pill.action->url);
    } else if (pill.level) {
        c.lead = PillContent::Lead::battery(*pill.level, pill.symbol == QLatin1String("bolt.fill"), pill.tint);
    } else if (pill.sourceKey == QLatin1String("quiet") && pill.symbol == QLatin1String("sun.max.fill")) {
        // The pill shown when quiet mode is left: the product logo on its own colour.
        c.lead = PillContent::Lead::logo();
        c.ambient = QColor(110, 124, 255);
    } else {
        c.lead = PillContent::Lead::symbol(pill.symbol, pill.tint);
    }
    return c;
}

SurfaceBase compactSurface(const Activity& a, const QSizeF& notch)
{
    // A negative notch size counts as 0, so the surface never gets a negative width or height.
    const double nw = std::max(0.0, finiteOrZero(notch.width()));
    const double nh = std::max(0.0, finiteOrZero(notch.height()));
    const SurfaceBase resting{nw, nh, 10, 8, 20, SurfaceBase::Style::resting};
    // Only the width and the style differ from the resting surface. A 200 by 32 notch with 88
    // extra becomes 288 by 32.
    auto grow = [&](double extra) { return SurfaceBase{nw + extra, nh, 10, 8, 20, SurfaceBase::Style::compact}; };
    if (isMissed(a))
        return grow(a.kind == ActivityKind::notification ? 68 : 88);
    const Case s = a.state.kind();
    switch (a.kind) {
    case ActivityKind::timer:
        return isEarly(a.state) ? resting : grow(88);
    case ActivityKind::recording: return grow(98);
    case ActivityKind::call: return grow(104);
    case ActivityKind::fileTray: return grow(102);
    case ActivityKind::download: return grow(88);
    case ActivityKind::music:
        return musicShowsWings(a) ? grow(88) : resting;
    case ActivityKind::screenshot:
        return (s == Case::interactive || s == Case::active || s == Case::completed) ? grow(88) : grow(90);
    case ActivityKind::battery:
    case ActivityKind::notification:
    case ActivityKind::ai:
    case ActivityKind::welcome:
        return grow(88);
    }
    return grow(88);
}

SurfaceBase musicDetailSurface() { return expanded(368, 198, 32); }

SurfaceBase downloadDetailSurface(int listedDownloads)
{
    // At least one row and at most four are sized for: 0 gives 62 + 46 = 108, 3 gives 62 + 138 +
    // 16 = 216, and 9 is treated as 4 and gives 270.
    const int n = std::clamp(listedDownloads, 1, 4);
    return expanded(380, 62 + 46 * n + 8 * (n - 1), 36);
}

SurfaceBase callDetailSurface(const Activity& a, int level)
{
    double height = 162;
    // Only the activity with this exact id changes height; others of the call kind stay at 162.
    // Level 1 and up gives 200 and wins over ringing, which gives 160 if the call can be answered
    // or declined. A payload of another type leaves the pointer null and the height at 118.
    if (a.id == QLatin1String("call")) {
        height = 118;
        const CallInfo* call = a.payload ? std::get_if<CallInfo>(&*a.payload) : nullptr;
        if (level >= 1)
            height = 200;
        else if (call && call->phase.is(CallInfo::Phase::Case::ringing) && (call->canAnswer || call->canDecline))
            height = 160;
    }
    return expanded(430, height, 36);
}

bool notificationHasActions(const NotificationInfo& info)
{
    if (!info.appActions.isEmpty())
        return true;
    static const QRegularExpression link(QStringLiteral(R"((https?://|mailto:)\S+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return link.match(info.body).hasMatch();
}

SurfaceBase notificationDetailSurface(const Activity& a, int level, bool canReplyInline, bool hasActions)
{
    if (level == 1)
        return expanded(560, 420, 34);
    const bool hasRecord = a.payload && std::holds_alternative<NotificationInfo>(*a.payload);
    // The action row counts only when the payload really is a notification. Inline reply with
    // actions gives 238 + 38 = 276; neither gives 200.
    const double height = (canReplyInline ? 238 : 200) + (hasRecord && hasActions ? 38 : 0);
    return expanded(368, height, 32);
}

// Only music, download, call and notification ask a registered detailSurface; the other kinds have
// fixed sizes here. A size is returned even for kinds where detailView may give null.
SurfaceBase detailSurface(const IslandViews& registeredViews, const Activity& a, int level)
{
    const auto& views = registeredViews.kind(a.kind);
    switch (a.kind) {
    case ActivityKind::screenshot:
        return level >= 1 ? expanded(620, 430, 40) : expanded(420, 300, 36);
    case ActivityKind::music:
        return views.detailSurface ? views.detailSurface(a, level) : musicDetailSurface();
    case ActivityKind::download:
        return views.detailSurface ? views.detailSurface(a, level) : downloadDetailSurface(1);
    case ActivityKind::call:
        return views.detailSurface ? views.detailSurface(a, level) : callDetailSurface(a, level);
    case ActivityKind::notification: {
        if (views.detailSurface)
            return views.detailSurface(a, level);
        // With no notification payload both flags below are false, which gives the plain 200 high
        // card at level 0.
        const NotificationInfo* info = a.payload ? std::get_if<NotificationInfo>(&*a.payload) : nullptr;
        return notificationDetailSurface(a, level, info && info->canReply, info && notificationHasActions(*info));
    }
    case ActivityKind::fileTray:
        return expanded(470, 266, 36);
    case ActivityKind::welcome:
        return expanded(480, 372, 36);
    case ActivityKind::timer:
    case ActivityKind::recording:
    case ActivityKind::battery:
    case ActivityKind::ai:
        return expanded(380, 200, 36);
    }
    return expanded(380, 200, 36);
}

bool opensOnPillClick(const Activity& a)
{
    // Checked before the kind, because the call kind itself falls to the default and does not
    // open.
    if (a.id == QLatin1String("call"))
        return true;
    switch (a.kind) {
    case ActivityKind::screenshot:
    case ActivityKind::music:
    case ActivityKind::notification:
    case ActivityKind::welcome:
        return true;
    default:
        return false;
    }
}

} // namespace ActivityUI

} // namespace vesk
