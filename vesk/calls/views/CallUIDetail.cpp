// The expanded call cards: the live call, its decline-with-message composer and the missed call.
#include "vesk/calls/views/CallUI.h"

#include "vesk/island/drawing/GlassButton.h"
#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/drawing/VeskStyle.h"
#include "vesk/island/motion/LoopingValue.h"
#include "vesk/island/views/ClearableRow.h"
#include "vesk/music/views/SpectrumView.h"

#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

#include <algorithm>

namespace vesk::CallUI {

namespace {

QColor white(double alpha)
{
    QColor c(Qt::white);
    c.setAlphaF(alpha);
    return c;
}

QFont cardFont(double size, QFont::Weight weight)
{
    QFont f;
    f.setPixelSize(int(size));
    f.setWeight(weight);
    return f;
}

// The cards' capsule buttons: a symbol and a title at 12 pt medium on the untinted glass.
GlassButton* capsuleButton(const QString& title, const QString& symbol, QWidget* parent)
{
    auto* b = new GlassButton(title, parent);
    b->setFont(cardFont(12, QFont::Medium));
    b->setSymbol(symbol);
    b->resize(b->sizeHint());
    return b;
}

void fade(QWidget* w, double opacity)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
    if (opacity >= 1) {
        if (effect)
            w->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(w);
        w->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

constexpr double top = 44;
constexpr double side = 22;
constexpr double picture = 52;
constexpr double spacing = 14;
constexpr double secondRow = top + picture + 12;

} // namespace

// --- Detail -------------------------------------------------------------------------------------

Detail::Detail(const ActivityViewInput& input, ActivityViewActions actions, Environment env, QWidget* parent)
    : ActivityView(parent), m_input(input), m_actions(std::move(actions)), m_env(env),
      m_waitingPulse(std::make_unique<LoopingValue>(env.engine, Animation::easeInOut(0.8), LoopingValue::Mode::autoreverse))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_waitingPulse->onChange = [this](double) { QWidget::update(); };
    rebuild();
}

Detail::~Detail() = default;

void Detail::update(const ActivityViewInput& input)
{
    m_input = input;
    rebuild();
    QWidget::update();
}

const CallInfo* Detail::info() const { return callInfoOf(m_input.activity); }

bool Detail::ringing() const { return info() && info()->phase.is(CallInfo::Phase::Case::ringing); }

bool Detail::waiting() const
{
    return ringing() && !info()->canAnswer && !info()->canDecline && info()->name == QLatin1String("Incoming call");
}

void Detail::perform(const QString& action)
{
    if (m_actions.perform)
        m_actions.perform(action, m_input.activity.id);
}

QString Detail::nameLine() const
{
    if (waiting())
        return QStringLiteral("Incoming call");
    return info() ? info()->name : m_input.activity.title;
}

QString Detail::detailLine() const
{
    if (!ringing())
        return QString();
    if (waiting())
        return QStringLiteral("Ringing\u2026");
    return info()->detail.value_or(QStringLiteral("Incoming call"));
}

QString Detail::note() const
{
    if (ringing())
        return !info()->canAnswer && !waiting() ? QStringLiteral("Answer in the call alert") : QString();
    if (info() && info()->phase.is(CallInfo::Phase::Case::ended))
        return QStringLiteral("Call Ended");
    return QString();
}

void Detail::rebuild()
{
    const Activity& a = m_input.activity;
    const bool live = a.id == QLatin1String("call");
    // A missed call always gets its own card.
    if (!live) {
        if (!m_missed) {
            m_missed = new Missed(a, m_actions, m_env, this);
            m_missed->show();
        }
        m_missed->setActivity(a);
        place();
        return;
    }
    delete std::exchange(m_missed, nullptr);

    const CallInfo* call = info();
    const bool isWaiting = waiting();
    const bool isRinging = ringing();
    const bool ended = call && call->phase.is(CallInfo::Phase::Case::ended);
    if (isWaiting && !m_waitingPulse->isRunning())
        m_waitingPulse->start();
    else if (!isWaiting && m_waitingPulse->isRunning())
        m_waitingPulse->stop();

    // The picture: the ripple while waiting, else the caller.
    if (isWaiting && !m_ripple) {
        delete std::exchange(m_avatar, nullptr);
        m_ripple = new Ripple(picture, m_env, this);
        m_ripple->show();
    } else if (!isWaiting && !m_avatar) {
        delete std::exchange(m_ripple, nullptr);
        m_avatar = new Avatar(call ? call->name : QString(), picture, m_env.photos, this);
        m_avatar->show();
    }
    if (m_avatar)
        m_avatar->setName(call ? call->name : QString());

    if (!isRinging && !m_elapsed) {
        m_elapsed = new Elapsed(13, Qt::AlignLeft | Qt::AlignVCenter, m_env, this);
        m_elapsed->show();
    } else if (isRinging) {
        delete std::exchange(m_elapsed, nullptr);
    }
    if (m_elapsed)
        m_elapsed->setInfo(call ? std::optional(*call) : std::nullopt);

    const auto keep = [this](auto*& button, bool shown, auto make) {
        if (shown && !button) {
            button = make();
            button->show();
        } else if (!shown) {
            delete button;
            button = nullptr;
        }
    };
    keep(m_decline, isRinging && call->canDecline, [this] {
        return new Round(QStringLiteral("phone.down.fill"), callRed(), QStringLiteral("Decline"),
                         [this] { perform(QStringLiteral("decline")); }, m_env.engine, this);
    });
    keep(m_accept, isRinging && call->canAnswer, [this] {
        return new Round(QStringLiteral("phone.fill"), callGreen(), QStringLiteral("Accept"),
                         [this] { perform(QStringLiteral("accept")); }, m_env.engine, this);
    });
    const bool inProgress = !isRinging && !ended;
    keep(m_spectrum, inProgress, [this] {
        auto* s = new SpectrumView(m_env.engine, this);
        s->apply(SpectrumView::Input{true, m_env.engine != nullptr, true, callGreen()});
        return s;
    });
    keep(m_end, inProgress && call && call->canEnd, [this] {
        return new Round(QStringLiteral("phone.down.fill"), callRed(), QStringLiteral("End call"),
                         [this] { perform(QStringLiteral("end")); }, m_env.engine, this);
    });

    // The second row: the composer at level 1, else remind and message.
    const bool secondRowShown = isRinging && !isWaiting;
    const bool composing = secondRowShown && m_input.level == 1 && m_env.canSendMessages;
    keep(m_compose, composing, [this] { return new Compose(m_input.activity, m_actions, m_env, this); });
    QStringList reminders;
    if (call)
        for (const QString& option : call->options)
            if (option.startsWith(QLatin1String("Remind")))
                reminders << option;
    const bool actionRow = secondRowShown && !composing;
    if (m_remind && m_remind->property("options").toStringList() != reminders) {
        delete m_remind;
        m_remind = nullptr;
    }
    keep(m_remind, actionRow && !reminders.isEmpty(), [this, reminders] {
        GlassButton* b = capsuleButton(QStringLiteral("Remind Me"), QStringLiteral("alarm"), this);
        b->setProperty("options", reminders);
        auto* menu = new QMenu(b);
        menu->setPalette(VeskStyle::materialPalette());
        for (const QString& option : reminders)
            menu->addAction(remindTitle(option), b, [this, option] { perform(QStringLiteral("option:") + option); });
        b->setMenu(menu);
        return b;
    });
    keep(m_message, actionRow && m_env.canSendMessages, [this] {
        GlassButton* b = capsuleButton(QStringLiteral("Message"), QStringLiteral("message.fill"), this);
        connect(b, &QAbstractButton::clicked, this, [this] {
            if (m_actions.setDetailLevel)
                m_actions.setDetailLevel(m_input.activity.id, 1);
        });
        return b;
    });
    setAccessibleName(nameLine());
    place();
}

void Detail::place()
{
    if (m_missed) {
        m_missed->setGeometry(rect());
        return;
    }
    const QRectF pictureRect(side, top, picture, picture);
    if (m_avatar)
        m_avatar->setGeometry(pictureRect.toRect());
    if (m_ripple)
        m_ripple->setGeometry(pictureRect.toRect());
    const double textX = side + picture + spacing;
    if (m_elapsed)
        m_elapsed->setGeometry(QRectF(textX, top + 26 + 2, 120, 16).toRect());

    double right = width() - side;
    const auto placeRight = [&](QWidget* w, double w_, double h_) {
        right -= w_;
        w->setGeometry(QRectF(right, top + (picture - h_) / 2, w_, h_).toRect());
        right -= spacing;
    };
    if (m_accept)
        placeRight(m_accept, 48, 48);
    if (m_end)
        placeRight(m_end, 48, 48);
    if (m_decline)
        placeRight(m_decline, 48, 48);
    if (m_spectrum) {
        // The spectrum's frame is 34 × 28 with 6 points after it.
        const QRectF frame(right - 6 - 34 + (m_end ? spacing - 8 : 0), top + (picture - 28) / 2, 34, 28);
        const QSize s = m_spectrum->sizeHint();
        const QPointF topLeft = frame.center() - QPointF(SpectrumView::footprintWidth / 2.0, s.height() / 2.0);
        m_spectrum->setGeometry(QRectF(topLeft, QSizeF(s)).toRect());
    }

    double x = side;
    for (GlassButton* b : {m_remind, m_message})
        if (b) {
            const QSize s = b->sizeHint();
            b->setGeometry(QRectF(x, secondRow + (30 - s.height()) / 2.0, s.width(), s.height()).toRect());
            x += s.width() + 8;
        }
    if (m_compose)
        m_compose->setGeometry(QRectF(side, secondRow, std::max(0.0, width() - 2 * side), Compose::height).toRect());
}

void Detail::resizeEvent(QResizeEvent*) { place(); }

void Detail::paintEvent(QPaintEvent*)
{
    if (m_missed)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double textX = side + picture + spacing;
    const QFont nameFont = cardFont(17, QFont::DemiBold);
    const QFont detailFont = cardFont(12, QFont::Normal);
    double controls = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{m_accept, m_decline, m_end})
        if (w)
            controls += 48 + spacing;
    if (m_spectrum)
        controls += 40 + spacing;
    const QString noteText = note();
    const QFont noteFont = noteText == QLatin1String("Call Ended") ? cardFont(13, QFont::DemiBold) : cardFont(11, QFont::Normal);
    const double noteWidth = noteText.isEmpty() ? 0 : QFontMetricsF(noteFont).horizontalAdvance(noteText) + spacing;
    const double textWidth = std::max(0.0, width() - side - controls - noteWidth - textX);

