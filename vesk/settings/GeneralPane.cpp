/*
 * Builds the General settings form once, in the constructor, with one build function for most
 * sections and controls that are largely bound to preference keys. What this computer cannot do
 * arrives through the services as reason strings, empty when the thing works; a reason replaces
 * the usual caption or footer and, for haptics and recording, disables the switch. Rows that
 * depend on stored values live in Dynamic hosts, which rebuild empties and fills again. Changes
 * request that rebuild through a zero timer, so the control that sent the signal is not torn down
 * while still sending it.
 */
#include "vesk/settings/GeneralPane.h"

#include "vesk/core/AppleEvents.h"
#include "vesk/core/Defaults.h"
#include "vesk/core/Preferences.h"
#include "vesk/island/shell/NotchGeometryService.h"
#include "vesk/island/shell/NotchShortcut.h"
#include "vesk/platform/LoginItem.h"
#include "vesk/platform/Sounds.h"
#include "vesk/settings/FormSection.h"
#include "vesk/settings/GeneralPaneRules.h"
#include "vesk/settings/IconTile.h"
#include "vesk/settings/PaneForm.h"
#include "vesk/settings/SettingRows.h"
#include "vesk/settings/SettingSwitch.h"
#include "vesk/settings/SettingsHero.h"
#include "vesk/settings/SettingsStyle.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace vesk {

using SettingRows::Choice;

GeneralPane::GeneralPane(const SettingsServices& services, QWidget* parent) : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("generalPane"));
    m_ignored = Defaults::standard().read(Pref::clipboardIgnoredApps);
    const auto thumbnail = Defaults::screenCapture().boolValue(Pref::keyName(Pref::ScreenCapture::showThumbnail.name));
    // Only an explicit false counts as hidden. A key that was never written gives no value, and
    // the preview is then taken as shown.
    m_hideShotPreview = thumbnail.has_value() && !*thumbnail;
    // Without a login item service the state reads as off.
    m_launchAtLogin = services.loginItem && services.loginItem->isEnabled();
    // Read before buildPills connects its change handler, which compares against this value. Left
    // empty, the first change signal would play the stored sound even if the choice were still the
    // same.
    m_lastSound = Defaults::standard().read(Pref::pillsSound);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new PaneForm(QStringLiteral("General"), this);
    layout->addWidget(form);
    form->addHero(new SettingsHero(QStringLiteral("General"), QStringLiteral("Choose what comes into the island, and where."),
                                   QStringLiteral("gearshape.fill"), QColor(31, 211, 245)));
    using namespace SettingsStyle;
    // Adds the sections in call order, so the order of the calls below is the order on screen. The
    // title doubles as the section's object name, so rewording a title also changes the name by
    // which the section can be found.
    auto section = [form](const char* title, const char* symbol, QColor tint, const char* footer = nullptr) {
        FormSection* s = form->addSection();
        s->setObjectName(QString::fromUtf8(title));
        s->setHeader(FormSection::tiledHeader(QString::fromUtf8(title), QString::fromUtf8(symbol), tint));
        if (footer)
            s->setFooter(QString::fromUtf8(footer));
        return s;
    };
    buildDisplay(section("Display", "display.2", blue));
    buildNotch(section("The island", "rectangle.topthird.inset.filled", Qt::black));
    buildHome(section("Home sections", "square.grid.2x2.fill", indigo,
                      "Turn off what you don’t use — it leaves the island’s tab bar."));
    buildPills(section("Pills and messages", "capsule.fill", green));
    buildFocus(section("Focus", "moon.fill", indigo));
    // The section goes into a member first because buildClipboard takes no argument; the
    // notifications, volume and startup sections follow the same pattern.
    m_clipboard = section("Clipboard", "bookmark.fill", purple);
    // Copies whose program can't be known pass the list by: the footer says which.
    m_clipboard->setFooter(QStringLiteral("Copies made in these apps are never kept. Password managers are here to begin with.")
                           + (m_services.clipboardUnknownOwners.isEmpty() ? QString()
                                                                          : QStringLiteral(" ") + m_services.clipboardUnknownOwners));
    buildClipboard();
    m_notifications = section("Notifications", "bell.badge.fill", red);
    buildNotifications();
    m_volume = section("Volume", "speaker.wave.2.fill", blue);
    buildVolume();
    buildScreenshots(section("Screenshots", "camera.viewfinder", purple));
    // There are three cases, tested in this order: recording cannot work here, the user can
    // choose, or vesk is shown whatever the user chooses. A reason that recording is unavailable
    // wins even if the other string is also set.
    FormSection* recording = section("Screen recording", "record.circle", red);
    if (!m_services.recordingUnavailable.isEmpty()) {
        // Nothing to record here: the choice is kept for a session that can.
        auto* kept = SettingRows::boundSwitch(this, Pref::recordingIncludesVesk);
        kept->setEnabled(false);
        recording->addRow(SettingRows::row(
            rowLabel(QStringLiteral("Show vesk in screen recordings"), m_services.recordingUnavailable), kept));
    } else if (m_services.recordingAlwaysShowsVesk.isEmpty()) {
        recording->addRow(SettingRows::row(rowLabel(QStringLiteral("Show vesk in screen recordings"),
                                                    QStringLiteral("Leave it on to record the notch too.")),
                                           SettingRows::boundSwitch(this, Pref::recordingIncludesVesk)));
    } else {
        // Shown on and disabled: that is what every recording here does.
        auto* always = SettingRows::plainSwitch(this, true, [](bool) {});
        always->setObjectName(Pref::keyName(Pref::recordingIncludesVesk.name));
        always->setEnabled(false);
        recording->addRow(SettingRows::row(
            rowLabel(QStringLiteral("Show vesk in screen recordings"), m_services.recordingAlwaysShowsVesk), always));
    }
    // Without a script runner no browser's tabs can be read: the footer says what shows instead.
    const bool scripts = m_services.appleEvents && m_services.appleEvents->unavailableReason().isEmpty();
    buildWebMedia(section("Web media", "play.rectangle.fill", orange,
                          scripts ? "Shows audio and video playing in these browsers (YouTube, SoundCloud, web players) in the "
                                    "notch. Each browser needs “Allow JavaScript from Apple Events” turned on."
                                  : "Browsers that tell the desktop what they play (MPRIS) show in the island through the "
                                    "switch above. Reading their tabs directly needs a script runner this computer doesn’t have."));
    m_startup = section("Startup", "power", green);
    buildStartup();
    buildDiagnostics(section("Diagnostics", "stethoscope", blue));
}

