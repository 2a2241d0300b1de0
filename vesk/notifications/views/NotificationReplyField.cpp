/*
 * Lets the user answer a notification from its card, with typed text or a suggestion chip. Both
 * ways end in send(), which sets m_sending, starts the plane's flight and schedules the "reply:"
 * action. The outcome is not returned there: it shows up in the reply status, and the subscription
 * to it queues refresh(). refresh() asks rowState() which of the three reply rows to show, then
 * has place() lay them out. After a failure, retry() undoes what send() and choose() set, so the
 * same field can send again.
 */
#include "vesk/notifications/views/NotificationReplyField.h"

#include "vesk/island/drawing/GlassButton.h"
#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/views/ClearableRow.h"
#include "vesk/island/views/VeskPressStyle.h"
#include "vesk/notifications/NotificationTrace.h"
#include "vesk/notifications/NotificationUI.h"
#include "vesk/notifications/ReplyStatus.h"
#include "vesk/notifications/ReplySuggestions.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

namespace vesk {

namespace {

const QColor kGreen(48, 209, 88);
const QColor kBlue(10, 132, 255);

// The round send button: an arrow that turns into a paper plane, which flies up and right and fades.
class SendButton final : public QAbstractButton {
public:
    // The button keeps no state of its own about the reply: each paint reads text, sending and
    // plane from the field, so the field must call update() on it when one of these changes.
    SendButton(const NotificationReplyField& field, AnimationEngine* engine, QWidget* parent)
        : QAbstractButton(parent)
        , m_field(field)
        , m_press(engine)
    {
        setAccessibleName(QStringLiteral("Send"));
        setFixedSize(32, 32);
        m_press.onChange = [this] { update(); };
        connect(this, &QAbstractButton::pressed, this, [this] { m_press.setPressed(true); });
        connect(this, &QAbstractButton::released, this, [this] { m_press.setPressed(false); });
    }
    double flight = 0; // 0 resting, 1 flown off

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center();
        // Scaling between the two translations keeps the centre fixed, so a pressed button shrinks
        // in place and not toward its top left corner.
        p.translate(c);
        p.scale(m_press.scale(), m_press.scale());
        p.translate(-c);
        // A chosen suggestion never enters the text field, so isSending() is what keeps the disc
        // blue while that reply is on its way.
        const bool live = !m_field.text().trimmed().isEmpty() || m_field.isSending();
        p.setPen(Qt::NoPen);
        p.setBrush(live ? kBlue : QColor(255, 255, 255, int(255 * 0.12)));
        p.drawEllipse(QRectF(rect()));
        p.save();
        // Only the symbol flies; the disc is already painted. Halfway, at flight 0.5, the plane is
        // 8 px right and 8 px up, at 0.8 of its size and half opaque; at 1 it is invisible.
        p.translate(16 * flight, -16 * flight);
        const double scale = 1 - 0.4 * flight;
        p.translate(c);
        p.scale(scale, scale);
        p.translate(-c);
        p.setOpacity(1 - flight);
        Symbols::paint(p, m_field.planeShown() ? QStringLiteral("paperplane.fill") : QStringLiteral("arrow.up"),
                       QRectF(c - QPointF(7, 7), QSizeF(14, 14)), Qt::white, Symbols::Weight::bold);
        p.restore();
    }

private:
    const NotificationReplyField& m_field;
    VeskPressStyle m_press;
};

// The mark of generated suggestions.
class SparklesMark final : public QWidget {
public:
    explicit SparklesMark(QWidget* parent)
        : QWidget(parent)
    {
        setAccessibleName(QStringLiteral("Suggested by Apple Intelligence"));
        setFixedSize(14, int(NotificationReplyField::suggestionRowHeight));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        Symbols::paint(p, QStringLiteral("sparkles"), QRectF(1.5, (height() - 11) / 2.0, 11, 11), QColor(255, 255, 255, int(255 * 0.55)),
                       Symbols::Weight::semibold);
    }
};

} // namespace

