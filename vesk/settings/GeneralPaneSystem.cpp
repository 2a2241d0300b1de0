// The General pane's sections from Clipboard to Diagnostics.
#include "vesk/settings/GeneralPane.h"

#include "vesk/core/Defaults.h"
#include "vesk/island/drawing/Symbols.h"
#include "vesk/onboarding/OnboardingTrace.h"
#include "vesk/platform/FileReveal.h"
#include "vesk/platform/LoginItem.h"
#include "vesk/platform/Permissions.h"
#include "vesk/settings/FeatureSwitch.h"
#include "vesk/settings/FormSection.h"
#include "vesk/settings/GeneralPaneRules.h"
#include "vesk/settings/SettingRows.h"
#include "vesk/settings/SettingSwitch.h"
#include "vesk/settings/SettingsStyle.h"
#include "vesk/settings/WebMediaRow.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace {

// A glyph drawn at a fixed size, for the permission line's check or warning mark.
class Glyph final : public QWidget {
public:
    // The widget keeps its own symbol and colour, since painting happens long after the
    // constructor returns.
    Glyph(QString symbol, QColor color, QWidget* parent) : QWidget(parent), m_symbol(std::move(symbol)), m_color(color)
    {
        setFixedSize(14, 14);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // When the symbol can't be painted, a plain disc in the same colour stands in, so the
        // state still shows. The inset of 1 on each side makes it 12 wide inside the 14 pixel
        // widget and leaves room for the smoothed edge.
        if (!Symbols::paint(p, m_symbol, QRectF(rect()), m_color)) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_color);
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }

private:
    QString m_symbol;
    QColor m_color;
};

// Only joins the path and doesn't look at the disk, so the caller has to check that the log
// exists.
QString diagnosticsLogFile(const QString& folder) { return QDir(folder).filePath(QStringLiteral("diagnostics.log")); }

} // namespace

// A desktop that never asks for Accessibility gets no line claiming it was allowed.
bool GeneralPane::asksForAccessibility() const
{
    // With no permissions object the answer is true, so the line is shown rather than silently
    // left out.
    return !m_services.permissions || m_services.permissions->gates(Permissions::Kind::accessibility);
}

QWidget* GeneralPane::permissionLine(bool granted, const QString& name, std::function<void()> allow)
{
    // A granted permission passes an empty title, which makes stateLine leave out the button, and
    // `allow` is then never called. With the name "Accessibility" the text is "Accessibility
    // allowed" or "Needs Accessibility".
    QWidget* line = stateLine(granted, granted ? name + QStringLiteral(" allowed") : QStringLiteral("Needs ") + name,
                              granted ? QString() : QStringLiteral("Allow…"), std::move(allow));
    line->setObjectName(QStringLiteral("permissionLine"));
    return line;
}

// Builds the line without a parent; the layout or section it is added to takes it over. The glyph,
// label and button are children of the line and go away with it. Callers set their own object name
// on the result.
QWidget* GeneralPane::stateLine(bool good, const QString& text, const QString& buttonTitle, std::function<void()> action)
{
    auto* line = new QWidget;
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new Glyph(good ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.circle.fill"),
                           good ? SettingsStyle::green : SettingsStyle::orange, line));
    auto* label = new QLabel(text, line);
    label->setObjectName(QStringLiteral("stateText"));
    label->setWordWrap(true);
    SettingsStyle::styleLabel(*label, 12);
    h->addWidget(label, 1);
    if (!buttonTitle.isEmpty()) {
        auto* button = new QPushButton(buttonTitle, line);
        // The line is the connection's context, so the action can't fire once the line is gone. An
        // empty action makes the click do nothing instead of throwing.
        connect(button, &QPushButton::clicked, line, [action = std::move(action)] {
            if (action)
                action();
        });
        h->addWidget(button);
    }
    return line;
}

// Falls back to the id in three cases: no lookup function, no name found, or an empty name. A row
// therefore still has text for an app that has since been removed.
QString GeneralPane::appName(const QString& desktopID) const
{
    if (m_services.applicationName)
        if (const auto name = m_services.applicationName(desktopID); name && !name->isEmpty())
            return *name;
    return desktopID;
}

