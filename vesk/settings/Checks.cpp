/*
 * Gathers the Status pane's answers in two stages: a synchronous probe fills the plain fields,
 * then a chain of three AppleEvents calls fills the Automation ones. One shared Checks object
 * travels through the chain and is stored at its end, or early when Automation cannot work. A
 * counter shared by overlapping refreshes decides whose answer counts.
 */
#include "vesk/settings/Checks.h"

#include "vesk/core/AppleEvents.h"

namespace vesk {

Checks Checks::probe(const Permissions& permissions, const std::function<bool()>& spotifyInstalled)
{
    Checks c;
    c.accessibility = permissions.accessibilityTrusted();
    c.screenRecording = permissions.screenCaptureAllowed();
    c.contacts = permissions.contactsAccess();
    // Calling an empty std::function throws, so a missing probe counts as not installed.
    c.spotifyInstalled = spotifyInstalled && spotifyInstalled();
    c.intelligence = Intelligence::unsupported;
    return c;
}

ChecksRefresher::ChecksRefresher(const Permissions& permissions, AppleEvents* appleEvents,
                                 std::function<bool()> spotifyInstalled)
    : m_permissions(permissions), m_appleEvents(appleEvents), m_spotifyInstalled(std::move(spotifyInstalled))
{
}

void ChecksRefresher::refresh(QObject* context, std::function<void(const Checks&)> store)
{
    // Outdates the refreshes still waiting: if number 1 is pending when number 2 starts, its
    // finish compares 2 with 1 and drops the result.
    const quint64 mine = ++*m_generation;
    auto checks = std::make_shared<Checks>(Checks::probe(m_permissions, m_spotifyInstalled));
    // Held weakly, so an answer arriving after the refresher is destroyed finds no counter and
    // stores nothing.
    std::weak_ptr<quint64> generation = m_generation;
    QPointer<QObject> owner(context);
    auto finish = [checks, generation, mine, owner, store] {
        const auto current = generation.lock();
        if (owner && current && *current == mine && store)
            store(*checks);
    };
    if (!m_appleEvents) {
        finish();
        return;
    }
    checks->automationUnavailable = m_appleEvents->unavailableReason();
    if (!checks->automationUnavailable.isEmpty()) {
        finish();
        return;
    }
    QPointer<AppleEvents> events = m_appleEvents;
    // Messages, then Music, then Spotify: never in parallel.
    events->status(QStringLiteral("com.apple.MobileSMS"), false, context, [=](AutomationStatus messages) {
        checks->messages = messages;
        if (!events || !owner)
            return;
        events->status(QStringLiteral("com.apple.Music"), false, owner, [=](AutomationStatus music) {
            checks->music = music;
            if (!events || !owner)
                return;
            events->status(QStringLiteral("com.spotify.client"), false, owner, [=](AutomationStatus spotify) {
                checks->spotify = spotify;
                finish();
            });
        });
    });
}

} // namespace vesk