// env.ui is dereferenced without a check and must be set. m_flight reads the engine from m_env and
// not from the parameter, which has been moved from by then; this relies on m_env being declared
// before m_flight.
NotificationReplyField::NotificationReplyField(const Activity& activity, const ActivityViewActions& actions,
                                               NotificationViewEnvironment env, QWidget* parent)
    : QWidget(parent)
    , m_activity(activity)
    , m_actions(actions)
    , m_env(std::move(env))
    , m_flight(m_env.engine)
{
    setAttribute(Qt::WA_TranslucentBackground);
    const NotificationInfo* info = NotificationUI::infoOf(activity);
    m_message = info ? NotificationUI::messageText(*info) : QString();
    m_sender = info ? info->title : QString();
    // Also names the "Open" button, which reads "Open App" when the activity carries no
    // application name.
    m_appName = info && info->appName ? *info->appName : QStringLiteral("App");

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->installEventFilter(this);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    m_chipRow = new QWidget;
    m_chipRow->setAttribute(Qt::WA_TranslucentBackground);
    m_scroll->setWidget(m_chipRow);

    m_input = new QWidget(this);
    m_input->setAttribute(Qt::WA_TranslucentBackground);
    m_field = new QLineEdit(m_input);
    m_field->setFrame(false);
    m_field->setPlaceholderText(QStringLiteral("Reply"));
    QFont font = m_field->font();
    font.setPointSizeF(13);
    m_field->setFont(font);
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, int(255 * 0.7)));
    m_field->setPalette(palette);
    m_field->setAttribute(Qt::WA_TranslucentBackground);
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::returnPressed, this, [this] { send(m_field->text()); });
    // Keeps the send button's enabled state in step with the text, whether it was typed or put in
    // by setText().
    connect(m_field, &QLineEdit::textChanged, this, [this] { refresh(); });
    auto* sendButton = new SendButton(*this, m_env.engine, m_input);
    m_send = sendButton;
    connect(m_send, &QAbstractButton::clicked, this, [this] { send(m_field->text()); });
    // Captures the typed pointer, since m_send is a plain QAbstractButton and has no flight to
    // set.
    m_flight.onChange = [sendButton](double v) {
        sendButton->flight = v;
        sendButton->update();
    };

    m_failure = new QLabel(this);
    m_failure->setWordWrap(true);
    QFont small = m_failure->font();
    small.setPointSizeF(12);
    m_failure->setFont(small);
    m_failure->setStyleSheet(QStringLiteral("color: rgba(255,255,255,158); background: transparent;"));
    m_retry = CardUI::textAction(QStringLiteral("Retry"), std::nullopt, [this] { retry(); }, this);
    m_open = CardUI::textAction(QStringLiteral("Open ") + m_appName, std::nullopt, [this] {
        if (m_actions.perform)
            m_actions.perform(QStringLiteral("open"), m_activity.id);
    }, this);

    // Shown: generated replies are asked for (once per activity), and the reply row takes the
    // outcome of an earlier opening: a failure keeps its text, anything else is forgotten.
    NotificationUI& ui = *m_env.ui;
    // Restoring a failed text changes the field and so runs refresh() at once through textChanged.
    // The failure label and both buttons must therefore exist before this point.
    ui.suggestions.request(m_activity.id, m_message, m_sender, {});
    const auto state = ui.status.states.value().constFind(m_activity.id);
    if (state != ui.status.states.value().cend() && std::holds_alternative<ReplyStatus::Failed>(*state))
        m_field->setText(ui.status.texts.value(m_activity.id));
    else
        ui.status.clearState(m_activity.id);
    if (m_env.scheduler)
        m_focusStep = m_env.scheduler->schedule(0.25, [this] { m_field->setFocus(Qt::OtherFocusReason); });

    // The queued call runs at the next turn of the event loop, not inside whatever changed the
    // status, and Qt drops it if this widget is gone by then. It ignores the published value,
    // because refresh() reads the current one itself.
    m_statesWatch = ui.status.states.subscribe([this](const auto&) { QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection); });
    m_smartWatch = ui.suggestions.smart.subscribe([this](const auto&) { QMetaObject::invokeMethod(this, [this] { rebuildChips(); refresh(); }, Qt::QueuedConnection); });
    rebuildChips();
    refresh();
}