// Files that yield no desktop id are skipped without a message, and ids already listed keep their
// place. With [a] stored and files for a and b chosen, the list becomes [a, b]. The whole list is
// written, not just the additions.
void GeneralPane::addIgnoredApps(const QStringList& chosenFiles)
{
    QStringList ids;
    for (const QString& file : chosenFiles)
        if (const auto id = GeneralPaneRules::desktopIDOfFile(file))
            ids << *id;
    m_ignored = GeneralPaneRules::withIgnored(m_ignored, ids);
    Defaults::standard().write(Pref::clipboardIgnoredApps, m_ignored);
    // The rows exist only once buildClipboard has run; before that, changing the list and the key
    // is enough, because the rows are filled from m_ignored.
    if (m_ignoredRows)
        rebuild(m_ignoredRows);
}

void GeneralPane::stopIgnoring(const QString& desktopID)
{
    const QString id = desktopID; // may be one of the list's own entries
    m_ignored = GeneralPaneRules::withoutIgnored(m_ignored, id);
    Defaults::standard().write(Pref::clipboardIgnoredApps, m_ignored);
    // The call usually comes from the remove button inside the very rows to be made again, so the
    // rebuild waits until the click has been handled. With the pane as context, the timer is
    // dropped if the pane is destroyed first.
    if (m_ignoredRows)
        QTimer::singleShot(0, this, [this] { rebuild(m_ignoredRows); });
}

void GeneralPane::buildClipboard()
{
    // The filler reads m_ignored each time it runs, so changing the list and then calling rebuild
    // is all that's needed to update the rows.
    m_ignoredRows = dynamicRows(m_clipboard, [this](QVBoxLayout* rows) {
        for (const QString& id : m_ignored) {
            auto* row = new QWidget;
            row->setObjectName(id);
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            const QString name = appName(id);
            auto* label = new QLabel(name, row);
            SettingsStyle::styleLabel(*label, 13);
            h->addWidget(label, 1);
            auto* remove = new QToolButton(row);
            remove->setObjectName(QStringLiteral("remove"));
            remove->setAutoRaise(true);
            remove->setText(QStringLiteral("−"));
            // The button shows only a minus sign, so the accessible name has to say which app it
            // belongs to.
            remove->setAccessibleName(QStringLiteral("Stop ignoring ") + name);
            // The id is captured by value: m_ignored is replaced on each change, and a reference
            // into it would dangle.
            connect(remove, &QToolButton::clicked, this, [this, id] { stopIgnoring(id); });
            h->addWidget(remove);
            rows->addWidget(row);
        }
        auto* add = new QPushButton(QStringLiteral("Add App…"));
        add->setObjectName(QStringLiteral("addApp"));
        connect(add, &QPushButton::clicked, this, [this] {
            const QStringList files = QFileDialog::getOpenFileNames(this, QStringLiteral("Add App…"), m_services.applicationsFolder,
                                                                    QStringLiteral("Applications (*.desktop)"));
            // Cancelling the dialog gives an empty list, and then nothing is written and the rows
            // stay as they are.
            if (!files.isEmpty())
                addIgnoredApps(files);
        });
        rows->addWidget(add, 0, Qt::AlignLeft);
    });
}

