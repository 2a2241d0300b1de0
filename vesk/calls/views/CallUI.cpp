/*
 * Draws calls in the island and supplies the texts, colours and sizes their cards use. The free
 * functions derive these from an Activity and its CallInfo payload; the small widgets show a
 * picture, rings, a clock or a round button. CompactWings puts several of them together: update()
 * stores the input, place() chooses what stands on the right and lays out the children, and
 * updateMotion() starts or stops the animations to match. Animated values ask for a repaint when
 * they change, and the paint methods read the current value.
 */
#include "vesk/calls/views/CallUI.h"

#include "vesk/calls/ContactPhotos.h"
#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/motion/LoopingValue.h"
#include "vesk/island/views/ClockText.h"
#include "vesk/core/TimerText.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace vesk::CallUI {

namespace {

bool isRinging(const CallInfo* info) { return info && info->phase.is(CallInfo::Phase::Case::ringing); }

SurfaceBase expanded(double height) { return SurfaceBase{430, height, 36, 10, 24, SurfaceBase::Style::expanded}; }

void paintSymbol(QPainter& p, const QString& name, const QPointF& centre, double size, const QColor& color, Symbols::Weight weight)
{
    // The box is the symbol's own size at this point size, so `centre` is the middle of the glyph
    // whatever its proportions.
    const QSizeF box = Symbols::sizeForPointSize(name, size);
    Symbols::paint(p, name, QRectF(centre - QPointF(box.width() / 2, box.height() / 2), box), color, weight);
}

} // namespace

// A callback set in the environment takes precedence over the display's setting.
bool Environment::motionReduced() const { return reduceMotion ? reduceMotion() : VeskMotion::display().reduceMotion(); }

// Degrees for two full swings that die away. At progress 0.125 the sine is 1 and the angle 14 *
// 0.875 = 12.25; at 0 and at 1 it is zero, so a repeated run joins without a jump.
double wiggleAngle(double progress)
{
    const double p = std::clamp(progress, 0.0, 1.0);
    return 14.0 * std::sin(p * 4 * std::numbers::pi) * (1 - p);
}

// The phone rests for 0.5 s and then swings for 0.6 s. Ripple and CompactWings loop this same run.
Animation wiggleRun() { return Animation::easeInOut(0.6).delayed(0.5); }

// Null when there is no payload or it is of another type. The pointer leads into `a`, so it must
// not be kept after `a` changes or goes.
const CallInfo* callInfoOf(const Activity& a) { return a.payload ? std::get_if<CallInfo>(&*a.payload) : nullptr; }

QColor callGreen() { return QColor(48, 209, 88); }
QColor callRed() { return QColor(255, 69, 58); }

PillContent pillContent(const Activity& a)
{
    PillContent c;
    c.id = a.id;
    // Tested before the id, so a completed activity with the id "call" gets the red symbol and its
    // completion's texts. Completed without a completion, it falls through to the branches below.
    if (a.state.is(ActivityState::Case::completed) && a.completion) {
        c.lead = PillContent::Lead::symbol(QStringLiteral("phone.down.fill"), Tint::red);
        c.title = a.completion->title;
        c.subtitle = a.completion->subtitle;
    } else if (a.id == QLatin1String("call")) {
        c.lead = PillContent::Lead::symbol(QStringLiteral("phone.fill"), Tint::green);
        c.title = a.title;
        c.subtitle = a.subtitle;
    } else {
        c.lead = PillContent::Lead::symbol(QStringLiteral("phone.arrow.down.left"), Tint::red);
        c.title = a.title;
        c.subtitle = a.subtitle;
    }
    return c;
}

SurfaceBase detailSurface(const Activity& a, int level)
{
    if (a.id != QLatin1String("call"))
        return expanded(162);
    const CallInfo* info = callInfoOf(a);
    // A ringing call that can be neither answered nor declined has no such buttons to make room
    // for and gets the same height as a call under way.
    if (isRinging(info) && (info->canAnswer || info->canDecline))
        return expanded(level == 1 ? 200 : 160);
    return expanded(118);
}

// "Ann Lee Park" gives "AL". Skipping empty parts keeps each word at least one character long,
// which front() needs, and a blank name gives an empty string.
QString initials(const QString& name)
{
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString letters;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, words.size()); ++i)
        letters += words[i].front();
    return letters;
}

// "Remind Me in 1 hour" becomes "In 1 hour". An option that is nothing but the prefix ends up
// empty, hence the check before its first character is touched.
QString remindTitle(const QString& option)
{
    QString t = option;
    t.remove(QStringLiteral("Remind Me "));
    t.remove(QStringLiteral("Remind me "));
    if (!t.isEmpty())
        t[0] = t[0].toUpper();
    return t;
}