    p.setPen(Qt::white);
    p.setFont(nameFont);
    const QFontMetricsF nm(nameFont);
    if (waiting())
        p.setOpacity(1.0 - 0.5 * (m_waitingPulse->isRunning() ? m_waitingPulse->value() : 0.0));
    p.drawText(QRectF(textX, top + 5, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
               nm.elidedText(nameLine(), Qt::ElideRight, textWidth));
    p.setOpacity(1);
    if (const QString d = detailLine(); !d.isEmpty()) {
        p.setPen(white(0.62));
        p.setFont(detailFont);
        p.drawText(QRectF(textX, top + 28, textWidth, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(detailFont).elidedText(d, Qt::ElideRight, textWidth));
    }
    if (!noteText.isEmpty()) {
        double right = width() - side - controls;
        p.setFont(noteFont);
        p.setPen(noteText == QLatin1String("Call Ended") ? callRed() : white(0.5));
        p.drawText(QRectF(right - noteWidth + spacing, top, noteWidth - spacing, picture), Qt::AlignRight | Qt::AlignVCenter, noteText);
    }
}

// --- Compose ------------------------------------------------------------------------------------

Compose::Compose(const Activity& activity, ActivityViewActions actions, Environment env, QWidget* parent)
    : QWidget(parent), m_activity(activity), m_actions(std::move(actions)), m_env(env)
{
    setAttribute(Qt::WA_TranslucentBackground);
    for (const QString& reply : readyReplies()) {
        auto* b = new GlassButton(reply, this);
        b->setFont(cardFont(12, QFont::Medium));
        connect(b, &QAbstractButton::clicked, this, [this, reply] { send(reply); });
        m_replies << b;
    }
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("Message"));
    m_field->setFrame(false);
    m_field->setFont(cardFont(13, QFont::Normal));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; }"));
    connect(m_field, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { send(m_field->text()); });
    m_send = new Round(QStringLiteral("arrow.up"), white(0.12), QStringLiteral("Send and decline"),
                       [this] { send(m_field->text()); }, env.engine, this);
    m_send->setMetrics(32, 14, int(Symbols::Weight::bold), Qt::white);
    m_cancel = new Round(QStringLiteral("xmark"), white(0.1), QStringLiteral("Cancel"), [this] { cancel(); }, env.engine, this);
    m_cancel->setMetrics(32, 11, int(Symbols::Weight::bold), white(0.8));
    if (env.scheduler)
        m_focus = env.scheduler->schedule(0.25, [this] { m_field->setFocus(); });
    refresh();
}