void GeneralPane::buildNotifications()
{
    const auto sw = m_services.notifications;
    m_notificationRows = dynamicRows(m_notifications, [this, sw](QVBoxLayout* rows) {
        // A missing service counts as off. Past the early return below, `sw` is therefore known to
        // be set, which is why the permission line uses it without a check.
        const bool enabled = sw && sw->enabled().value();
        // The switch changes the service rather than a key. The change comes back through the
        // observer at the end of this method, which makes the rows again with or without the
        // detail rows.
        auto* main = SettingRows::plainSwitch(this, enabled, [sw](bool on) {
            if (sw)
                sw->setEnabled(on);
        });
        main->setObjectName(QStringLiteral("notifications.enabled"));
        rows->addWidget(SettingRows::row(rowLabel(QStringLiteral("Show notifications in the island"),
                                                  QStringLiteral("They arrive as a pill and wait in the bell tab.")),
                                         main));
        if (!enabled)
            return;
        if (!m_services.noOtherBanners.isEmpty()) {
            // Shown on and disabled: vesk is the only one drawing banners, whatever the key holds.
            auto* only = SettingRows::plainSwitch(this, true, [](bool) {});
            only->setObjectName(Pref::keyName(Pref::notificationsOnlyInVesk.name));
            only->setEnabled(false);
            rows->addWidget(SettingRows::row(rowLabel(QStringLiteral("Show notifications only in vesk"), m_services.noOtherBanners), only));
        } else {
            rows->addWidget(SettingRows::row(rowLabel(QStringLiteral("Show notifications only in vesk"),
                                                      QStringLiteral("Hide the system’s own banners — they still reach its notification list.")),
                                             SettingRows::boundSwitch(this, Pref::notificationsOnlyInVesk)));
        }
        rows->addWidget(SettingRows::row(rowLabel(QStringLiteral("Hide song banners from music players"),
                                                  QStringLiteral("vesk already shows each new song.")),
                                         SettingRows::boundSwitch(this, Pref::notificationsHideMusicBanners)));
        // The button only asks for trust. The line itself changes when the service publishes a new
        // trusted() value and the rows are rebuilt.
        if (asksForAccessibility())
            rows->addWidget(permissionLine(sw->trusted().value(), QStringLiteral("Accessibility"), [sw] { sw->askTrust(); }));
    });
    if (sw) {
        // Changes to enabled() often start from a switch inside these rows, so the rebuild is put
        // off to the next turn of the event loop. Rebuilding at once could remove the switch while
        // its own handler is still running.
        auto later = [this] { QTimer::singleShot(0, this, [this] { rebuild(m_notificationRows); }); };
        // The subscriptions are stored in the pane, as the callbacks capture it and must not
        // outlast it.
        m_subscriptions.push_back(sw->enabled().observe([later](bool) { later(); }));
        m_subscriptions.push_back(sw->trusted().observe([later](bool) { later(); }));
    }
}

// The rows take one of three shapes: only the main switch when the feature is off, the switch with
// a refusal line when trusted but refused, or the switch with the permission line. The order of
// the checks matters, because each one returns before the next.
void GeneralPane::buildVolume()
{
    const auto sw = m_services.volumeKeys;
    m_volumeRows = dynamicRows(m_volume, [this, sw](QVBoxLayout* rows) {
        const bool enabled = sw && sw->enabled().value();
        auto* main = SettingRows::plainSwitch(this, enabled, [sw](bool on) {
            if (sw)
                sw->setEnabled(on);
        });
        main->setObjectName(QStringLiteral("volumeKeys.replaceOverlay"));
        // The space is added only together with a reach text, so the caption has no trailing blank
        // when there is none.
        const QString reach = m_services.volumeKeysReach.isEmpty() ? QString() : QStringLiteral(" ") + m_services.volumeKeysReach;
        rows->addWidget(SettingRows::row(rowLabel(QStringLiteral("Hide the desktop’s volume overlay"),
                                                  QStringLiteral("Volume shows in the island instead.") + reach),
                                         main));
        if (!enabled)
            return;
        // Trusted but refused: the keys are someone else's, whatever the switch says.
        if (const auto* refusal = sw->refusal(); refusal && !refusal->value().isEmpty() && sw->trusted().value()) {
            // Only trust is asked for again here, as the switch is already on whenever this line
            // is built.
            QWidget* line = stateLine(false, refusal->value(), QStringLiteral("Try Again"), [sw] { sw->askTrust(); });
            line->setObjectName(QStringLiteral("refusalLine"));
            rows->addWidget(line);
            // Going on would add a line saying Accessibility is allowed right below the refusal.
            return;
        }
        if (asksForAccessibility())
            rows->addWidget(permissionLine(sw->trusted().value(), QStringLiteral("Accessibility"), [sw] {
                // The switch is set on before trust is asked for, so the request is made with the
                // feature enabled.
                sw->setEnabled(true);
                sw->askTrust();
            }));
    });
    if (sw) {
        auto later = [this] { QTimer::singleShot(0, this, [this] { rebuild(m_volumeRows); }); };
        m_subscriptions.push_back(sw->enabled().observe([later](bool) { later(); }));
        m_subscriptions.push_back(sw->trusted().observe([later](bool) { later(); }));
        // A switch with no refusal to publish gets only the two observers above.
        if (const auto* refusal = sw->refusal())
            m_subscriptions.push_back(refusal->observe([later](const QString&) { later(); }));
    }
}