QStringList readyReplies()
{
    return {QStringLiteral("Can\u2019t talk now."), QStringLiteral("I\u2019ll call you back."), QStringLiteral("On my way.")};
}

// --- Avatar -------------------------------------------------------------------------------------

Avatar::Avatar(const QString& name, double size, ContactPhotos* photos, QWidget* parent)
    : QWidget(parent), m_name(name), m_size(size), m_photos(photos)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(int(size), int(size));
    if (photos) {
        // Guards both steps: the avatar may be gone when the map changes, or between that and the
        // queued repaint.
        QPointer<Avatar> self(this);
        m_photoWatch = photos->photos.subscribe([self](const QHash<QString, QImage>&) {
            // Told before the value is stored: repaint on the next turn, when it is.
            if (self)
                QMetaObject::invokeMethod(self, [self] { if (self) self->QWidget::update(); }, Qt::QueuedConnection);
        });
    }
}

void Avatar::setName(const QString& name)
{
    // CompactWings sets the name at every layout, so an unchanged one must cost neither a lookup
    // nor a repaint.
    if (name == m_name)
        return;
    m_name = name;
    if (m_photos)
        m_photos->load(name);
    QWidget::update();
}

bool Avatar::showsPhoto() const { return m_photos && m_photos->photo(m_name).has_value(); }

void Avatar::showEvent(QShowEvent*)
{
    // The constructor starts no lookup; the name given there is looked up on first show. Later
    // shows are harmless, as load() ignores a caller it has already seen.
    if (m_photos)
        m_photos->load(m_name);
}

void Avatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r(0, 0, m_size, m_size);
    QPainterPath circle;
    circle.addEllipse(r);
    if (const auto photo = m_photos ? m_photos->photo(m_name) : std::nullopt) {
        p.setClipPath(circle);
        // The picture covers the circle and the surplus is clipped: 200 by 100 in an avatar of 20
        // is drawn 40 by 20, losing 10 on the left and on the right.
        const QSizeF scaled = QSizeF(photo->size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(r.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled), *photo);
        return;
    }
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, QColor(165, 170, 182));
    fill.setColorAt(1, QColor(133, 138, 150));
    p.fillPath(circle, fill);
    const QString letters = initials(m_name);
    // A caller shown as a number, such as "+12 34", has no usable initials and gets the person
    // symbol, as does an empty name. Only the first character decides.
    if (letters.isEmpty() || !letters.front().isLetter()) {
        paintSymbol(p, QStringLiteral("person.fill"), r.center() + QPointF(0, 0.1 * m_size), 0.62 * m_size, Qt::white,
                    Symbols::Weight::regular);
        return;
    }
    QFont f;
    // Qt takes only pixel sizes above zero, so a tiny avatar still gets 1.
    f.setPixelSize(std::max(1, int(0.42 * m_size)));
    f.setWeight(QFont::Medium);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.01 * m_size);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, letters.toUpper());
}

// --- RingPulse ----------------------------------------------------------------------------------

RingPulse::RingPulse(double size, AnimationEngine* engine, QWidget* parent)
    : QWidget(parent), m_size(size),
      m_spread(std::make_unique<LoopingValue>(engine, Animation::easeOut(1.1), LoopingValue::Mode::restart))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The ring is decoration laid over a larger area than the picture, so clicks pass through it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spread->onChange = [this](double) { QWidget::update(); };
}

RingPulse::~RingPulse() = default;

void RingPulse::showEvent(QShowEvent*)
{
    // Showing it again while it runs keeps the ring where it is instead of starting over.
    if (!m_spread->isRunning())
        m_spread->start();
}

void RingPulse::paintEvent(QPaintEvent*)
{
    const double v = m_spread->value();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The ring fades as it grows: at 0 it has the plain size and opacity 0.9, at 1 it is 1.55
    // times as wide and invisible, which hides the jump back to the start.
    p.setOpacity(0.9 * (1 - v));
    p.setPen(QPen(callGreen(), 1.5));
    p.setBrush(Qt::NoBrush);
    const double d = m_size * (1 + 0.55 * v);
    p.drawEllipse(QRectF(rect()).center(), d / 2, d / 2);
}

// --- Elapsed ------------------------------------------------------------------------------------