Compose::~Compose()
{
    // A chosen reply still goes out when the composer closes for any reason but Cancel.
    m_pending.detach();
}

void Compose::send(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || m_chosen)
        return;
    m_chosen = trimmed;
    refresh();
    if (!m_env.scheduler)
        return;
    // The work owns copies of all it uses, so it can outlive the composer.
    m_pending = m_env.scheduler->schedule(0.45, [perform = m_actions.perform, id = m_activity.id, trimmed] {
        if (perform)
            perform(QStringLiteral("message:") + trimmed, id);
    });
}

void Compose::cancel()
{
    // Cancel within the 0.45 s withdraws the message: nothing is sent and the call keeps ringing.
    m_pending.cancel();
    if (m_actions.setDetailLevel)
        m_actions.setDetailLevel(m_activity.id, 0);
}

void Compose::refresh()
{
    for (GlassButton* b : m_replies) {
        const bool isChosen = m_chosen && *m_chosen == b->text();
        b->setTint(isChosen ? std::optional(callGreen()) : std::nullopt);
        b->setSymbol(isChosen ? QStringLiteral("checkmark") : QString());
        b->setEnabled(!m_chosen);
        fade(b, !m_chosen || isChosen ? 1.0 : 0.4);
    }
    // Spaces and tabs alone are no message; a line break is left for the send step to trim.
    QString typed = m_field->text();
    while (!typed.isEmpty() && (typed.front() == QLatin1Char(' ') || typed.front() == QLatin1Char('\t')))
        typed.remove(0, 1);
    while (!typed.isEmpty() && (typed.back() == QLatin1Char(' ') || typed.back() == QLatin1Char('\t')))
        typed.chop(1);
    m_send->setEnabled(!typed.isEmpty());
    m_send->setFill(typed.isEmpty() ? white(0.12) : callGreen());
    QWidget::update();
}

