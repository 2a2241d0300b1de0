/*
 * Shows one notification as an open card with two faces: the message with its controls, or the
 * picture alone. rebuild() creates the child widgets for the current face, then place() positions
 * them and fitTexts() prepares the title and message that paintEvent draws directly on the card.
 * Those prepared texts also decide where toolTipAt offers the full wording. A change of level or a
 * change in the stored pictures leads to a full rebuild, while other updates refresh the icon and
 * the texts in place. Clicks leave through the callbacks in m_actions together with the activity's
 * id.
 */
#include "vesk/notifications/views/NotificationDetail.h"

#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/drawing/TextFit.h"
#include "vesk/island/drawing/VeskStyle.h"
#include "vesk/island/views/ClearableRow.h"
#include "vesk/island/views/VeskPressStyle.h"
#include "vesk/notifications/AttachmentStore.h"
#include "vesk/notifications/Celebration.h"
#include "vesk/notifications/NotificationUI.h"
#include "vesk/notifications/views/CelebrationOverlay.h"
#include "vesk/notifications/views/NotificationActionChips.h"
#include "vesk/notifications/views/NotificationAppIcon.h"
#include "vesk/notifications/views/NotificationReplyField.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace vesk {

namespace {

constexpr double kPad = 18;
constexpr double kTopBar = 32;
constexpr int kMessageLines = 3;

// Measuring and warming up share this font, so the face prepared early is the one the card uses.
// messageFontOf serves the drawing as well.
QFont titleFontOf(const QFont& base)
{
    QFont title = base;
    title.setPointSizeF(16);
    title.setWeight(QFont::DemiBold);
    return title;
}

QFont messageFontOf(const QFont& base)
{
    QFont body = base;
    body.setPointSizeF(13);
    body.setWeight(QFont::Medium);
    return body;
}

// A button drawn by a function, scaled while pressed.
class PaintedButton final : public QAbstractButton {
public:
    using Painter = std::function<void(QPainter&, const QRectF&)>;
    // The paint function runs at every repaint and so may read current data, as the picture
    // buttons do.
    PaintedButton(Painter paint, AnimationEngine* engine, QWidget* parent)
        : QAbstractButton(parent)
        , m_paint(std::move(paint))
        , m_press(engine)
    {
        m_press.onChange = [this] { update(); };
        connect(this, &QAbstractButton::pressed, this, [this] { m_press.setPressed(true); });
        connect(this, &QAbstractButton::released, this, [this] { m_press.setPressed(false); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF c = QRectF(rect()).center();
        p.translate(c);
        p.scale(m_press.scale(), m_press.scale());
        p.translate(-c);
        m_paint(p, QRectF(rect()));
    }

private:
    Painter m_paint;
    VeskPressStyle m_press;
};

void paintBackButton(QPainter& p, const QRectF& r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, int(255 * 0.12)));
    p.drawEllipse(r);
    Symbols::paint(p, QStringLiteral("chevron.left"), QRectF(r.center() - QPointF(6, 6), QSizeF(12, 12)),
                   QColor(255, 255, 255, int(255 * 0.75)), Symbols::Weight::semibold);
}

// Largest rectangle with the image's proportions inside the box, centred: a 400 x 200 image in a
// 300 x 300 box becomes 300 x 150, starting 75 down. An empty size has no proportions to keep and
// yields the box.
QRectF fitted(const QSizeF& image, const QRectF& box)
{
    if (image.isEmpty())
        return box;
    const QSizeF s = image.scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.center() - QPointF(s.width() / 2, s.height() / 2), s);
}

// With fill, a 400 x 200 image in a 56 x 56 square is drawn 112 x 56 and the clip takes 28 off
// each side. Without fill the image is stretched to r, so the caller passes a rectangle of
// matching proportions, as fitted() gives.
void paintRounded(QPainter& p, const QRectF& r, double radius, const QImage& image, bool fill)
{
    QPainterPath clip;
    clip.addRoundedRect(r, radius, radius);
    p.save();
    p.setClipPath(clip);
    if (fill) {
        // Fill the square, cropping the longer side.
        const QSizeF s = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(r.center() - QPointF(s.width() / 2, s.height() / 2), s), image);
    } else {
        p.drawImage(r, image);
    }
    p.restore();
}

} // namespace