NotificationReplyField::~NotificationReplyField()
{
    // Lets a scheduled reply go out after the card has closed; its lambda doesn't touch this
    // widget. The focus step does use this widget, so it is not detached.
    m_sendStep.detach();
    // Without this, a card closed under the pointer would leave the listener believing that the
    // chips are still hovered.
    if (m_hovered && m_env.chipsHovered)
        m_env.chipsHovered(false);
}

// Smart replies come first and are not cut; quick ones only fill up to three. Smart [A] with quick
// [A, B, C, D] gives [A, B, C]. With four smart replies 3 - 4 is -1, which mid() would take as "to
// the end", so the count is held at 0 and no quick reply is added.
QStringList NotificationReplyField::suggestions(const QStringList& smart, const QStringList& quick)
{
    QStringList extra;
    for (const QString& q : quick)
        if (!smart.contains(q))
            extra << q;
    return smart + extra.mid(0, std::max<qsizetype>(0, 3 - smart.size()));
}

QStringList NotificationReplyField::suggestions() const
{
    return suggestions(m_env.ui->suggestions.smart.value().value(m_activity.id), ReplySuggestions::quickReplies(m_message));
}

QString NotificationReplyField::text() const { return m_field->text(); }
void NotificationReplyField::setText(const QString& text) { m_field->setText(text); }

// Blank text and a second call during a send are ignored. m_sending stays set after the action has
// run; retry() is what clears it.
void NotificationReplyField::send(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || m_sending)
        return;
    m_sending = true;
    m_plane = true;
    const bool reduced = m_env.motionReduced();
    if (!reduced) {
        m_flown = true;
        // The flight starts after 0.14 s and takes 0.26 s, ending at 0.40 s, so the action below
        // goes out at 0.38 s, as the plane vanishes. With reduced motion the plane only appears,
        // and the wait is 0.15 s.
        m_flight.animateTo(1.0, Animation::easeIn(0.26).delayed(0.14));
    }
    const QString action = QStringLiteral("reply:") + trimmed;
    if (m_env.scheduler) {
        // The send owns copies of all it uses: once the user chose to send, closing the card
        // before the plane has flown must not lose the reply.
        m_sendStep = m_env.scheduler->schedule(reduced ? 0.15 : 0.38, [perform = m_actions.perform, id = m_activity.id, action] {
            if (perform)
                perform(action, id);
        });
    }
    refresh();
}

void NotificationReplyField::choose(const QString& suggestion)
{
    // Must be set before send(): the refresh() in there asks suggestionRowShown(), which keeps the
    // row during a send only if a suggestion was chosen.
    m_chosen = suggestion;
    rebuildChips();
    send(suggestion);
}

// Brings back the input with the text in it but sends nothing; the user still has to press Send or
// Return.
void NotificationReplyField::retry()
{
    m_sending = false;
    m_chosen.reset();
    m_plane = false;
    m_flown = false;
    m_flight.setImmediately(0);
    // A failed suggestion never reached the field: put the failed text there, so Retry can resend it.
    if (m_field->text().isEmpty())
        m_field->setText(m_env.ui->status.texts.value(m_activity.id));
    m_env.ui->status.clearState(m_activity.id);
    rebuildChips();
    refresh();
}

bool NotificationReplyField::suggestionRowShown() const
{
    // Any recorded outcome hides the row, and so does a typed reply on its way. While a chosen
    // suggestion is being sent the row stays, to show its checkmark.
    return !m_env.ui->status.states.value().contains(m_activity.id) && !(m_sending && !m_chosen);
}