void Compose::resizeEvent(QResizeEvent*)
{
    double x = 0;
    for (GlassButton* b : m_replies) {
        const QSize s = b->sizeHint();
        b->setGeometry(QRectF(x, (28 - s.height()) / 2.0, s.width(), s.height()).toRect());
        x += s.width() + 8;
    }
    const double rowY = 28 + 10;
    const double fieldWidth = std::max(0.0, width() - 8 - 32 - 8 - 32.0);
    m_field->setGeometry(QRectF(12, rowY, std::max(0.0, fieldWidth - 24), 32).toRect());
    m_send->setGeometry(QRectF(fieldWidth + 8, rowY, 32, 32).toRect());
    m_cancel->setGeometry(QRectF(fieldWidth + 8 + 32 + 8, rowY, 32, 32).toRect());
}

void Compose::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double fieldWidth = std::max(0.0, width() - 8 - 32 - 8 - 32.0);
    const QRectF capsule(0.5, 28 + 10 + 0.5, fieldWidth - 1, 31);
    p.setPen(QPen(white(0.12), 1));
    p.setBrush(white(0.1));
    p.drawRoundedRect(capsule, 15.5, 15.5);
}

// --- Missed -------------------------------------------------------------------------------------

Missed::Missed(const Activity& activity, ActivityViewActions actions, Environment env, QWidget* parent)
    : QWidget(parent), m_activity(activity), m_actions(std::move(actions)), m_env(env)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_back = new Round(QStringLiteral("chevron.left"), white(0.12), QStringLiteral("Back to notifications"),
                       [this] {
                           if (m_actions.back)
                               m_actions.back(m_activity.id);
                       },
                       env.engine, this);
    m_back->setMetrics(22, 12, int(Symbols::Weight::semibold), white(0.75));
    m_avatar = new Avatar(QString(), 52, env.photos, this);
    const auto send = [this](const char* action) {
        return [this, action] {
            if (m_actions.perform)
                m_actions.perform(QString::fromLatin1(action), m_activity.id);
        };
    };
    m_clear = CardUI::textAction(QStringLiteral("Clear"), std::nullopt, send("clear"), this);
    m_faceTime = CardUI::textAction(QStringLiteral("FaceTime"), callGreen(), send("facetime"), this);
    setActivity(activity);
}