GeneralPane::~GeneralPane() = default;

QWidget* GeneralPane::rowLabel(const QString& title, const QString& caption) { return SettingRows::label(title, caption); }

// Adds a host row whose content can be made again later, and fills it once before returning. That
// first fill runs before the caller has assigned the returned pointer, so a fill function may use
// a member such as m_homeRows only from handlers that run later. The pointer stays valid when more
// hosts are added, because the vector holds unique pointers and growing it does not move the
// Dynamic objects themselves.
GeneralPane::Dynamic* GeneralPane::dynamicRows(FormSection* section, std::function<void(QVBoxLayout*)> fill)
{
    auto dynamic = std::make_unique<Dynamic>();
    dynamic->host = new QWidget;
    dynamic->rows = new QVBoxLayout(dynamic->host);
    dynamic->rows->setContentsMargins(0, 0, 0, 0);
    dynamic->rows->setSpacing(8);
    dynamic->fill = std::move(fill);
    // The host needs its parent before the fill runs: the shortcut refusal's fill sets the host's
    // visibility, and showing a widget without a parent would open it as a separate window.
    section->addRow(dynamic->host);
    Dynamic* raw = dynamic.get();
    m_dynamics.push_back(std::move(dynamic));
    rebuild(raw);
    return raw;
}

// Empties the host and runs its fill again, which reads the stored state afresh. A fill must add
// its rows as widgets: for a nested layout item->widget() is null, so the widgets in it would be
// left behind on the host.
void GeneralPane::rebuild(Dynamic* dynamic)
{
    while (QLayoutItem* item = dynamic->rows->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop, so without hiding them the old rows could be
            // painted among the new ones until then.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands over the layout item, which does not own its widget; item and widget
        // therefore have to be released separately.
        delete item;
    }
    dynamic->fill(dynamic->rows);
}