// The stored key has the opposite sense: hiding stores showThumbnail as false. An unchanged value
// returns early, so it causes neither a write nor a trace entry.
void GeneralPane::setHideShotPreview(bool hide)
{
    if (hide == m_hideShotPreview)
        return;
    m_hideShotPreview = hide;
    const QString key = Pref::keyName(Pref::ScreenCapture::showThumbnail.name);
    // Showing the preview again removes the key instead of storing true, which hands the choice
    // back to the default rather than pinning it.
    if (hide)
        Defaults::screenCapture().set(key, false);
    else
        Defaults::screenCapture().remove(key);
    Trace::screenshotPreview(hide);
}

void GeneralPane::buildScreenshots(FormSection* s)
{
    // The text is both the condition and the caption: when it isn't empty, it explains why the
    // switch can't be used.
    if (!m_services.noScreenshotPreview.isEmpty()) {
        // Shown off and disabled: nothing here would read what it writes.
        auto* none = SettingRows::plainSwitch(this, false, [](bool) {});
        none->setObjectName(QStringLiteral("show-thumbnail"));
        none->setEnabled(false);
        s->addRow(SettingRows::row(rowLabel(QStringLiteral("Hide the system’s screenshot preview"), m_services.noScreenshotPreview),
                                   none));
        return;
    }
    auto* sw = SettingRows::plainSwitch(this, m_hideShotPreview, [this](bool on) { setHideShotPreview(on); });
    sw->setObjectName(QStringLiteral("show-thumbnail"));
    s->addRow(SettingRows::row(rowLabel(QStringLiteral("Hide the system’s screenshot preview"),
                                        QStringLiteral("New screenshots show in the notch instead of the corner.")),
                               sw));
}

void GeneralPane::buildWebMedia(FormSection* s)
{
    // Having no browser doesn't end the method. The system-wide switch is still added, and the
    // loop at the end simply adds no rows.
    if (m_services.videoSources.empty()) {
        auto* none = new QLabel(QStringLiteral("No supported browser is installed."));
        none->setObjectName(QStringLiteral("noBrowser"));
        SettingsStyle::styleLabel(*none, 13, QFont::Normal, SettingsStyle::secondary(*this));
        s->addRow(none);
    }
    auto* systemWide = SettingRows::plainSwitch(this, Defaults::standard().read(Pref::nowPlayingSystemWide), [this](bool on) {
        Defaults::standard().write(Pref::nowPlayingSystemWide, on);
        // The choice is stored in any case. The running part is told only if a status function
        // exists, its answer counts as true, and there is a function to call; the tests run in
        // that order, so no empty function is called.
        if (m_services.nowPlayingStatus && m_services.nowPlayingStatus() && m_services.runNowPlaying)
            m_services.runNowPlaying(on);
    });
    systemWide->setObjectName(Pref::keyName(Pref::nowPlayingSystemWide.name));
    s->addRow(SettingRows::row(rowLabel(QStringLiteral("Show media playing anywhere on this computer"),
                                        QStringLiteral("Any app or browser tab that reports what it plays to the desktop (MPRIS).")),
                               systemWide));
    for (const auto& source : m_services.videoSources)
        s->addRow(new WebMediaRow(source));
}