QString NotificationReplyField::rowState() const
{
    // No entry for the activity means that no outcome is known yet, so the input stays, also
    // during a send. An entry other than Sent counts as failed.
    const auto state = m_env.ui->status.states.value().constFind(m_activity.id);
    if (state == m_env.ui->status.states.value().cend())
        return QStringLiteral("input");
    return std::holds_alternative<ReplyStatus::Sent>(*state) ? QStringLiteral("sent") : QStringLiteral("failed");
}

void NotificationReplyField::rebuildChips()
{
    const QStringList texts = suggestions();
    // A chip may be the sender of the click that got here: it goes at the next turn.
    for (GlassButton* chip : std::as_const(m_chips)) {
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();
    if (m_sparkles) {
        // deleteLater() leaves the old mark alive until the next turn, so it is hidden now to keep
        // it from showing through the new row.
        m_sparkles->hide();
        m_sparkles->deleteLater();
        m_sparkles = nullptr;
    }
    int x = 0;
    if (m_env.ui->suggestions.smart.value().contains(m_activity.id)) {
        m_sparkles = new SparklesMark(m_chipRow);
        m_sparkles->move(0, 0);
        m_sparkles->show();
        // The mark is 14 wide, so with the gap of 6 the first chip starts at 20; without the mark
        // it starts at 0.
        x += m_sparkles->width() + 6;
    }
    for (const QString& t : texts) {
        auto* chip = new GlassButton(t, m_chipRow);
        QFont f = chip->font();
        f.setPointSizeF(12);
        f.setWeight(QFont::Medium);
        chip->setFont(f);
        // Compares with an optional: as long as nothing is chosen, this is false for every chip.
        const bool isChosen = m_chosen == t;
        if (isChosen) {
            chip->setTint(kGreen);
            chip->setSymbol(QStringLiteral("checkmark"));
        }
        if (m_chosen && !isChosen) {
            auto* dim = new QGraphicsOpacityEffect(chip);
            dim->setOpacity(0.4);
            chip->setGraphicsEffect(dim);
        }
        // Once one suggestion is chosen the whole row is disabled, the chosen chip included, so a
        // second click can't start another reply.
        chip->setEnabled(!m_chosen);
        connect(chip, &QAbstractButton::clicked, this, [this, t] { choose(t); });
        chip->resize(chip->sizeHint());
        chip->move(x, int((suggestionRowHeight - chip->height()) / 2));
        // Qt doesn't show a child that is added to an already visible parent, so each new chip
        // needs its own show().
        chip->show();
        x += chip->width() + 6;
        m_chips << chip;
    }
    // x ends with a gap after the last item, taken off here. With no chips and no mark it would be
    // -6, so the row keeps a width of at least 1.
    m_chipRow->resize(std::max(x - 6, 1), int(suggestionRowHeight));
}

// Brings all the widgets in line with the current state; safe to repeat, as it changes neither the
// reply nor its status.
void NotificationReplyField::refresh()
{
    const QString state = rowState();
    m_scroll->setVisible(suggestionRowShown());
    m_input->setVisible(state == QLatin1String("input"));
    m_field->setEnabled(!m_sending);
    m_send->setEnabled(!m_sending && !m_field->text().trimmed().isEmpty());
    const bool failed = state == QLatin1String("failed");
    m_failure->setVisible(failed);
    m_retry->setVisible(failed);
    m_open->setVisible(failed && m_env.ui->offersOpen(m_activity));
    if (failed) {
        const auto& s = m_env.ui->status.states.value().value(m_activity.id);
        m_failure->setText(std::get<ReplyStatus::Failed>(s).text);
    }
    // Comes after the visibility changes, because place() works out its positions from which
    // widgets are shown.
    place();
    m_send->update();
    update();
}

void NotificationReplyField::place()
{
    const int w = width();
    m_scroll->setGeometry(0, 0, w, int(suggestionRowHeight));
    // With suggestions the reply row starts at 30 + 8 = 38, without them at 0. paintEvent()
    // repeats this sum, and the two must agree or the capsule leaves its text field.
    const int rowY = m_scroll->isVisible() ? int(suggestionRowHeight + 8) : 0;
    m_input->setGeometry(0, rowY, w, int(replyRowHeight));
    m_send->move(w - 32, 0);
    // At a width of 300 the capsule spans 0 to 260 and the text 12 to 248, an inset of 12 at both
    // ends; the send button follows at 268, after a gap of 8.
    m_field->setGeometry(12, 0, std::max(0, w - 32 - 8 - 24), int(replyRowHeight));
    const int retryW = m_retry->sizeHint().width();
    // Right-aligned: Retry, then Open when something can come forward.
    const int openW = m_open->isHidden() ? 0 : m_open->sizeHint().width() + 8;
    m_open->setGeometry(w - openW + 8, rowY + (int(replyRowHeight) - m_open->sizeHint().height()) / 2, std::max(0, openW - 8),
                        m_open->sizeHint().height());
    // The order matters: Retry takes its y from Open, and the failure text ends 8 px before Retry.
    // If Open is 60 wide, openW is 68 and Retry ends 8 px to its left; if Open is hidden, Retry
    // moves to the right edge.
    m_retry->setGeometry(w - openW - retryW, m_open->y(), retryW, m_open->sizeHint().height());
    m_failure->setGeometry(0, rowY - 4, std::max(0, m_retry->x() - 8), int(replyRowHeight) + 8);
}

void NotificationReplyField::resizeEvent(QResizeEvent*) { place(); }

// Paints only what no child widget draws: the capsule behind the input, or the "Sent" line. A
// failure is shown by the label and its buttons, so nothing is drawn for it.
void NotificationReplyField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QString state = rowState();
    const int rowY = m_scroll->isVisible() ? int(suggestionRowHeight + 8) : 0;
    if (state == QLatin1String("input")) {
        // The field's capsule.
        const QRectF capsule(0.5, rowY + 0.5, width() - 32 - 8 - 1, replyRowHeight - 1);
        p.setPen(QPen(QColor(255, 255, 255, int(255 * 0.12)), 1));
        p.setBrush(QColor(255, 255, 255, int(255 * 0.10)));
        p.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    } else if (state == QLatin1String("sent")) {
        QFont f = font();
        f.setPointSizeF(13);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        // Centres the 15 px checkmark in the 32 px row, 8.5 px from its top; the text starts at
        // 21, leaving a gap of 6.
        const double y = rowY + (replyRowHeight - 15) / 2;
        Symbols::paint(p, QStringLiteral("checkmark.circle.fill"), QRectF(0, y, 15, 15), kGreen, Symbols::Weight::semibold);
        p.setPen(kGreen);
        p.drawText(QRectF(21, rowY, width() - 21, replyRowHeight), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Sent"));
    }
}

bool NotificationReplyField::eventFilter(QObject* watched, QEvent* event)
{
    // Focus-in comes only once the panel holds the keyboard too: from here typing reaches the field.
    if (watched == m_field && event->type() == QEvent::FocusIn)
        Trace::replyFieldFocused(m_appName);
    // Hide counts as leaving, so a row that vanishes under the pointer doesn't stay hovered.
    // Comparing with m_hovered reports changes only: a Hide after a Leave says nothing more.
    if (watched == m_scroll && (event->type() == QEvent::Enter || event->type() == QEvent::Leave || event->type() == QEvent::Hide)) {
        const bool hovered = event->type() == QEvent::Enter;
        if (hovered != m_hovered) {
            m_hovered = hovered;
            if (m_env.chipsHovered)
                m_env.chipsHovered(hovered);
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString NotificationReplyField::messageText() const { return m_message; }

} // namespace vesk