void Missed::setActivity(const Activity& activity)
{
    m_activity = activity;
    // The call-back button is the activity's own: titled with the application that calls back,
    // and absent where none can.
    const auto callBack = std::find_if(activity.actions.cbegin(), activity.actions.cend(),
                                       [](const ActivityActionItem& a) { return a.id == QLatin1String("facetime"); });
    const bool offered = callBack != activity.actions.cend() && callBack->title;
    m_faceTime->setVisible(offered);
    if (offered && m_faceTime->text() != *callBack->title) {
        m_faceTime->setText(*callBack->title);
        m_faceTime->resize(m_faceTime->sizeHint());
    }
    if (width() > 0)
        resizeEvent(nullptr);
    const CallInfo* call = callInfoOf(activity);
    m_avatar->setName(call ? call->name : activity.subtitle.value_or(QString()));
    setAccessibleName(nameLine() + QStringLiteral(", ") + detailLine());
    QWidget::update();
}

QString Missed::nameLine() const
{
    const CallInfo* call = callInfoOf(m_activity);
    const QString name = call ? call->name : m_activity.subtitle.value_or(QString());
    return name.isEmpty() ? QStringLiteral("Unknown caller") : name;
}

QString Missed::detailLine() const
{
    QStringList parts{QStringLiteral("Missed call")};
    if (const CallInfo* call = callInfoOf(m_activity); call && call->detail)
        parts << *call->detail;
    parts << relativeTimeText(m_activity.createdAt, m_env.clock());
    return parts.join(QStringLiteral(" \u00B7 "));
}

void Missed::resizeEvent(QResizeEvent*)
{
    m_back->setGeometry(QRect(18, 5, 22, 22));
    const double body = 32 + 10;
    m_avatar->setGeometry(QRectF(22, body, 52, 52).toRect());
    const double rowY = body + 52 + 12;
    double right = width() - 22;
    for (GlassButton* b : {m_faceTime, m_clear}) {
        if (b->isHidden())
            continue;
        const QSize s = b->sizeHint();
        right -= s.width();
        b->setGeometry(QRectF(right, rowY + (34 - s.height()) / 2.0, s.width(), s.height()).toRect());
        right -= 8;
    }
}

void Missed::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double x = 22 + 52 + 14;
    const double w = std::max(0.0, width() - 22 - x);
    const double body = 32 + 10;
    const QFont nameFont = cardFont(17, QFont::DemiBold);
    const QFont detailFont = cardFont(12, QFont::Normal);
    p.setPen(Qt::white);
    p.setFont(nameFont);
    p.drawText(QRectF(x, body + 5, w, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(nameFont).elidedText(nameLine(), Qt::ElideRight, w));
    p.setPen(callRed());
    p.setFont(detailFont);
    p.drawText(QRectF(x, body + 29, w, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(detailFont).elidedText(detailLine(), Qt::ElideRight, w));
}

} // namespace vesk::CallUI
