/*
 * Shows each feature's status, what it needs and, where a permission is missing, a button to its
 * privacy settings. The pane gathers service state into inputs(), lets StatusRules derive feature
 * groups from it, and render() rebuilds the whole form from those groups. Registry and volume key
 * changes queue a render, while activation of the application rechecks permissions and renders if
 * they differ. Rows keep no state between renders, so anything lasting must live in the pane or
 * its services.
 */
#include "vesk/settings/CapabilitiesPane.h"

#include "vesk/core/AppleEvents.h"
#include "vesk/core/CapabilityRegistry.h"
#include "vesk/music/BrowserVideoProvider.h"
#include "vesk/settings/FeatureSwitch.h"
#include "vesk/settings/FormSection.h"
#include "vesk/settings/IconTile.h"
#include "vesk/settings/PaneForm.h"
#include "vesk/settings/SettingsHero.h"
#include "vesk/settings/SettingsStyle.h"
#include "vesk/settings/SettingsTrace.h"
#include "vesk/onboarding/PermissionCenter.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <map>

namespace vesk {

namespace {

using S = Feature::Status;

struct ChipLook {
    QColor dot;
    QColor text;
    QColor fill;
};

// Picks the chip's colours from the status kind. The dot and text share a colour except for off
// and unavailable, which pair a gray dot with the secondary text colour of the given widget.
ChipLook chipLook(const S& status, const QWidget& w)
{
    auto faint = [](QColor c) {
        c.setAlphaF(0.14);
        return c;
    };
    switch (status.kind) {
    case S::Case::needs: return {SettingsStyle::orange, SettingsStyle::orange, faint(SettingsStyle::orange)};
    case S::Case::later: return {SettingsStyle::blue, SettingsStyle::blue, faint(SettingsStyle::blue)};
    case S::Case::ready: return {SettingsStyle::green, SettingsStyle::green, faint(SettingsStyle::green)};
    case S::Case::off:
    case S::Case::unavailable: return {SettingsStyle::gray, SettingsStyle::secondary(w), faint(SettingsStyle::gray)};
    }
    // Reached if the kind holds none of the listed values; it gives invalid default colours.
    return {};
}

// The status chip: a dot and a label on a faint capsule, never wrapping.
class Chip final : public QWidget {
public:
    Chip(S status, QWidget* parent) : QWidget(parent), m_status(std::move(status))
    {
        setObjectName(QStringLiteral("chip"));
        setAccessibleName(StatusRules::chipLabel(m_status));
        const QFontMetrics fm(SettingsStyle::font(11, QFont::DemiBold));
        // Width is left margin 9, dot 6, gap 4, the text, and right margin 9: a 50 pixel label
        // gives 78. paintEvent() uses the same numbers and font, so change them together or the
        // label will be cut off.
        setFixedSize(9 + 6 + 4 + fm.horizontalAdvance(StatusRules::chipLabel(m_status)) + 9, fm.height() + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ChipLook l = chipLook(m_status, *this);
        p.setPen(Qt::NoPen);
        p.setBrush(l.fill);
        // A radius of half the height makes both ends full semicircles.
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setBrush(l.dot);
        p.drawEllipse(QRectF(9, height() / 2.0 - 3, 6, 6));
        p.setPen(l.text);
        p.setFont(SettingsStyle::font(11, QFont::DemiBold));
        // The text starts at 19, which is the margin, dot and gap added up.
        p.drawText(QRectF(19, 0, width() - 19, height()), Qt::AlignVCenter | Qt::AlignLeft, StatusRules::chipLabel(m_status));
    }

private:
    S m_status;
};

// A tile standing in for an application icon, or the icon itself, desaturated when off.
class FeatureIcon final : public QWidget {
public:
    FeatureIcon(const Feature& f, QIcon appIcon, QWidget* parent) : QWidget(parent), m_feature(f), m_icon(std::move(appIcon))
    {
        setFixedSize(26, 26);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const bool dim = m_feature.status.kind == S::Case::off || m_feature.status.kind == S::Case::unavailable;
        if (!m_icon.isNull()) {
            // Requested in device pixels: at a ratio of 2 this asks for 60 × 60, which is then
            // drawn into 30 × 30 logical units and stays sharp.
            QImage image = m_icon.pixmap(QSize(30, 30) * devicePixelRatioF()).toImage();
            if (dim)
                image = IconTile::saturated(image, 0.15);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // The target runs from -2 to 28 on a 26 unit widget, so the outer 2 units on each side
            // are clipped.
            p.drawImage(QRectF(-2, -2, 30, 30), image);
            return;
        }
        IconTile::paint(p, QRectF(0, 0, 26, 26), m_feature.symbol, m_feature.tint, dim ? 0.15 : 1.0);
    }

private:
    // A copy, because the list that render() takes the feature from is gone by the time the widget
    // paints.
    Feature m_feature;
    QIcon m_icon;
};

// Application icons by desktop id, read at most once per id for the whole run.
std::map<QString, QIcon>& iconCache()
{
    static std::map<QString, QIcon> cache;
    return cache;
}

// Resolves an application id to an icon through the service callback and the cache. A null icon
// means that none was found, and FeatureIcon then paints the tile instead.
QIcon appIcon(const SettingsServices& services, const std::optional<QString>& id)
{
    if (!id || !services.applicationIcon)
        return {};
    const auto found = iconCache().find(*id);
    if (found != iconCache().end())
        return found->second;
    const auto name = services.applicationIcon(*id);
    // Not cached, so an id without an icon name is asked for again at the next render.
    if (!name)
        return {};
    QIcon icon;
    // The name may be a file path or a theme icon name. A path to a file that does not exist
    // leaves the icon null.
    if (QFileInfo(*name).isAbsolute()) {
        if (QFileInfo(*name).isFile())
            icon = QIcon(*name);
    } else {
        icon = QIcon::fromTheme(*name);
    }
    // Null icons are stored as well, so a missing file or theme icon is not searched for again.
    iconCache()[*id] = icon;
    return icon;
}

} // namespace

CapabilitiesPane::CapabilitiesPane(const SettingsServices& services, QWidget* parent)
    : QWidget(parent), m_services(services)
{
    // The probe comes before the first render so that it already has permission results. Without a
    // permissions service, the checks keep their initial value and refresh() does nothing.
    if (services.permissions) {
        m_checks = Checks::probe(*services.permissions, services.spotifyInstalled);
        m_refresher = std::make_unique<ChecksRefresher>(*services.permissions, services.appleEvents, services.spotifyInstalled);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content = layout;
    render();
    // The render waits for the next event loop turn instead of running inside the notification,
    // since it deletes and recreates the child widgets. Passing the pane as context drops the
    // pending call if the pane is destroyed first.
    if (services.registry)
        m_states = services.registry->states().observe([this](const auto&) { QTimer::singleShot(0, this, &CapabilitiesPane::render); });
    // The volume keys taken or refused while the pane shows.
    if (services.volumeKeys) {
        const auto later = [this] { QTimer::singleShot(0, this, &CapabilitiesPane::render); };
        m_switches.push_back(services.volumeKeys->enabled().observe([later](bool) { later(); }));
        // A service may offer no refusal value, in which case this pointer is null.
        if (const auto* refusal = services.volumeKeys->refusal())
            m_switches.push_back(refusal->observe([later](const QString&) { later(); }));
    }
    // Permissions can change while another application is in front, for example on the privacy
    // page opened by the Allow button, so they are checked again on return.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            refresh();
    });
    refresh();
}

CapabilitiesPane::~CapabilitiesPane() = default;

// Takes a snapshot of everything the status rules depend on. Each service may be absent, and a
// fallback or the field's default then stands in.
StatusRules::Inputs CapabilitiesPane::inputs() const
{
    StatusRules::Inputs in;
    in.checks = m_checks;
    in.registry = m_services.registry;
    // Without a notification service this counts as enabled, whereas missing volume keys count as
    // disabled.
    in.notificationsEnabled = m_services.notifications ? m_services.notifications->enabled().value() : true;
    in.volumeKeysEnabled = m_services.volumeKeys ? m_services.volumeKeys->enabled().value() : false;
    if (m_services.volumeKeys && m_services.volumeKeys->refusal())
        in.volumeKeysRefusal = m_services.volumeKeys->refusal()->value();
    in.volumeKeysReach = m_services.volumeKeysReach;
    in.noFileSending = m_services.noFileSending;
    // Apple's apps exist only where Apple events do: without them there is no Messages to reply
    // through or decline a call with, no Music to script, no browser tab to read.
    in.appleEvents = m_services.appleEvents && m_services.appleEvents->unavailableReason().isEmpty();
    // Name, opt-in and unavailability are read afresh for each source at every render; this
    // constructor observes none of them.
    for (const auto& source : m_services.videoSources)
        in.browsers << StatusRules::BrowserSource{source->browser().name, source->isOptedIn().value(), source->unavailableReason()};
    if (m_services.nowPlayingStatus)
        in.nowPlaying = m_services.nowPlayingStatus();
    return in;
}

void CapabilitiesPane::refresh()
{
    if (!m_refresher)
        return;
    m_refresher->refresh(this, [this](const Checks& checks) {
        // Equal results keep the existing widgets, so returning to the application does not
        // rebuild the form needlessly.
        if (checks == m_checks)
            return;
        m_checks = checks;
        render();
    });
}

void CapabilitiesPane::render()
{
    // Taking an item out of the layout hands over the item but not its widget, so both are
    // deleted. The old form goes at once, together with its rows and buttons, so no pointer to
    // them may be kept across a render.
    while (QLayoutItem* item = m_content->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<FeatureGroup> groups = StatusRules::groups(inputs());
    QList<Feature> all;
    for (const FeatureGroup& g : groups)
        all += g.features;
    // One line per feature that is not ready, made of its name, a colon and its chip label.
    QStringList notReady;
    for (const Feature& f : all)
        if (f.status.kind != S::Case::ready)
            notReady << f.name + QStringLiteral(": ") + StatusRules::chipLabel(f.status);
    // The summary count and these lines together form the traced state. Comparing them with the
    // last one keeps repeated renders with the same outcome out of the trace.
    if (const QStringList traced = QStringList(StatusRules::summaryCount(all)) + notReady; traced != m_traced) {
        m_traced = traced;
        Trace::statusShown(StatusRules::summaryCount(all), notReady);
    }

    auto* form = new PaneForm(QStringLiteral("Capabilities"), this);
    m_content->addWidget(form);
    auto* summary = new QWidget;
    summary->setObjectName(QStringLiteral("summary"));
    auto* s = new QVBoxLayout(summary);
    s->setContentsMargins(0, 0, 0, 0);
    s->setSpacing(2);
    auto* count = new QLabel(StatusRules::summaryCount(all), summary);
    count->setObjectName(QStringLiteral("summaryCount"));
    count->setAlignment(Qt::AlignRight);
    SettingsStyle::styleLabel(*count, 18, QFont::Bold);
    const QString needsLine = StatusRules::summaryNeeds(all);
    auto* needs = new QLabel(needsLine, summary);
    needs->setObjectName(QStringLiteral("summaryNeeds"));
    needs->setAlignment(Qt::AlignRight);
    // The exact text "ready" selects the quiet colour and anything else turns orange, so this
    // comparison must follow any change to the wording in StatusRules.
    SettingsStyle::styleLabel(*needs, 11, QFont::Normal,
                              needsLine == QLatin1String("ready") ? SettingsStyle::secondary(*this) : SettingsStyle::orange);
    s->addWidget(count);
    s->addWidget(needs);
    form->addHero(new SettingsHero(QStringLiteral("Status"), QStringLiteral("What works on this computer right now, and what each feature needs."),
                                   QStringLiteral("square.grid.2x2.fill"), SettingsStyle::orange, summary));

    for (const FeatureGroup& group : groups) {
        FormSection* section = form->addSection();
        section->setHeader(FormSection::tiledHeader(group.title, group.symbol, group.tint, true));
        for (const Feature& f : group.features) {
            auto* row = new QWidget;
            // Naming the row after its feature lets it be found by object name, and the fixed
            // names of its children can then be looked up within it.
            row->setObjectName(f.name);
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 2, 0, 2);
            h->setSpacing(12);
            h->addWidget(new FeatureIcon(f, appIcon(m_services, f.appBundleID), row), 0, Qt::AlignVCenter);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            auto* name = new QLabel(f.name, row);
            SettingsStyle::styleLabel(*name, 13, QFont::Medium);
            auto* detail = new QLabel(StatusRules::detail(f), row);
            detail->setObjectName(QStringLiteral("detail"));
            detail->setWordWrap(true);
            SettingsStyle::styleLabel(*detail, 11, QFont::Normal, SettingsStyle::secondary(*this));
            texts->addWidget(name);
            texts->addWidget(detail);
            // The stretch of 1 gives the texts all spare width, which keeps the button and the
            // fixed-size chip at the right edge.
            h->addLayout(texts, 1);
            h->addSpacing(12);
            // A feature can need something that is not a permission; it then shows its chip
            // without a button.
            if (f.status.kind == S::Case::needs && f.status.permission) {
                auto* allow = new QPushButton(QStringLiteral("Allow…"), row);
                allow->setObjectName(QStringLiteral("allow"));
                // Copied so that the click handler can capture it by value: the feature itself
                // belongs to a list that ends with this render.
                const Permission permission = *f.status.permission;
                connect(allow, &QPushButton::clicked, this, [this, permission] {
                    if (m_services.permissionCenter)
                        m_services.permissionCenter->openPrivacySettings(permission);
                });
                h->addWidget(allow, 0, Qt::AlignVCenter);
            }
            h->addWidget(new Chip(f.status, row), 0, Qt::AlignVCenter);
            section->addRow(row);
        }
    }
}

} // namespace vesk