Elapsed::Elapsed(double size, Qt::Alignment alignment, Environment env, QWidget* parent)
    : QWidget(parent), m_size(size), m_alignment(alignment)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Without a scheduler there is no clock; setInfo() then does nothing and shownText() stays
    // empty.
    if (env.scheduler)
        m_clock = new ClockText(this, *env.scheduler, env.clock);
}

void Elapsed::setInfo(const std::optional<CallInfo>& info)
{
    if (!m_clock)
        return;
    // A ringing call has no call time yet, so the clock is hidden, as it is without any call.
    const bool shows = info && !info->phase.is(CallInfo::Phase::Case::ringing);
    m_clock->setVisible(shows);
    if (!shows)
        return;
    ClockText::Config c;
    c.since = info->phase.since();
    // Only a phase that carries a duration gets a fixed text; otherwise the clock has just the
    // starting time to go by.
    if (const auto duration = info->phase.duration())
        c.fixed = formatTimerClock(*duration);
    c.size = m_size;
    c.weight = QFont::DemiBold;
    c.color = callGreen();
    c.alignment = m_alignment;
    c.accessibilityLabel = QStringLiteral("Call time");
    m_clock->update(c);
}

// Asks for the clock's visibility relative to this widget, so the text can be read even while a
// parent is hidden.
QString Elapsed::shownText() const { return m_clock && m_clock->isVisibleTo(this) ? m_clock->currentText() : QString(); }

void Elapsed::resizeEvent(QResizeEvent*)
{
    if (m_clock)
        m_clock->setGeometry(rect());
}

// --- Round --------------------------------------------------------------------------------------

Round::Round(const QString& symbol, const QColor& fill, const QString& label, std::function<void()> action,
             AnimationEngine* engine, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_fill(fill), m_press(engine)
{
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    m_press.onChange = [this] { QWidget::update(); };
    connect(this, &QAbstractButton::pressed, this, [this] { m_press.setPressed(true); });
    connect(this, &QAbstractButton::released, this, [this] { m_press.setPressed(false); });
    // Tied to the click and not the press, so letting go outside the circle shrinks and restores
    // the button without running the action.
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void Round::setMetrics(double diameter, double symbolSize, int weight, const QColor& foreground)
{
    m_diameter = diameter;
    m_symbolSize = symbolSize;
    m_weight = weight;
    m_foreground = foreground;
    // The size hint follows the diameter, so the fixed size from the constructor has to be set
    // again.
    setFixedSize(sizeHint());
    QWidget::update();
}

void Round::setFill(const QColor& fill)
{
    if (fill == m_fill)
        return;
    m_fill = fill;
    QWidget::update();
}

QSize Round::sizeHint() const { return QSize(int(m_diameter), int(m_diameter)); }

// The widget is square but only its circle reacts. With a diameter of 40, the point (3, 3) lies 17
// off the centre both ways; 578 is more than 400, so it misses.
bool Round::hitButton(const QPoint& pos) const
{
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    return d.x() * d.x() + d.y() * d.y() <= (m_diameter / 2) * (m_diameter / 2);
}

void Round::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    // Moving the centre to the origin and back makes the pressed button shrink towards its middle
    // and not its top left corner.
    p.translate(c);
    p.scale(m_press.scale(), m_press.scale());
    p.translate(-c);
    p.setPen(Qt::NoPen);
    p.setBrush(m_fill);
    p.drawEllipse(c, m_diameter / 2, m_diameter / 2);
    paintSymbol(p, m_symbol, c, m_symbolSize, m_foreground, Symbols::Weight(m_weight));
}

// --- Ripple -------------------------------------------------------------------------------------

Ripple::Ripple(double size, Environment env, QWidget* parent) : QWidget(parent), m_size(size), m_env(env)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Incoming call"));
    for (auto& ring : m_rings) {
        ring = std::make_unique<LoopingValue>(env.engine, Animation::easeOut(1.4), LoopingValue::Mode::restart);
        ring->onChange = [this](double) { QWidget::update(); };
    }
    m_wiggle = std::make_unique<LoopingValue>(env.engine, wiggleRun(), LoopingValue::Mode::restart);
    m_wiggle->setLocal(true);
    m_wiggle->onChange = [this](double) { QWidget::update(); };
}

Ripple::~Ripple() = default;

// Zero while the loop is stopped, so the phone stands upright whatever value the loop was left
// with.
double Ripple::phoneAngle() const { return m_wiggle->isRunning() ? wiggleAngle(m_wiggle->value()) : 0.0; }

bool Ripple::isWiggling() const { return m_wiggle->isRunning(); }