void GeneralPane::buildDisplay(FormSection* s)
{
    const bool floating = floatingIslandEnabled();
    // With no callback to ask, a built-in display is assumed and the full picker is offered.
    const bool builtIn = !m_services.builtInDisplay || m_services.builtInDisplay();
    if (!builtIn) {
        // Without a built-in display every choice lands on the main one: the picker names that
        // display, once, and shows it for whatever is stored.
        s->addRow(SettingRows::row(
            rowLabel(QStringLiteral("Show vesk on"),
                     QStringLiteral("This computer has no built-in display, so vesk shows on the main one.")),
            SettingRows::boundPicker(this, Pref::displayScreen, {{QStringLiteral("Main display"), QStringLiteral("mainDisplay")}},
                                     QStringLiteral("mainDisplay"), [](const QString&) { return QStringLiteral("mainDisplay"); })));
    } else {
        QList<Choice> screens{{QStringLiteral("Built-in display"), QStringLiteral("builtInNotch")},
                              {QStringLiteral("Main display"), QStringLiteral("mainDisplay")}};
        // The external display is a choice only for a floating island. With floating off the
        // picker has two entries, with it on three.
        if (floating)
            screens << Choice{QStringLiteral("External display"), QStringLiteral("external")};
        s->addRow(SettingRows::row(
            rowLabel(QStringLiteral("Show vesk on"),
                     floating ? QStringLiteral("Where it starts: vesk floats as an island at the top of that screen.")
                              : QStringLiteral("With two screens: the built-in display, or the main one.")),
            SettingRows::boundPicker(this, Pref::displayScreen, screens, toString(NotchGeometryService::storedPolicy()))));
    }
    // Stands outside the choice above, so a floating island gets this row with or without a
    // built-in display.
    if (floating)
        s->addRow(SettingRows::row(
            rowLabel(QStringLiteral("Move to another screen"), QStringLiteral("With more than one screen, the others keep a resting island.")),
            SettingRows::boundPicker(this, Pref::displayActivate,
                                     {{QStringLiteral("Click its island"), QStringLiteral("clickIsland")},
                                      {QStringLiteral("Click anywhere on it"), QStringLiteral("clickScreen")},
                                      SettingRows::separator(),
                                      {QStringLiteral("Never"), QStringLiteral("never")}},
                                     toString(NotchGeometryService::storedActivation()))));
}

void GeneralPane::buildNotch(FormSection* s)
{
    s->addRow(SettingRows::row(rowLabel(QStringLiteral("Clicking the island opens"), QStringLiteral("When nothing else is showing.")),
                               SettingRows::boundPicker(this, Pref::notchClickOpens,
                                                        {{QStringLiteral("Music"), QStringLiteral("music")},
                                                         {QStringLiteral("Timer"), QStringLiteral("timer")},
                                                         {QStringLiteral("Bell"), QStringLiteral("activity")},
                                                         {QStringLiteral("Clipboard"), QStringLiteral("clipboard")},
                                                         SettingRows::separator(),
                                                         {QStringLiteral("Where I left off"), QStringLiteral("last")}})));
    s->addRow(SettingRows::row(rowLabel(QStringLiteral("Open on hover"), QStringLiteral("Rest the pointer on the island to open it — no click.")),
                               SettingRows::boundSwitch(this, Pref::notchOpenOnHover)));
    if (m_services.noHaptics.isEmpty()) {
        s->addRow(SettingRows::row(rowLabel(QStringLiteral("Haptic feedback"), QStringLiteral("A light tap from the touchpad when a swipe registers.")),
                                   SettingRows::boundSwitch(this, Pref::notchHaptics)));
    } else {
        // Shown off and disabled: nothing here plays a tap, whatever the key holds.
        auto* none = SettingRows::plainSwitch(this, false, [](bool) {});
        none->setObjectName(Pref::keyName(Pref::notchHaptics.name));
        none->setEnabled(false);
        s->addRow(SettingRows::row(rowLabel(QStringLiteral("Haptic feedback"), m_services.noHaptics), none));
    }
    // The picker stores the short id and shows the label that NotchShortcut has for it. An id
    // without an entry there is shown as it is, so the choice stays selectable instead of being
    // read through an empty result.
    QList<Choice> shortcuts{{QStringLiteral("Off"), QStringLiteral("off")}};
    for (const char* id : {"optcmdN", "ctrlOptSpace", "optCmdP", "ctrlOptCmdN"}) {
        const auto row = NotchShortcut::row(QString::fromLatin1(id));
        shortcuts << Choice{row ? row->shown : QString::fromLatin1(id), QString::fromLatin1(id)};
    }
    // Where the keys reach vesk only some of the time, "from anywhere" would not hold.
    const QString shortcutCaption = m_services.shortcutReach.isEmpty()
                                        ? QStringLiteral("Opens and closes the island from anywhere.")
                                        : QStringLiteral("Opens and closes the island. ") + m_services.shortcutReach;
    s->addRow(SettingRows::row(rowLabel(QStringLiteral("Keyboard shortcut"), shortcutCaption),
                               SettingRows::boundPicker(this, Pref::notchShortcut, shortcuts)));
    // A choice another program holds says so under the picker; the island registers it on the same
    // change of the key, so the line is made again on the next turn.
    Dynamic* refusal = dynamicRows(s, [this](QVBoxLayout* rows) {
        const QString why = m_services.shortcutRefusal ? m_services.shortcutRefusal() : QString();
        rows->parentWidget()->setVisible(!why.isEmpty()); // no empty row with its separator
        if (why.isEmpty())
            return;
        QWidget* line = stateLine(false, why, QString(), {});
        line->setObjectName(QStringLiteral("shortcutRefusal"));
        rows->addWidget(line);
    });
    const QString shortcutKey = Pref::keyName(Pref::notchShortcut.name);
    // The signal comes for changes of other keys too, so the name is compared before anything is
    // rebuilt. The captured refusal pointer is good for later calls because m_dynamics keeps its
    // object.
    connect(&Defaults::standard(), &Defaults::changed, this, [this, refusal, shortcutKey](const QString& key) {
        if (key == shortcutKey)
            QTimer::singleShot(0, this, [this, refusal] { rebuild(refusal); });
    });
}

