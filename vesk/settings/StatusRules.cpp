/*
 * Turns a snapshot of permissions, settings and capabilities into the feature list and its
 * wording. The small rule functions each map one kind of state to a Feature::Status, and groups()
 * combines them with names, symbols and tints into four groups. The summary, detail and chip
 * functions then read only the finished features or their status. Nothing is remembered between
 * calls, so a changed input shows up only when groups() is run again.
 */
#include "vesk/settings/StatusRules.h"

#include "vesk/core/CapabilityRegistry.h"
#include "vesk/settings/SettingsStyle.h"

#include <QLocale>

namespace vesk {

// Gives plain lower-case names, unlike the worded labels of chipLabel(). A value outside the enum
// yields an empty string.
QString toString(Feature::Status::Case c)
{
    switch (c) {
    case Feature::Status::Case::needs: return QStringLiteral("needs");
    case Feature::Status::Case::off: return QStringLiteral("off");
    case Feature::Status::Case::later: return QStringLiteral("later");
    case Feature::Status::Case::unavailable: return QStringLiteral("unavailable");
    case Feature::Status::Case::ready: return QStringLiteral("ready");
    }
    return {};
}

namespace StatusRules {

using S = Feature::Status;
using namespace SettingsStyle;

// Only a denial asks the user to act, and only then does the bundle ID matter, as the target of
// the permission. An undecided state and an app that isn't running both become "later", with a
// text saying when the question will settle itself.
Feature::Status automationStatus(AutomationStatus status, const QString& bundleID, const QString& app)
{
    switch (status) {
    case AutomationStatus::granted: return S::ready();
    case AutomationStatus::notDetermined: return S::later(QStringLiteral("Asks to control ") + app + QStringLiteral(" the first time"));
    case AutomationStatus::denied: return S::needs(Permission::automation(bundleID), QStringLiteral("Automation"));
    case AutomationStatus::notRunning: return S::later(QStringLiteral("Checked when ") + app + QStringLiteral(" is open"));
    }
    return S::ready();
}

// Experimental and mock capabilities count as ready, just like available ones.
Feature::Status capabilityStatus(const CapabilityState& state)
{
    switch (state.status) {
    case CapabilityStatus::available:
    case CapabilityStatus::experimental:
    case CapabilityStatus::mock: return S::ready();
    case CapabilityStatus::requiresPermission:
        // first() needs a non-empty list, so a capability that reports no particular missing
        // permission is taken as ready.
        if (state.missingPermissions.isEmpty())
            return S::ready();
        // Only the first missing permission is named: with two missing, the second shows up once
        // the first has left the list.
        return S::needs(state.missingPermissions.first(), state.missingPermissions.first().description());
    case CapabilityStatus::unavailable:
        // The state's own reason wins; the general sentence fills in when it has none.
        return S::unavailable(state.reason.value_or(QStringLiteral("Not available on this computer")));
    }
    return S::ready();
}

// No value and off mean the same here and point to the setting that turns it on. Any state other
// than off and running is reported as a reader that failed.
Feature::Status nowPlayingStatus(std::optional<NowPlaying> status)
{
    if (!status || *status == NowPlaying::off)
        return S::off(QStringLiteral("Settings › General › Web media"));
    if (*status == NowPlaying::running)
        return S::ready();
    return S::unavailable(QStringLiteral("vesk’s MPRIS reader (vesk-nowplaying) couldn’t start or kept stopping"));
}

Feature::Status accessibilityStatus(const Checks& checks)
{
    return checks.accessibility ? S::ready() : S::needs(Permission::accessibility(), QStringLiteral("Accessibility"));
}

// Lists every browser the user opted into, even one that can't be read at the moment; that problem
// shows in the row's status instead. With none chosen the line describes the feature in general,
// and the names are joined the way the current locale writes lists.
QString browserMediaLine(const QList<BrowserSource>& browsers)
{
    QStringList names;
    for (const BrowserSource& b : browsers)
        if (b.optedIn)
            names << b.name;
    if (names.isEmpty())
        return QStringLiteral("YouTube and web players, from the browsers you choose");
    return QStringLiteral("From ") + QLocale().createSeparatedList(names);
}

namespace {

// Limited access is enough to count as ready. Restricted and denied both end as a missing
// permission, while an undecided state waits for the system's question.
S contactsStatus(Permissions::ContactsAccess access)
{
    switch (access) {
    case Permissions::ContactsAccess::authorized:
    case Permissions::ContactsAccess::limited: return S::ready();
    case Permissions::ContactsAccess::notDetermined: return S::later(QStringLiteral("Asks once, a few seconds after vesk starts"));
    case Permissions::ContactsAccess::restricted:
    case Permissions::ContactsAccess::denied: return S::needs(Permission::contacts(), QStringLiteral("Contacts"));
    }
    return S::ready();
}

// Tells apart a model that is switched off, which the user can change, from one still getting
// ready, which needs only time, and from one this computer doesn't support.
S intelligenceStatus(Checks::Intelligence i)
{
    switch (i) {
    case Checks::Intelligence::available: return S::ready();
    case Checks::Intelligence::off: return S::off(QStringLiteral("System Settings › Apple Intelligence & Siri"));
    case Checks::Intelligence::unsupported:
        return S::unavailable(QStringLiteral("No on-device language model here; quick replies still show"));
    case Checks::Intelligence::notReady: return S::later(QStringLiteral("Apple Intelligence is still getting ready"));
    }
    return S::ready();
}

// A missing registry is treated as an unavailable capability, so the row still appears, with a
// reason.
S registryStatus(const Inputs& in, Capability capability)
{
    return capabilityStatus(in.registry ? in.registry->state(capability)
                                        : CapabilityState::unavailable(capability, std::nullopt, QStringLiteral("Not built yet")));
}

// The state a provider gives for a capability it cannot serve here; none when no provider speaks
// for it or it works.
std::optional<S> unavailableHere(const Inputs& in, Capability capability)
{
    // Having no value lets the caller apply its own rule, unlike registryStatus(), which reports a
    // missing registry as unavailable.
    if (!in.registry)
        return std::nullopt;
    const CapabilityState state = in.registry->state(capability);
    // Both conditions count: an unavailable state without a provider ID gives no value here, since
    // no provider has said so.
    if (state.status != CapabilityStatus::unavailable || !state.providerID)
        return std::nullopt;
    return capabilityStatus(state);
}

// The texts are read as UTF-8 because several contain curly apostrophes and long dashes.
Feature feature(const char* name, const char* how, const char* symbol, QColor tint, S status,
                std::optional<QString> app = std::nullopt)
{
    return Feature{QString::fromUtf8(name), QString::fromUtf8(how), QString::fromUtf8(symbol), tint, std::move(status), std::move(app)};
}

} // namespace

// Rows are listed in display order, so the order of the appends below matters. With Apple events
// there are 4 + 2 + 5 + 8 = 19 features; without them Apple Music and Reply to iMessage drop out,
// which leaves 17.
QList<FeatureGroup> groups(const Inputs& in)
{
    const Checks& c = in.checks;
    const S accessibility = accessibilityStatus(c);
    // The switch is looked at before the permission: with notifications turned off, the row points
    // to the setting and doesn't ask for access it would not use yet.
    const S notifications = in.notificationsEnabled ? accessibility : S::off(QStringLiteral("Settings › General › Notifications"));
    bool anyBrowser = false;
    // Starts with the reason that affects all scripting; if that is empty, the first browser with
    // a reason of its own supplies it, whether or not the user chose that browser.
    QString browsersUnreadable = c.automationUnavailable;
    for (const BrowserSource& b : in.browsers) {
        // One chosen, readable browser is enough. If the first is chosen but unavailable and the
        // second is chosen and readable, the row is ready and the first one's reason isn't shown.
        anyBrowser = anyBrowser || (b.optedIn && b.unavailable.isEmpty());
        if (browsersUnreadable.isEmpty())
            browsersUnreadable = b.unavailable;
    }
    // Without a script runner there is nothing to turn on: each scripted feature says why.
    const auto scripted = [&c](AutomationStatus status, const QString& bundleID, const QString& app) {
        // The missing script runner takes precedence, so a granted or undecided status can't hide
        // it.
        return c.automationUnavailable.isEmpty() ? automationStatus(status, bundleID, app) : S::unavailable(c.automationUnavailable);
    };
    // Without Apple events, Spotify and the browsers reach the island through what they report to
    // the desktop (MPRIS), which the system-wide source shows: their rows follow it.
    const S spotify = !c.spotifyInstalled ? S::unavailable(QStringLiteral("Spotify isn’t installed"))
                      : in.appleEvents    ? scripted(c.spotify, QStringLiteral("com.spotify.client"), QStringLiteral("Spotify"))
                                          : nowPlayingStatus(in.nowPlaying);
    // The conditions run from strongest to weakest: without Apple events the system-wide source
    // decides alone, then a readable browser makes it ready, then a known reason is given, and
    // only with none of these is it merely off. The description is left empty because it is filled
    // in just below.
    Feature browser = feature("Browser media", "", "play.rectangle.fill", indigo,
                              !in.appleEvents                 ? nowPlayingStatus(in.nowPlaying)
                              : anyBrowser                    ? S::ready()
                              : !browsersUnreadable.isEmpty() ? S::unavailable(browsersUnreadable)
                                                              : S::off(QStringLiteral("Settings › General › Web media")));
    browser.how = in.appleEvents ? browserMediaLine(in.browsers)
                                 : QStringLiteral("YouTube and web players, from browsers that report what they play");

    FeatureGroup music{QStringLiteral("Music"), QStringLiteral("music.note"), orange, {
        feature("Anything playing", "Album art, a spectrum and controls for whatever plays on this computer", "waveform", orange,
                nowPlayingStatus(in.nowPlaying)),
    }};
    // No Music app here: whatever plays in a player is the row above.
    if (in.appleEvents)
        music.features << feature("Apple Music", "Artwork, seeking, Up Next and opening the song in Music", "music.note", red,
                                  scripted(c.music, QStringLiteral("com.apple.Music"), QStringLiteral("Music")),
                                  QStringLiteral("com.apple.Music"));
    // The status was settled above: an app that isn't installed comes first, on either path, so no
    // row asks for permission to control something that isn't there.
    Feature spotifyRow = feature("Spotify", "Artwork, seeking and opening the song in Spotify", "dot.radiowaves.left.and.right",
                                 green, spotify, QStringLiteral("com.spotify.client"));
    // Only the description changes; the row keeps its name, symbol and bundle ID.
    if (!in.appleEvents)
        spotifyRow.how = QStringLiteral("What it plays, with its controls, through Anything playing");
    music.features << spotifyRow;
    music.features << browser;
    // There are two rows either way. With Apple events the first depends on accessibility alone;
    // without them calls arrive as notifications, so it also turns off with the notifications
    // switch.
    FeatureGroup calls{QStringLiteral("Calls"), QStringLiteral("phone.fill"), green, {
        in.appleEvents
            ? feature("iPhone and FaceTime calls", "Answer, decline, message, and the call’s time in the notch", "phone.fill", green,
                      accessibility)
            // No phone or FaceTime rings here: calls come from apps that post call notifications to
            // vesk's notification server.
            : feature("Calls from apps", "Answer and decline calls that apps post as notifications",
                      "phone.fill", green, notifications),
        feature("Caller photos", "The caller’s photo from your contacts", "person.crop.circle.fill", blue, contactsStatus(c.contacts)),
    }};
    // This first row follows the notifications switch, while the reply row further down looks only
    // at accessibility and can be ready with notifications off.
    FeatureGroup messages{QStringLiteral("Messages & notifications"), QStringLiteral("bell.badge.fill"), red, {
        feature("Notifications in the island", "Every app’s notifications as pills, kept in the bell tab", "bell.fill", red,
                notifications),
    }};
    // No Messages app here: replies go through the notification's own Reply, the row after.
    if (in.appleEvents)
        messages.features << feature("Reply to iMessage", "Sent through Messages, to the right chat", "message.fill", green,
                                     scripted(c.messages, QStringLiteral("com.apple.MobileSMS"), QStringLiteral("Messages")));
    // Appended in a separate step so that the optional iMessage row lands between the
    // notifications row and these three. A missing screen recording permission is a need here,
    // because photos can't be shown until it is granted.
    messages.features
        << feature("Reply to WhatsApp and others", "Through the notification’s own Reply — the app stays closed",
                   "arrowshape.turn.up.left.fill", green, accessibility)
        << feature("Reply suggestions", "Written on this computer by an on-device language model", "sparkles", indigo,
                   intelligenceStatus(c.intelligence))
        << feature("Photos in messages", "The photo from the notification, in the pill and the card", "photo.fill", blue,
                   c.screenRecording ? S::ready() : S::needs(Permission::screenRecording(), QStringLiteral("Screen Recording")));
    // Timer and clipboard depend on nothing in the inputs and are ready throughout. For screen
    // recording a provider's refusal comes first; otherwise a missing permission means only
    // "later", since recording asks for it on first use. Volume goes through its conditions in
    // order: switched off, keys refused, keys arriving only at times, and last the accessibility
    // permission. Each hides those after it, so the row names the obstacle to deal with first.
    FeatureGroup everyday{QStringLiteral("Everyday"), QStringLiteral("square.grid.2x2.fill"), blue, {
        feature("Timer", "Drag the ruler or pick a preset; a ring in the island", "timer", orange, S::ready()),
        feature("Screenshots", "A thumbnail to drag anywhere, or copy, save, mark up", "camera.viewfinder", blue,
                registryStatus(in, Capability::screenshot)),
        feature("Clipboard", "Everything copied today, ready to copy again", "bookmark.fill", purple, S::ready()),
        feature("Downloads", "Progress of files downloading", "arrow.down.circle.fill", blue, registryStatus(in, Capability::downloads)),
        feature("Screen recording", "Start and stop from the menu; the time in the island", "record.circle", red,
                unavailableHere(in, Capability::screenRecording)
                    .value_or(c.screenRecording ? S::ready() : S::later(QStringLiteral("Asks the first time you record")))),
        in.noFileSending.isEmpty()
            ? feature("File tray and AirDrop", "Drop files on the island to hold them or send them", "tray.and.arrow.down.fill", mint,
                      S::ready())
            // Only the holding half works here; the row says so rather than promise the sending.
            : feature("File tray", "Drop files on the island to hold them; sending them on isn’t available here",
                      "tray.and.arrow.down.fill", mint, S::ready()),
        feature("Volume", "vesk’s volume HUD in place of the desktop’s", "speaker.wave.2.fill", gray,
                !in.volumeKeysEnabled            ? S::off(QStringLiteral("Settings › General › Volume"))
                : !in.volumeKeysRefusal.isEmpty() ? S::unavailable(in.volumeKeysRefusal)
                // Keys that reach vesk only now and then don't put its HUD in place of the desktop's.
                : !in.volumeKeysReach.isEmpty() ? S::unavailable(in.volumeKeysReach)
                                                : accessibility),
        feature("Battery", "Charging and low-battery pills", "battery.75percent", green, registryStatus(in, Capability::battery)),
    }};
    return {music, calls, messages, everyday};
}

// Each comparison adds 1 or 0. The total counts every feature whatever its state, so 17 ready out
// of 19 gives "17 of 19" and an empty list gives "0 of 0".
QString summaryCount(const QList<Feature>& features)
{
    qsizetype ready = 0;
    for (const Feature& f : features)
        ready += f.status.kind == S::Case::ready;
    return QString::number(ready) + QStringLiteral(" of ") + QString::number(features.size());
}

// Counts only missing permissions; features that are off, waiting or unavailable don't add to it.
// The verb agrees with the number: 1 gives "ready · 1 needs permission", 2 gives "ready · 2 need
// permission", and 0 just "ready".
QString summaryNeeds(const QList<Feature>& features)
{
    qsizetype needing = 0;
    for (const Feature& f : features)
        needing += f.status.kind == S::Case::needs;
    if (needing == 0)
        return QStringLiteral("ready");
    return QStringLiteral("ready · ") + QString::number(needing) + QStringLiteral(" need") +
           (needing == 1 ? QStringLiteral("s") : QString()) + QStringLiteral(" permission");
}

// The status text plays a different part in each kind: for "needs" it is a permission's name, for
// "off" the place to turn the feature on, and for "later" and "unavailable" a whole line of its
// own. New statuses have to follow this, or the sentences built here won't read properly. Missing
// contacts access, for example, begins "Needs Contacts · " and goes on with the feature's
// description.
QString detail(const Feature& f)
{
    switch (f.status.kind) {
    case S::Case::needs: return QStringLiteral("Needs ") + f.status.text + QStringLiteral(" · ") + f.how;
    case S::Case::off: return QStringLiteral("Off — turn on in ") + f.status.text;
    case S::Case::later:
    case S::Case::unavailable: return f.status.text;
    case S::Case::ready: return f.how;
    }
    return f.how;
}

// Depends on the kind alone, so two features that are unavailable for different reasons get the
// same chip; detail() tells them apart.
QString chipLabel(const Feature::Status& status)
{
    switch (status.kind) {
    case S::Case::needs: return QStringLiteral("Needs permission");
    case S::Case::off: return QStringLiteral("Off");
    case S::Case::later: return QStringLiteral("When used");
    case S::Case::unavailable: return QStringLiteral("Not available");
    case S::Case::ready: return QStringLiteral("Ready");
    }
    return {};
}

} // namespace StatusRules
} // namespace vesk