NotificationDetail::NotificationDetail(const ActivityViewInput& input, const ActivityViewActions& actions,
                                       NotificationViewEnvironment env, QWidget* parent)
    : ActivityView(parent)
    , m_activity(input.activity)
    , m_level(input.level)
    , m_actions(actions)
    , m_env(std::move(env))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The size has to be known before rebuild(), whose place() and fitTexts() work from the width
    // and height. m_env.ui is used without a check here and throughout, so it must be set.
    resize(m_env.ui->detailSize(m_activity, m_level).toSize());
    // A picture arriving while the card is open adds its thumbnail.
    m_pictures = m_env.ui->attachments.images.subscribe([this](const auto&) {
        // Queued, so the rebuild runs later from the event loop on the widget's thread and not
        // inside the store's notification. With the card as context object, the call is dropped if
        // the card is destroyed first.
        QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
    });
    rebuild();
}

// The measured widths are thrown away; the point is to have the fonts and the back arrow's outline
// ready before a card is first opened. A new text style on the card belongs in this list too.
void NotificationDetail::warmUp(const QFont& base)
{
    QFont meta = base;
    meta.setPointSizeF(11);
    // The title, message and meta line, the buttons' face and the text actions' and labels'.
    for (const QFont& face : {titleFontOf(base), messageFontOf(base), meta, VeskStyle::pillTitleFont(),
                              VeskStyle::emphasisFont(), VeskStyle::labelFont()})
        QFontMetricsF(face).horizontalAdvance(QStringLiteral("Open"));
    Symbols::outline(QStringLiteral("chevron.left"), Symbols::Weight::semibold);
}

NotificationDetail::~NotificationDetail() = default;

// A null image when the store has nothing for this activity.
QImage NotificationDetail::picture() const { return m_env.ui->attachments.images.value().value(m_activity.id); }

// Level 1 alone is not enough: without a picture the card falls back to its message face.
// Everything that depends on the face asks this method and not m_level.
bool NotificationDetail::showsPicture() const { return m_level == 1 && !picture().isNull(); }

QString NotificationDetail::metaText() const
{
    const NotificationInfo* info = NotificationUI::infoOf(m_activity);
    // Without notification data the activity's creation time stands in, and without an injected
    // clock the current UTC time.
    const QDateTime date = info ? info->date : m_activity.createdAt;
    const QString time = relativeTimeText(date, m_env.clock ? m_env.clock() : QDateTime::currentDateTimeUtc());
    return info && info->appName ? *info->appName + QStringLiteral(" · ") + time : time;
}

// Only a new level replaces the widgets. Otherwise the buttons, chips and reply field stay as they
// are, and just the icon key and the drawn texts follow the new input.
void NotificationDetail::update(const ActivityViewInput& input)
{
    const bool levelChanged = input.level != m_level;
    m_activity = input.activity;
    m_level = input.level;
    if (levelChanged) {
        rebuild();
    } else {
        if (m_icon) {
            const NotificationInfo* info = NotificationUI::infoOf(m_activity);
            m_icon->setIconKey(info ? NotificationUI::iconKey(*info) : std::nullopt);
        }
        fitTexts();
        // Qualified, because this class's own update(input) hides QWidget's repaint request.
        QWidget::update();
    }
}