// Only the wiggle stops here. The rings are left alone, and showEvent() checks the first one
// before starting them.
void Ripple::hideEvent(QHideEvent*) { m_wiggle->stop(0); }

void Ripple::showEvent(QShowEvent*)
{
    // The phone keeps still for those who asked for less motion.
    if (!m_wiggle->isRunning() && !m_env.motionReduced())
        m_wiggle->start();
    // The first ring stands for both. Starting it again on a later show would upset its distance
    // to the second.
    if (m_rings[0]->isRunning())
        return;
    m_rings[0]->start();
    // The second ring runs 0.7 s behind the first.
    if (m_env.scheduler)
        m_secondRing = m_env.scheduler->schedule(0.7, [this] { m_rings[1]->start(); });
}

void Ripple::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    QColor ringColor = callGreen();
    ringColor.setAlphaF(0.7);
    for (const auto& ring : m_rings) {
        // A ring not yet started is drawn as at the beginning of its run, so the second waits as a
        // still circle for its 0.7 s.
        const double v = ring->isRunning() ? ring->value() : 0;
        p.setOpacity(0.9 * (1 - v));
        p.setPen(QPen(ringColor, 2));
        p.setBrush(Qt::NoBrush);
        // The ring's diameter goes from 0.75 to 1.45 times the size. The disc below is 0.72 wide,
        // so even the smallest ring lies just outside it.
        const double r = m_size * (0.75 + 0.7 * v) / 2;
        p.drawEllipse(c, r, r);
    }
    p.setOpacity(1);
    p.setPen(Qt::NoPen);
    p.setBrush(callGreen());
    p.drawEllipse(c, 0.36 * m_size, 0.36 * m_size);
    // The disc is already painted, so the rotation affects the phone alone.
    if (const double angle = phoneAngle(); angle != 0) {
        p.translate(c);
        p.rotate(angle);
        p.translate(-c);
    }
    paintSymbol(p, QStringLiteral("phone.fill"), c, 0.3 * m_size, Qt::white, Symbols::Weight::semibold);
}

// --- CompactWings -------------------------------------------------------------------------------

CompactWings::CompactWings(const ActivityViewInput& input, Environment env, QWidget* parent)
    : ActivityView(parent), m_input(input), m_env(env),
      m_hangUp(std::make_unique<AnimatedValue>(env.engine)),
      m_wiggle(std::make_unique<LoopingValue>(env.engine, wiggleRun(), LoopingValue::Mode::restart))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_pulse = new RingPulse(20, env.engine, this);
    m_avatar = new Avatar(QString(), 20, env.photos, this);
    m_elapsed = new Elapsed(12, Qt::AlignRight | Qt::AlignVCenter, env, this);
    m_hangUp->setLocal(true);
    m_hangUp->onChange = [this](double) { QWidget::update(); };
    m_wiggle->setLocal(true);
    m_wiggle->onChange = [this](double) { QWidget::update(); };
    // Has to come after the children are made, as it lays them out, and before the next step,
    // which reads the trailing choice it makes.
    place();
    // A card built with the pointer already on an endable call shows the capsule in place.
    m_hangUp->setImmediately(m_trailing == Trailing::hangUp ? 1 : 0);
}

CompactWings::~CompactWings() = default;

double CompactWings::hangUpPresence() const { return m_hangUp->value(); }

double CompactWings::phoneAngle() const { return m_wiggle->isRunning() ? wiggleAngle(m_wiggle->value()) : 0.0; }

bool CompactWings::isWiggling() const { return m_wiggle->isRunning(); }

// place() may have run while the widget was hidden, when no wiggle is started; this catches up.
void CompactWings::showEvent(QShowEvent*) { updateMotion(); }

void CompactWings::hideEvent(QHideEvent*) { m_wiggle->stop(0); }

void CompactWings::updateMotion()
{
    const bool reduced = m_env.motionReduced();
    // The capsule comes and goes with the shared spring as the pointer enters and leaves.
    const double presence = m_trailing == Trailing::hangUp ? 1 : 0;
    // Compared with the target and not the current value, so a layout in the middle of the
    // movement does not start the spring again.
    if (m_hangUp->target() != presence)
        m_hangUp->animateTo(presence, VeskMotion::choose(VeskMotion::standard, reduced));
    // All three must hold. When one ceases to, such as the call being answered, the branch below
    // stops the loop.
    const bool wiggle = m_trailing == Trailing::ringing && isVisible() && !reduced;
    if (wiggle && !m_wiggle->isRunning())
        m_wiggle->start();
    else if (!wiggle && m_wiggle->isRunning())
        m_wiggle->stop(0);
}