void GeneralPane::buildHome(FormSection* s)
{
    struct Entry {
        HomeTab tab;
        const char* title;
        const char* symbol;
        QColor tint;
    };
    // Static because the fill function below runs again long after buildHome has returned, and it
    // reads this table without capturing it.
    static const Entry entries[] = {
        {HomeTab::music, "Music", "music.note", SettingsStyle::orange},
        {HomeTab::timer, "Timer", "timer", SettingsStyle::amber},
        {HomeTab::activity, "Bell", "bell.fill", SettingsStyle::red},
        {HomeTab::clipboard, "Clipboard", "bookmark.fill", SettingsStyle::purple},
    };
    m_homeRows = dynamicRows(s, [this](QVBoxLayout* rows) {
        // Read at each fill, so a rebuild shows what is stored and not what was true when the pane
        // was made.
        const auto hidden = hiddenHomeSections();
        for (const Entry& e : entries) {
            auto* label = new QWidget;
            auto* h = new QHBoxLayout(label);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(8);
            h->addWidget(new IconTile(QString::fromUtf8(e.symbol), e.tint, 22, label));
            auto* text = new QLabel(QString::fromUtf8(e.title), label);
            SettingsStyle::styleLabel(*text, 13);
            h->addWidget(text, 1);
            const HomeTab tab = e.tab;
            auto* sw = SettingRows::plainSwitch(this, !hidden.count(tab), [this, tab](bool on) {
                setHiddenHomeSections(tab, on);
                // All four rows are made again, not just the changed one, so homeToggleEnabled is
                // asked afresh for each tab. Waiting a turn matters because the rebuild discards
                // the very switch whose handler is running.
                QTimer::singleShot(0, this, [this] { rebuild(m_homeRows); });
            });
            sw->setObjectName(toString(tab));
            sw->setEnabled(GeneralPaneRules::homeToggleEnabled(tab));
            rows->addWidget(SettingRows::row(label, sw));
        }
    });
}