// Needs the current width and m_thumbnail, so it runs after either changes. paintEvent and the
// tooltips read the stored result and cannot disagree about what was cut.
void NotificationDetail::fitTexts()
{
    // Cleared first, so the picture face keeps no cut flags and offers no tooltips.
    m_texts = Texts();
    if (showsPicture())
        return;
    const NotificationInfo* info = NotificationUI::infoOf(m_activity);
    const double w = width();
    const double top = kTopBar + 10;
    const double textX = kPad + 40 + 12;
    // A title a wide font makes too long is set smaller first; what still does not fit is cut.
    const QFont title = titleFontOf(font());
    const QString titleText = info ? info->title : m_activity.title;
    const double titleWidth = w - textX - kPad;
    m_texts.titleFont = TextFit::scaledToFit(title, titleText, titleWidth);
    m_texts.title = TextFit::elided(m_texts.titleFont, titleText, titleWidth);
    // Only a shortened title differs from its source; one that fits in a smaller font does not
    // count as cut.
    m_texts.titleCut = m_texts.title != titleText;
    // The height comes from the unscaled font, which keeps the meta line in the same place when
    // the title is set smaller.
    m_texts.titleBox = QRectF(textX, top + 1, titleWidth, QFontMetricsF(title).height());

    // The message: up to three lines beside the thumbnail.
    const QFont body = messageFontOf(font());
    // On a card 360 wide the message gets 324, or 258 beside a thumbnail, which takes 56 plus a
    // gap of 10. place() uses the same 56 and the same top edge.
    const double messageWidth = w - 2 * kPad - (m_thumbnail ? 56 + 10 : 0);
    const QString message = info ? NotificationUI::messageText(*info) : QString();
    const TextFit::Lines lines = TextFit::elidedLines(body, message, messageWidth, kMessageLines);
    m_texts.message = lines.lines;
    m_texts.messageCut = lines.cut;
    m_texts.messageBox = QRectF(kPad, top + 40 + 10, messageWidth, QFontMetricsF(body).lineSpacing() * kMessageLines);
}

// Returns the full text only for a point inside a box whose text was cut, and otherwise an empty
// string, which event() takes as no tooltip.
QString NotificationDetail::toolTipAt(QPointF at) const
{
    const NotificationInfo* info = NotificationUI::infoOf(m_activity);
    if (m_texts.titleCut && m_texts.titleBox.contains(at))
        return info ? info->title : m_activity.title;
    if (m_texts.messageCut && m_texts.messageBox.contains(at) && info)
        return NotificationUI::messageText(*info);
    return {};
}

void NotificationDetail::showEvent(QShowEvent* event)
{
    ActivityView::showEvent(event);
    // The island's panel never takes the focus; the card's cut texts still show their tooltips.
    window()->setAttribute(Qt::WA_AlwaysShowToolTips);
}

bool NotificationDetail::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return ActivityView::event(event);
    // Each cut text offers itself whole where it is drawn, and only there.
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = toolTipAt(help->pos());
    if (tip.isEmpty()) {
        QToolTip::hideText();
        // Ignoring the event lets Qt pass the tooltip request on to the parent widget.
        event->ignore();
        return true;
    }
    // The tip is not empty here, so a point outside the title lies in the message. Qt hides the
    // tooltip once the pointer leaves the given box.
    const QRectF box = m_texts.titleBox.contains(help->pos()) ? m_texts.titleBox : m_texts.messageBox;
    QToolTip::showText(help->globalPos(), TextFit::tooltipText(tip), this, box.toAlignedRect());
    return true;
}

