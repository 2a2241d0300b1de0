/*
 * Shows one row per permission and keeps the rows in step with the permission center. The
 * constructor builds the form once, subscribes to the center's status and guidance, and fills the
 * rows; later changes go through scheduleRebuild, which runs rebuild from the event loop. rebuild
 * throws the old rows away and makes new ones, so what must survive is kept per kind in members:
 * the state last shown, the last height and the running motion. animateRow uses the old height to
 * move a new row into place. Buttons only call the center; rows change when it publishes.
 */
#include "vesk/settings/PermissionsPane.h"

#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/onboarding/PermissionCenter.h"
#include "vesk/settings/FormSection.h"
#include "vesk/settings/IconTile.h"
#include "vesk/settings/PaneForm.h"
#include "vesk/settings/SettingsHero.h"
#include "vesk/settings/SettingsStyle.h"
#include "vesk/settings/SettingsTrace.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

namespace {

struct KindLook {
    const char* symbol;
    QColor tint;
    const char* reason;
};

KindLook look(PermissionKind kind)
{
    switch (kind) {
    case PermissionKind::accessibility:
        return {"hand.raised.fill", QColor(10, 132, 255), "So notifications and calls can show up in the island"};
    case PermissionKind::screenRecording:
        return {"rectangle.dashed.badge.record", QColor(255, 69, 58), "So photos in messages show up, and you can record your screen"};
    case PermissionKind::contacts: return {"person.crop.circle.fill", SettingsStyle::gray, "So you see who’s calling"};
    case PermissionKind::messages: return {"message.fill", QColor(48, 209, 88), "So you can reply to messages from the island"};
    }
    return {"", {}, ""};
}

QLabel* text(const QString& content, double points, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(content, parent);
    label->setWordWrap(true);
    SettingsStyle::styleLabel(*label, points, weight, color);
    return label;
}

// "On" after a check-mark circle, both in the label's colour.
class OnLabel final : public QLabel {
public:
    static constexpr int symbolSize = 12;
    static constexpr int symbolGap = 4;

    explicit OnLabel(QWidget* parent) : QLabel(QStringLiteral("On"), parent)
    {
        SettingsStyle::styleLabel(*this, 12, QFont::DemiBold, SettingsStyle::green);
        // The left margin of 12 + 4 = 16 pixels moves the word aside for the mark that paintEvent
        // draws there, and the minimum height keeps the 12-pixel mark from being cut off.
        setContentsMargins(symbolSize + symbolGap, 0, 0, 0);
        setMinimumHeight(symbolSize);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(p, QStringLiteral("checkmark.circle.fill"),
                       QRectF(0, (height() - symbolSize) / 2.0, symbolSize, symbolSize),
                       palette().color(QPalette::WindowText), Symbols::Weight::semibold);
    }
};

} // namespace

// A fallback engine is a child of the pane. Qt deletes children in the base class destructor,
// after the members, so the motions in m_motion are gone before the engine they run on.
PermissionsPane::PermissionsPane(PermissionCenter& center, AnimationEngine* engine, QWidget* parent)
    : QWidget(parent)
    , m_center(center)
    , m_engine(engine ? engine : new AnimationEngine({}, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new PaneForm(QStringLiteral("Permissions"), this);
    layout->addWidget(form);
    form->addHero(new SettingsHero(QStringLiteral("Permissions"), QStringLiteral("Each turns on one thing. Nothing leaves this computer."),
                                   QStringLiteral("lock.shield.fill"), QColor(46, 224, 106)));
    FormSection* section = form->addSection();
    m_rows = new QWidget;
    m_rowLayout = new QVBoxLayout(m_rows);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(0);
    section->addRow(m_rows);

    // Both observers only queue a rebuild, so whatever refresh publishes doesn't touch the rows
    // while the constructor is still running; the direct rebuild below fills them at once.
    m_status = center.status.observe([this](const auto&) { scheduleRebuild(); });
    m_guiding = center.guiding.observe([this](const auto&) { scheduleRebuild(); });
    center.refresh();
    rebuild();
}

// Defined here because the header only declares AnimatedValue, and destroying the unique_ptrs in
// m_motion needs the full type.
PermissionsPane::~PermissionsPane() = default;

// A grant usually ends the guidance too: both changes land in one rebuild, so the row moves once.
void PermissionsPane::scheduleRebuild()
{
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    // Waiting for the event loop also lets a click finish: Allow and Cancel sit in rows that
    // rebuild deletes, so rebuilding straight from the center's notice could delete the button
    // inside its own clicked signal. With the pane as context, the call is dropped if the pane is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before rebuilding, so a change published during the rebuild queues another one.
        m_rebuildQueued = false;
        rebuild();
    });
}

