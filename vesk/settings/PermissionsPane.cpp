#include "vesk/settings/PermissionsPane.h"

#include "vesk/onboarding/PermissionCenter.h"
#include "vesk/settings/FormSection.h"
#include "vesk/settings/IconTile.h"
#include "vesk/settings/PaneForm.h"
#include "vesk/settings/SettingsHero.h"
#include "vesk/settings/SettingsStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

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
        return {"hand.raised.fill", QColor(10, 132, 255), "So notifications and calls can show up in the notch"};
    case PermissionKind::screenRecording:
        return {"rectangle.dashed.badge.record", QColor(255, 69, 58), "So photos in messages show up, and you can record your screen"};
    case PermissionKind::contacts: return {"person.crop.circle.fill", SettingsStyle::gray, "So you see who’s calling"};
    case PermissionKind::messages: return {"message.fill", QColor(48, 209, 88), "So you can reply to iMessages from the notch"};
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

} // namespace

PermissionsPane::PermissionsPane(PermissionCenter& center, QWidget* parent) : QWidget(parent), m_center(center)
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

    m_status = center.status.observe([this](const auto&) { QTimer::singleShot(0, this, &PermissionsPane::rebuild); });
    m_guiding = center.guiding.observe([this](const auto&) { QTimer::singleShot(0, this, &PermissionsPane::rebuild); });
    center.refresh();
    rebuild();
}

void PermissionsPane::rebuild()
{
    while (QLayoutItem* item = m_rowLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto& status = m_center.status.value();
    for (PermissionKind kind : allPermissionKinds) {
        const KindLook l = look(kind);
        auto* row = new QWidget(m_rows);
        row->setObjectName(toString(kind));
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
        if (kind == PermissionKind::messages && !m_center.messagesUnavailableReason().isEmpty())
            caption = m_center.messagesUnavailableReason();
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
        if (state == PermissionStatus::granted) {
            auto* on = text(QStringLiteral("On"), 12, QFont::DemiBold, SettingsStyle::green, row);
            on->setObjectName(QStringLiteral("state"));
            h->addWidget(on, 0, Qt::AlignVCenter);
        } else if (state == PermissionStatus::whenUsed) {
            auto* later = text(QStringLiteral("Asks when you first reply"), 11, QFont::Normal, SettingsStyle::secondary(*this), row);
            later->setObjectName(QStringLiteral("state"));
            later->setWordWrap(false);
            h->addWidget(later, 0, Qt::AlignVCenter);
        } else {
            auto* allow = new QPushButton(QStringLiteral("Allow"), row);
            allow->setObjectName(QStringLiteral("state"));
            allow->setDefault(true);
            connect(allow, &QPushButton::clicked, this, [this, kind] { m_center.request(kind); });
            h->addWidget(allow, 0, Qt::AlignVCenter);
        }
        m_rowLayout->addWidget(row);
    }
}

} // namespace vesk