// Replaces every child except a reply field that can stay. The order matters: old widgets go
// first, then the face is chosen and built, then the new set is shown, placed and measured.
void NotificationDetail::rebuild()
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_back, m_icon, m_thumbnail, m_picture, m_chips, m_clear, m_open, m_celebration}) {
        if (w) {
            w->hide();
            // Deferred, because a click on one of these very buttons can lead here while its
            // handler is still running. Hiding it takes it off the card in the meantime.
            w->deleteLater();
        }
    }
    // Cleared at once, since place() and fitTexts() treat a null pointer as a widget this face
    // does not have.
    m_back = m_thumbnail = m_picture = m_clear = m_open = nullptr;
    m_icon = nullptr;
    m_chips = nullptr;
    m_celebration = nullptr;
    // The reply field survives a rebuild of the message face, so a picture arriving midway does
    // not replace the field in use. It is dropped only when the picture takes over the card.
    const bool keepReply = m_reply && !showsPicture();
    if (m_reply && !keepReply) {
        m_reply->hide();
        m_reply->deleteLater();
        m_reply = nullptr;
    }

    // Captured by value in the callbacks below, which therefore keep naming the activity they were
    // built for.
    const QString id = m_activity.id;
    const NotificationInfo* info = NotificationUI::infoOf(m_activity);
    auto setLevel = [this, id](int level) {
        if (m_actions.setDetailLevel)
            m_actions.setDetailLevel(id, level);
    };
    if (showsPicture()) {
        m_back = new PaintedButton(paintBackButton, m_env.engine, this);
        m_back->setAccessibleName(QStringLiteral("Back to the message"));
        connect(m_back, &QAbstractButton::clicked, this, [setLevel] { setLevel(0); });
        m_picture = new PaintedButton([this](QPainter& p, const QRectF& r) {
            // Read again at each repaint, so the button holds no copy of its own. The thumbnail
            // works the same way.
            const QImage image = picture();
            paintRounded(p, fitted(image.size(), r), 14, image, false);
        }, m_env.engine, this);
        m_picture->setAccessibleName(QStringLiteral("Photo"));
        m_picture->setAccessibleDescription(QStringLiteral("Click to go back to the message"));
        connect(m_picture, &QAbstractButton::clicked, this, [setLevel] { setLevel(0); });
    } else {
        m_back = new PaintedButton(paintBackButton, m_env.engine, this);
        m_back->setAccessibleName(QStringLiteral("Back to notifications"));
        connect(m_back, &QAbstractButton::clicked, this, [this, id] {
            if (m_actions.back)
                m_actions.back(id);
        });
        m_icon = new NotificationAppIcon(m_env.ui->appIcon, info ? NotificationUI::iconKey(*info) : std::nullopt, 40, this);
        if (!picture().isNull()) {
            m_thumbnail = new PaintedButton([this](QPainter& p, const QRectF& r) { paintRounded(p, r, 10, picture(), true); },
                                            m_env.engine, this);
            m_thumbnail->setAccessibleName(QStringLiteral("Photo"));
            m_thumbnail->setAccessibleDescription(QStringLiteral("Shows it large"));
            connect(m_thumbnail, &QAbstractButton::clicked, this, [setLevel] { setLevel(1); });
        }
        auto perform = [this, id](const QString& action) {
            if (m_actions.perform)
                m_actions.perform(action, id);
        };
        if (info && m_env.ui->showsChips(m_activity)) {
            // The chip row reads its names from the info it is given, so a copy carries the
            // narrowed list and m_activity keeps the full one.
            NotificationInfo offered = *info;
            offered.appActions = m_env.ui->offeredActions(m_activity);
            m_chips = new NotificationActionChips(offered, perform, m_env.engine, this);
        }
        if (m_env.ui->canReplyInline(m_activity)) {
            // A field kept from the previous build is reused.
            if (!m_reply)
                m_reply = new NotificationReplyField(m_activity, m_actions, m_env, this);
        } else {
            m_clear = CardUI::textAction(QStringLiteral("Clear"), std::nullopt, [perform] { perform(QStringLiteral("clear")); }, this);
            if (m_env.ui->offersOpen(m_activity))
                m_open = CardUI::textAction(info && info->appName ? QStringLiteral("Open ") + *info->appName : QStringLiteral("Open"),
                                            std::nullopt, [perform] { perform(QStringLiteral("open")); }, this);
        }
        const QString message = info ? NotificationUI::messageText(*info) : QString();
        if (const auto kind = Celebration::detect(message)) {
            // One run at full strength. Each rebuild of the message face makes a new overlay,
            // whose time starts at 0 again.
            m_celebration = new CelebrationOverlay(*kind, false, 1.0, m_env.engine, m_env.motionReducedQuery(), this);
            // Below its siblings, so the buttons stay on top of the particles. The title and
            // message are painted by the card itself and so lie beneath them.
            m_celebration->lower();
        }
    }
    // Children added to a parent that is already visible stay hidden until shown explicitly.
    for (QWidget* w : std::initializer_list<QWidget*>{m_back, m_icon, m_thumbnail, m_picture, m_chips, m_reply, m_clear, m_open, m_celebration})
        if (w)
            w->show();
    place();
    fitTexts();
    QWidget::update();
}