void CompactWings::update(const ActivityViewInput& input)
{
    m_input = input;
    place();
    // Qualified because the update() of this class, which takes an input, hides the one of
    // QWidget.
    QWidget::update();
}

void CompactWings::place()
{
    // Points into m_input, so it is good only until the next update() replaces that.
    const CallInfo* info = callInfoOf(m_input.activity);
    const bool ringing = isRinging(info);
    const bool active = info && info->phase.is(CallInfo::Phase::Case::active);
    m_avatar->setName(info ? info->name : QString());
    m_pulse->setVisible(ringing);

    // The capsule needs an active call that can be ended and the pointer on the notch. Whatever
    // else is not ringing falls to the clock, which hides itself when there is no call.
    if (active && m_input.notchHovering && info->canEnd)
        m_trailing = Trailing::hangUp;
    else if (!ringing)
        m_trailing = Trailing::elapsed;
    else
        m_trailing = Trailing::ringing;
    m_elapsed->setVisible(m_trailing == Trailing::elapsed);
    m_elapsed->setInfo(info ? std::optional(*info) : std::nullopt);

    // Everything is centred in the notch's height, or in the widget's when there is no notch. A
    // band of 32 puts the picture of 20 at 6 from the top.
    const double band = m_input.notch.height() > 0 ? m_input.notch.height() : height();
    const QRectF picture(12, (band - 20) / 2, 20, 20);
    m_avatar->setGeometry(picture.toRect());
    // 33 in all: the ring of 20 grows to 31, and the other 2 leave room for its line of 1.5. A
    // change to the growth in RingPulse has to be made here too.
    const double pulse = 20 * 1.55 + 2;
    m_pulse->setGeometry(QRectF(picture.center() - QPointF(pulse / 2, pulse / 2), QSizeF(pulse, pulse)).toRect());
    // Keeps the ring behind the picture where the two overlap.
    m_pulse->stackUnder(m_avatar);
    // A strip 40 wide that ends 12 before the right edge, the same margin as the picture has on
    // the left.
    m_elapsed->setGeometry(QRectF(width() - 52, 0, 52 - 12, band).toRect());
    // Last, because it acts on the trailing choice made above.
    updateMotion();
}

void CompactWings::resizeEvent(QResizeEvent*) { place(); }

void CompactWings::paintEvent(QPaintEvent*)
{
    const double presence = m_hangUp->value();
    // The clock is a child and paints itself. The presence is tested besides the choice so that
    // the capsule can still fade out after the pointer has left.
    if (m_trailing != Trailing::ringing && presence <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double band = m_input.notch.height() > 0 ? m_input.notch.height() : height();
    if (m_trailing == Trailing::ringing) {
        const QSizeF box = Symbols::sizeForPointSize(QStringLiteral("phone.fill"), 13);
        // Measured from the symbol's width, so its right side keeps the margin of 12.
        const QPointF centre(width() - 12 - box.width() / 2, band / 2);
        if (const double angle = phoneAngle(); angle != 0) {
            p.translate(centre);
            p.rotate(angle);
            p.translate(-centre);
        }
        paintSymbol(p, QStringLiteral("phone.fill"), centre, 13, callGreen(), Symbols::Weight::semibold);
        // While ringing, the phone has this place to itself, even if a capsule is still fading.
        return;
    }
    // Fading in while growing from 0.6 about its centre, and the reverse on the way out; with less
    // motion it only fades.
    const QRectF capsule(width() - 12 - 36, (band - 22) / 2, 36, 22);
    // Halfway in, at 0.5, the capsule has 0.8 of its size and half its opacity. A spring can run
    // past its target, so the opacity is clamped; the scale may follow it.
    const double scale = m_env.motionReduced() ? 1.0 : 0.6 + 0.4 * presence;
    p.setOpacity(std::clamp(presence, 0.0, 1.0));
    p.translate(capsule.center());
    p.scale(scale, scale);
    p.translate(-capsule.center());
    p.setPen(Qt::NoPen);
    p.setBrush(callRed());
    // A radius of 11 is half the height of 22 and makes the ends round.
    p.drawRoundedRect(capsule, 11, 11);
    paintSymbol(p, QStringLiteral("phone.down.fill"), capsule.center(), 11, Qt::white, Symbols::Weight::bold);
}

// --- WingGlyph ----------------------------------------------------------------------------------

void WingGlyph::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintSymbol(p, QStringLiteral("phone.fill"), QRectF(rect()).center(), 13, callGreen(), Symbols::Weight::semibold);
}

} // namespace vesk::CallUI
