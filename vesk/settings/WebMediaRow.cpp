/*
 * Shows one browser's opt-in as a switch with a caption beneath it, and keeps both in step with
 * the provider the row shares. The constructor lays out the widgets, subscribes to the opt-in and
 * the status, and ends with a first refresh(). After that a click just asks the source to change,
 * and a published change queues another refresh(), which reads the whole state again from the
 * source. The caption's words come from two static functions that depend on nothing but their
 * arguments.
 */
#include "vesk/settings/WebMediaRow.h"

#include "vesk/settings/SettingSwitch.h"
#include "vesk/settings/SettingsStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vesk {

using Status = BrowserVideoProvider::Status;

WebMediaRow::WebMediaRow(std::shared_ptr<BrowserVideoProvider> source, QWidget* parent)
    : QWidget(parent), m_source(std::move(source))
{
    setObjectName(QStringLiteral("webMediaRow"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 4, 0, 4);
    stack->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* name = new QLabel(m_source->browser().name, this);
    name->setObjectName(QStringLiteral("rowTitle"));
    name->setTextFormat(Qt::PlainText);
    SettingsStyle::styleLabel(*name, 13, QFont::Medium);
    line->addWidget(name, 1);
    m_switch = new SettingSwitch(this);
    m_switch->setObjectName(QStringLiteral("webMedia.") + m_source->browser().bundleID);
    line->addWidget(m_switch, 0, Qt::AlignVCenter);
    stack->addLayout(line);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("webMediaCaption"));
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setWordWrap(true);
    SettingsStyle::styleLabel(*m_caption, 11, QFont::Normal, SettingsStyle::secondary(*this));
    stack->addWidget(m_caption);

    // A click asks the source; the switch then shows what the source publishes.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) {
        // The button has already flipped itself when clicked arrives, so this puts the stored
        // opt-in back; setChecked() does not emit clicked, so the handler is not entered again.
        // Opting in is queued and runs after the handler has returned, opting out runs at once.
        m_switch->setChecked(m_source->isOptedIn().value());
        if (on)
            QMetaObject::invokeMethod(this, [this] { m_source->optIn(); }, Qt::QueuedConnection);
        else
            m_source->optOut();
    });
    // The source announces before it stores: read it on the next turn.
    const auto later = [this](const auto&) { QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection); };
    // One callback serves both publishers and ignores the value it is handed. The row is the
    // context of the queued call, so Qt drops a call still waiting when the row is destroyed.
    m_subscriptions.push_back(m_source->isOptedIn().subscribe(later));
    m_subscriptions.push_back(m_source->status().subscribe(later));
    refresh();
}

WebMediaRow::~WebMediaRow() = default;

std::optional<QString> WebMediaRow::statusCaption(Status status, const QString& name, const QString& javaScriptSetting)
{
    switch (status) {
    case Status::off: return std::nullopt;
    case Status::needsPermission:
        return QStringLiteral("Allow vesk to control ") + name
               + QStringLiteral(" when macOS asks (Privacy & Security \u203a Automation).");
    case Status::needsJavaScript: return QStringLiteral("Turn on: ") + javaScriptSetting;
    case Status::active: return QStringLiteral("Working.");
    case Status::notRunning: return QStringLiteral("Works while ") + name + QStringLiteral(" is open.");
    }
    // Reached for a status without a case above; having no default label lets the compiler warn
    // when a new one is left out.
    return std::nullopt;
}

QString WebMediaRow::unavailableCaption(const QString& name)
{
    return QStringLiteral("This desktop has no script runner to read ") + name
           + QStringLiteral("\u2019s tabs; what it reports over MPRIS still shows in the island.");
}

QString WebMediaRow::caption() const
{
    // Asks isHidden() because isVisible() would also be false while the row's window is not shown
    // yet.
    return m_caption->isHidden() ? QString() : m_caption->text();
}

void WebMediaRow::refresh()
{
    const VideoBrowser& browser = m_source->browser();
    const bool readable = m_source->unavailableReason().isEmpty();
    m_switch->setEnabled(readable);
    // A browser that cannot be read shows as off even if its opt-in is stored; the stored value
    // stays as it is.
    m_switch->setChecked(readable && m_source->isOptedIn().value());
    std::optional<QString> text;
    if (!readable)
        text = unavailableCaption(browser.name);
    else if (m_source->isOptedIn().value())
        text = statusCaption(m_source->status().value(), browser.name, browser.javaScriptSetting);
    // A readable browser that is not opted in leaves text without a value, as does the status
    // "off"; the label is then hidden and takes no room in the layout.
    m_caption->setText(text.value_or(QString()));
    m_caption->setVisible(text.has_value());
}

} // namespace vesk