// The icon and thumbnail hang from the top, while the controls stack upward from the bottom: each
// one takes its height plus a gap of 10 off `bottom`. With h = 200 and a Clear button 20 high,
// bottom goes from 182 to 152, and the chips span 124 to 152.
void NotificationDetail::place()
{
    const double w = width();
    const double h = height();
    if (m_back)
        m_back->setGeometry(QRectF(kPad, (kTopBar - 22) / 2, 22, 22).toRect());
    if (m_celebration)
        m_celebration->setGeometry(rect());
    if (m_picture) {
        m_picture->setGeometry(QRectF(kPad, kTopBar + 6, w - 2 * kPad, h - kTopBar - 6 - kPad).toRect());
        // The picture face has only the back button and the picture, so nothing is left to place.
        return;
    }
    const double top = kTopBar + 10;
    if (m_icon)
        m_icon->setGeometry(int(kPad), int(top), 40, 40);
    if (m_thumbnail)
        m_thumbnail->setGeometry(int(w - kPad - 56), int(top + 40 + 10), 56, 56);
    double bottom = h - kPad;
    if (m_reply) {
        const double fieldHeight = NotificationReplyField::height(true);
        m_reply->setGeometry(QRectF(kPad, bottom - fieldHeight, w - 2 * kPad, fieldHeight).toRect());
        bottom -= fieldHeight + 10;
    }
    if (m_clear) {
        // Right-aligned: Clear, then Open when something can come forward.
        const QSize clearSize = m_clear->sizeHint();
        // With w = 360 the right edge is 342; an Open button 80 wide starts at 262, and Clear then
        // ends at 254. Without Open, Clear takes the edge itself.
        double right = w - kPad;
        if (m_open) {
            const QSize openSize = m_open->sizeHint();
            m_open->setGeometry(int(right - openSize.width()), int(bottom - openSize.height()), openSize.width(), openSize.height());
            right = m_open->x() - 8;
        }
        m_clear->setGeometry(int(right - clearSize.width()), int(bottom - clearSize.height()), clearSize.width(), clearSize.height());
        bottom -= clearSize.height() + 10;
    }
    if (m_chips)
        m_chips->setGeometry(QRectF(kPad, bottom - NotificationActionChips::rowHeight, w - 2 * kPad, NotificationActionChips::rowHeight).toRect());
}

void NotificationDetail::resizeEvent(QResizeEvent*)
{
    place();
    // The title's and message's widths follow the card's, so both are cut and wrapped anew.
    fitTexts();
}

void NotificationDetail::paintEvent(QPaintEvent*)
{
    // The picture button covers this face; the card draws no text under it.
    if (showsPicture())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::white);
    p.setFont(m_texts.titleFont);
    p.drawText(m_texts.titleBox, Qt::AlignLeft | Qt::AlignVCenter, m_texts.title);
    const double metaTop = m_texts.titleBox.bottom() + 1;
    QFont meta = font();
    meta.setPointSizeF(11);
    p.setFont(meta);
    p.setPen(QColor(255, 255, 255, int(255 * 0.62)));
    const QFontMetricsF metaMetrics(meta);
    // The meta line is put together and cut at each repaint, since its relative time changes while
    // the card stays open. It is not part of m_texts and has no tooltip.
    p.drawText(QRectF(m_texts.titleBox.left(), metaTop, m_texts.titleBox.width(), metaMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               metaMetrics.elidedText(metaText(), Qt::ElideRight, m_texts.titleBox.width()));

    const QFont body = messageFontOf(font());
    p.setFont(body);
    p.setPen(Qt::white);
    const double lineSpacing = QFontMetricsF(body).lineSpacing();
    QRectF line(m_texts.messageBox.topLeft(), QSizeF(m_texts.messageBox.width(), lineSpacing));
    for (const QString& text : m_texts.message) {
        // The breaks were already chosen in fitTexts(), so each string is drawn as one line and
        // the box moves down by one line spacing.
        p.drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        line.translate(0, lineSpacing);
    }
}

} // namespace vesk