void PermissionsPane::rebuild()
{
    // Empties the layout from the front and notes each row's height before deleting it. This is
    // the height the row has now, so one replaced in mid-motion can start its next motion from
    // where it stood. A layout item doesn't own its widget, so both are deleted.
    while (QLayoutItem* item = m_rowLayout->takeAt(0)) {
        if (QWidget* old = item->widget())
            m_heights[PermissionKind(old->property("kind").toInt())] = old->height();
        delete item->widget();
        delete item;
    }
    // Only rows the user saw move; a pane not on screen has no old heights worth keeping.
    const bool animate = !m_shown.empty() && isVisible();
    const auto& status = m_center.status.value();
    QStringList shownStates;
    for (PermissionKind kind : allPermissionKinds) {
        // Messages is the permission to script Apple's Messages: where Apple events don't exist
        // (Linux) there is no such app and nothing to allow, and replies need no permission.
        if (kind == PermissionKind::messages && !m_center.messagesUnavailableReason().isEmpty())
            continue;
        const KindLook l = look(kind);
        auto* row = new QWidget(m_rows);
        row->setObjectName(toString(kind));
        row->setProperty("kind", int(kind));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 8, 0, 8);
        h->setSpacing(14);
        h->addWidget(new IconTile(QString::fromUtf8(l.symbol), l.tint, 34, row), 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(text(title(kind), 14, QFont::DemiBold, {}, row));
        texts->addWidget(text(QString::fromUtf8(l.reason), 12, QFont::Normal, SettingsStyle::secondary(*this), row));
        const auto entry = status.find(kind);
        const std::optional<PermissionStatus> state =
            entry == status.end() ? std::nullopt : std::optional<PermissionStatus>(entry->second);
        QString caption;
        if (state == PermissionStatus::granted && !m_center.gated(kind))
            caption = QStringLiteral("This desktop doesn’t ask for this permission.");
        // Nothing here could ever ask, or what it allows can't work whatever is granted: the row
        // says so instead of promising a question or claiming the permission is on.
        const QString unavailableReason = m_center.unavailableReason(kind);
        const bool unavailable = !unavailableReason.isEmpty();
        if (unavailable)
            caption = unavailableReason;
        if (!caption.isEmpty()) {
            auto* c = text(caption, 11, QFont::Normal, SettingsStyle::secondary(*this), row);
            c->setObjectName(QStringLiteral("caption"));
            texts->addWidget(c);
        }
        if (m_center.guiding.value() == kind) {
            auto* waiting = new QWidget(row);
            waiting->setObjectName(QStringLiteral("waiting"));
            auto* w = new QHBoxLayout(waiting);
            w->setContentsMargins(0, 2, 0, 0);
            w->setSpacing(6);
            auto* spinner = new QProgressBar(waiting);
            spinner->setRange(0, 0);
            spinner->setFixedSize(40, 8);
            spinner->setTextVisible(false);
            w->addWidget(spinner);
            w->addWidget(text(QStringLiteral("Turn on vesk in System Settings — this updates by itself."), 11, QFont::Normal,
                              SettingsStyle::secondary(*this), waiting), 1);
            auto* cancel = new QPushButton(QStringLiteral("Cancel"), waiting);
            connect(cancel, &QPushButton::clicked, this, [this] { m_center.stopGuiding(); });
            w->addWidget(cancel);
            texts->addWidget(waiting);
        }
        h->addLayout(texts, 1);
        h->addSpacing(12);
        // The order of the branches matters: unavailable wins even over granted, so such a row
        // never says On. Whichever view is chosen is named "state", the name animateRow looks up
        // to fade it in.
        if (unavailable || state == PermissionStatus::whenUsed) {
            auto* later = text(unavailable ? QStringLiteral("Not available") : QStringLiteral("Asks when you first reply"), 11,
                               QFont::Normal, SettingsStyle::secondary(*this), row);
            later->setObjectName(QStringLiteral("state"));
            later->setWordWrap(false);
            h->addWidget(later, 0, Qt::AlignVCenter);
            shownStates << title(kind) + QStringLiteral(": ") + later->text();
        } else if (state == PermissionStatus::granted) {
            auto* on = new OnLabel(row);
            on->setObjectName(QStringLiteral("state"));
            h->addWidget(on, 0, Qt::AlignVCenter);
            shownStates << title(kind) + QStringLiteral(": ") + on->text();
        } else {
            auto* allow = new QPushButton(QStringLiteral("Allow"), row);
            shownStates << title(kind) + QStringLiteral(": ") + allow->text();
            allow->setObjectName(QStringLiteral("state"));
            allow->setDefault(true);
            connect(allow, &QPushButton::clicked, this, [this, kind] { m_center.request(kind); });
            h->addWidget(allow, 0, Qt::AlignVCenter);
        }
        m_rowLayout->addWidget(row);

        const RowState shown{m_center.guiding.value() == kind, state};
        const RowState before = m_shown[kind];
        m_shown[kind] = shown;
        // Ending the guidance without a grant changes only the guided flag, so the row moves but
        // its button doesn't fade; a grant changes the status and fades in the new state view too.
        if (animate && shown != before)
            animateRow(kind, row, m_heights[kind], shown.status != before.status);
    }
    if (shownStates != m_traced) {
        m_traced = shownStates;
        Trace::permissionsShown(shownStates);
    }
}