void GeneralPane::setLaunchAtLogin(bool on)
{
    if (!m_services.loginItem)
        return;
    // Success returns no error, which also clears the message left by an earlier failure.
    m_loginError = on ? m_services.loginItem->enable() : m_services.loginItem->disable();
    // The state is read back rather than taken from `on`. If enabling fails and the item stays
    // off, the rebuilt switch returns to off with the error in red beneath it.
    m_launchAtLogin = m_services.loginItem->isEnabled();
    // The switch that started this is in the rows to be rebuilt, so they are replaced only after
    // its handler returns.
    QTimer::singleShot(0, this, [this] { rebuild(m_startupRows); });
}

void GeneralPane::buildStartup()
{
    m_startupRows = dynamicRows(m_startup, [this](QVBoxLayout* rows) {
        auto* sw = SettingRows::plainSwitch(this, m_launchAtLogin, [this](bool on) { setLaunchAtLogin(on); });
        sw->setObjectName(QStringLiteral("launchAtLogin"));
        // Matches the early return in setLaunchAtLogin: without a login item the switch would move
        // but change nothing.
        sw->setEnabled(m_services.loginItem != nullptr);
        rows->addWidget(SettingRows::row(rowLabel(QStringLiteral("Open vesk at login"), QStringLiteral("Start vesk when you log in.")), sw));
        if (m_loginError) {
            auto* error = new QLabel(*m_loginError);
            error->setObjectName(QStringLiteral("loginError"));
            error->setWordWrap(true);
            SettingsStyle::styleLabel(*error, 11, QFont::Normal, SettingsStyle::red);
            rows->addWidget(error);
        }
    });
}

void GeneralPane::buildDiagnostics(FormSection* s)
{
    auto* sw = SettingRows::plainSwitch(this, Defaults::standard().read(Pref::diagnosticsEnabled), [this](bool on) {
        // The key is written first, so the choice is kept even when there is no function to tell
        // the running log about it.
        Defaults::standard().write(Pref::diagnosticsEnabled, on);
        if (m_services.setDiagnosticsEnabled)
            m_services.setDiagnosticsEnabled(on);
    });
    sw->setObjectName(Pref::keyName(Pref::diagnosticsEnabled.name));
    s->addRow(SettingRows::row(rowLabel(QStringLiteral("Keep a diagnostics log"),
                                        QStringLiteral("Timings and errors only — never messages, names or songs. Stays on this computer.")),
                               sw));
    auto* buttons = new QWidget;
    auto* h = new QHBoxLayout(buttons);
    h->setContentsMargins(0, 0, 0, 0);
    auto* report = new QPushButton(QStringLiteral("Report a Problem…"), buttons);
    // The click handler below calls reportProblem without a test and relies on this button being
    // disabled when the function is empty, since calling an empty one throws.
    report->setEnabled(bool(m_services.reportProblem));
    connect(report, &QPushButton::clicked, this, [this] { m_services.reportProblem(); });
    auto* showLog = new QPushButton(QStringLiteral("Show Log Folder"), buttons);
    showLog->setObjectName(QStringLiteral("showLog"));
    connect(showLog, &QPushButton::clicked, this, [this] {
        // Without a way to reveal files, or with no folder set, the click does nothing. The folder
        // test also keeps an empty path from being taken as the current directory.
        if (!m_services.reveal || m_services.diagnosticsFolder.isEmpty())
            return;
        const QString log = diagnosticsLogFile(m_services.diagnosticsFolder);
        // An existing log is revealed itself. Otherwise, as before anything has been logged, the
        // folder is created with any missing parents and opened.
        if (QFileInfo::exists(log)) {
            m_services.reveal->reveal(log);
            return;
        }
        QDir().mkpath(m_services.diagnosticsFolder); // a failure still opens what there is
        m_services.reveal->openFolder(m_services.diagnosticsFolder);
    });
    h->addWidget(report);
    h->addWidget(showLog);
    h->addStretch(1);
    s->addRow(buttons);
    s->setFooter(QStringLiteral("vesk ") + m_services.versionText);
}

} // namespace vesk