void GeneralPane::buildPills(FormSection* s)
{
    s->addRow(SettingRows::row(rowLabel(QStringLiteral("Pills stay out"), QStringLiteral("How long a pill shows before it tucks back in.")),
                               SettingRows::boundPicker(this, Pref::pillsDuration,
                                                        {{QStringLiteral("Short"), QStringLiteral("short")},
                                                         {QStringLiteral("Normal"), QStringLiteral("normal")},
                                                         {QStringLiteral("Long"), QStringLiteral("long")}})));
    s->addRow(SettingRows::row(rowLabel(QStringLiteral("Show “Copied”"), QStringLiteral("A moment in the island after you copy something.")),
                               SettingRows::boundSwitch(this, Pref::pillsCopied)));
    s->addRow(SettingRows::row(rowLabel(QStringLiteral("Battery pills"), QStringLiteral("Plugged in, unplugged and low battery.")),
                               SettingRows::boundSwitch(this, Pref::pillsBattery)));
    s->addRow(SettingRows::row(rowLabel(QStringLiteral("Reply suggestions"), QStringLiteral("Quick replies written on this computer for messages.")),
                               SettingRows::boundSwitch(this, Pref::messagesSuggestions)));
    s->addRow(SettingRows::row(rowLabel(QStringLiteral("Celebrations"), QStringLiteral("A little confetti on birthday and festival wishes.")),
                               SettingRows::boundSwitch(this, Pref::messagesCelebrations)));
    // For the sounds the name is both the label and the stored value, and that same name is passed
    // to play. Renaming a label here would therefore change what is stored and played.
    QList<Choice> sounds{{QStringLiteral("Off"), QStringLiteral("off")}};
    for (const char* name : {"Pop", "Glass", "Tink", "Purr", "Bottle", "Morse", "Ping", "Submarine"})
        sounds << Choice{QString::fromLatin1(name), QString::fromLatin1(name)};
    QComboBox* picker = SettingRows::boundPicker(this, Pref::pillsSound, sounds);
    // The preview plays on a change while the pane is shown, not on the first showing.
    connect(&Defaults::standard(), &Defaults::changed, picker, [this](const QString& key) {
        if (key != Pref::keyName(Pref::pillsSound.name))
            return;
        const QString now = Defaults::standard().read(Pref::pillsSound);
        // From Pop to Glass plays Glass; a second signal with Glass still stored finds no
        // difference and stays silent. Choosing off plays nothing.
        if (now != m_lastSound && now != QLatin1String("off") && m_services.sounds)
            m_services.sounds->play(now);
        // Updated even when nothing was played. After Pop, off, Pop the remembered value is off at
        // the last step, so Pop sounds again; skipping the update for off would leave it silent.
        m_lastSound = now;
    });
    s->addRow(SettingRows::row(rowLabel(QStringLiteral("Notification sound"),
                                        QStringLiteral("Plays when a notification arrives — not while vesk is quiet.")),
                               picker));
}

void GeneralPane::buildFocus(FormSection* s)
{
    m_focusRows = dynamicRows(s, [this](QVBoxLayout* rows) {
        SettingSwitch* quiet = SettingRows::boundSwitch(this, Pref::focusQuietHours);
        // The From and To rows come and go with this switch, so a toggle remakes the section. The
        // delay lets the other receivers of the signal finish first, since the rebuild removes the
        // switch that sent it.
        connect(quiet, &QAbstractButton::toggled, this, [this] { QTimer::singleShot(0, this, [this] { rebuild(m_focusRows); }); });
        rows->addWidget(SettingRows::row(rowLabel(QStringLiteral("Quiet hours"),
                                                  QStringLiteral("Quiet mode on a schedule — nothing pops out, calls still show.")),
                                         quiet));
        // Reads the stored key and not the switch, so the fill gives the right rows on the first
        // showing as well as after a toggle.
        if (Defaults::standard().read(Pref::focusQuietHours)) {
            for (const auto& [title, key] : {std::pair{"From", Pref::focusQuietFrom}, std::pair{"To", Pref::focusQuietTo}}) {
                auto* edit = new QTimeEdit;
                edit->setObjectName(Pref::keyName(key.name));
                edit->setDisplayFormat(QStringLiteral("HH:mm"));
                // The stored number passes through quietTime to be shown and through quietMinutes
                // to be written, so the two must stay inverse to each other. Just the time of day
                // is taken from the result; its date is dropped.
                const QDateTime shown = GeneralPaneRules::quietTime(Defaults::standard().read(key), QDate::currentDate(),
                                                                    QDateTime::currentDateTime());
                edit->setTime(shown.time());
                // The loop's name refers into a temporary list that is gone once the loop ends, so
                // the handler gets a copy of the key.
                const Pref::IntKey k = key;
                // Connected after setTime, so filling in the field does not write the value
                // straight back. Editing a time triggers no rebuild, which would otherwise remove
                // the field while the user is typing in it.
                connect(edit, &QTimeEdit::userTimeChanged, edit, [k](const QTime& t) {
                    Defaults::standard().write(k, GeneralPaneRules::quietMinutes(t));
                });
                rows->addWidget(SettingRows::row(rowLabel(QString::fromLatin1(title), {}), edit));
            }
        }
        // Added outside the test, so it is there with quiet hours on or off. It belongs to the
        // same fill because it has to stay below the From and To rows when they appear.
        rows->addWidget(SettingRows::row(rowLabel(QStringLiteral("Hide in full screen"),
                                                  QStringLiteral("Stays out of full-screen apps and videos; calls still show.")),
                                         SettingRows::boundSwitch(this, Pref::focusHideInFullScreen)));
    });
}

} // namespace vesk