void PermissionsPane::animateRow(PermissionKind kind, QWidget* row, int fromHeight, bool fadeState)
{
    // A later rebuild can delete the row while its motion still runs; these pointers then turn
    // null and the callback does nothing.
    QPointer<QWidget> target(row);
    QPointer<QGraphicsOpacityEffect> fade;
    if (fadeState)
        if (auto* stateView = row->findChild<QWidget*>(QStringLiteral("state"))) {
            fade = new QGraphicsOpacityEffect(stateView);
            fade->setOpacity(0);
            stateView->setGraphicsEffect(fade);
        }
    const int toHeight = row->sizeHint().height();
    auto motion = std::make_unique<AnimatedValue>(m_engine, 0);
    motion->setLocal(true);
    AnimatedValue* self = motion.get(); // owns the callback: never called after it is gone
    motion->onChange = [self, target, fade, fromHeight, toHeight](double p) {
        if (!target)
            return;
        // Reaching 1 isn't enough: a spring can pass through it at speed, and letting the height
        // go then would make the row jump.
        if (p == 1 && self->velocity() == 0) { // settled: the row takes whatever height its content asks for
            target->setMinimumHeight(0);
            target->setMaximumHeight(QWIDGETSIZE_MAX);
        } else {
            target->setFixedHeight(std::max(0, int(std::lround(fromHeight + (toHeight - fromHeight) * p))));
        }
        if (fade)
            fade->setOpacity(std::clamp(p, 0.0, 1.0));
    };
    row->setFixedHeight(std::max(0, fromHeight));
    motion->animateTo(1, VeskMotion::choose(VeskMotion::standard));
    if (!motion->isMoving()) // no engine frames to come: land at once
        motion->onChange(1);
    // Replaces, and so destroys, an earlier motion for this kind. Moving the unique_ptr leaves the
    // object where it is, so self stays valid.
    m_motion[kind] = std::move(motion);
}

} // namespace vesk
