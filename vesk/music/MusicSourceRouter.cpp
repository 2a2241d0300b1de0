#include "vesk/music/MusicSourceRouter.h"

#include "vesk/music/MusicTrace.h"
#include "vesk/music/SystemNowPlayingProvider.h"

#include <QSet>

#include <typeinfo>

namespace vesk {

namespace {

// Exactly the system source, not anything built on it.
bool isSystemCandidate(const MusicProvider& source)
{
    return typeid(source) == typeid(SystemNowPlayingProvider);
}

} // namespace

MusicSourceRouter::MusicSourceRouter(std::vector<std::shared_ptr<MusicProvider>> sources, Clock now)
    : m_sources(std::move(sources)), m_now(std::move(now))
{
    // The router outlives no callback it installs: its destructor takes them back.
    for (const auto& source : m_sources) {
        const MusicProvider* identity = source.get();
        source->setOnChange([this, identity] { sourceChanged(identity); });
    }
    reselect();
}

MusicSourceRouter::~MusicSourceRouter()
{
    for (const auto& source : m_sources)
        source->setOnChange(nullptr);
}

void MusicSourceRouter::sourceChanged(const MusicProvider* source)
{
    m_changedAt[source] = m_now();
    reselect();
    changed();
}

void MusicSourceRouter::reselect()
{
    std::vector<MusicProvider*> candidates;
    for (const auto& source : m_sources)
        if (source->currentTrack())
            candidates.push_back(source.get());

    QSet<QString> claimed;
    for (MusicProvider* c : candidates)
        if (auto id = c->claimedBundleID())
            claimed.insert(*id);
    std::erase_if(candidates, [&](MusicProvider* c) {
        return isSystemCandidate(*c) && claimed.contains(c->sourceBundleID().value_or(QString()));
    });
    QSet<QString> reported;
    for (MusicProvider* c : candidates)
        if (isSystemCandidate(*c))
            if (auto id = c->sourceBundleID())
                reported.insert(*id);
    std::erase_if(candidates, [&](MusicProvider* c) {
        return !isSystemCandidate(*c) && !c->claimedBundleID()
               && reported.contains(c->sourceBundleID().value_or(QString()));
    });

    std::vector<MusicProvider*> pool;
    for (MusicProvider* c : candidates)
        if (c->playbackState().isPlaying())
            pool.push_back(c);
    if (pool.empty())
        pool = candidates;

    auto stamp = [this](const MusicProvider* source) {
        const auto it = m_changedAt.find(source);
        return it == m_changedAt.end() ? QDateTime() : it->second;
    };
    MusicProvider* best = nullptr;
    for (MusicProvider* c : pool) {
        if (!best) {
            best = c;
            continue;
        }
        const QDateTime bestStamp = stamp(best);
        const QDateTime cStamp = stamp(c);
        // An absent stamp is the distant past; ties keep the earlier source.
        if (cStamp.isValid() && (!bestStamp.isValid() || bestStamp < cStamp))
            best = c;
    }

    std::shared_ptr<MusicProvider> winner;
    for (const auto& source : m_sources)
        if (source.get() == best)
            winner = source;
    const bool switched = winner != m_active;
    m_active = std::move(winner);
    if (switched)
        Trace::musicSourceChanged(m_active.get());
}

QString MusicSourceRouter::name() const
{
    return m_active ? m_active->name() : QStringLiteral("None");
}

std::optional<QString> MusicSourceRouter::sourceBundleID() const
{
    return m_active ? m_active->sourceBundleID() : std::nullopt;
}

std::optional<MusicTrack> MusicSourceRouter::currentTrack() const
{
    return m_active ? m_active->currentTrack() : std::nullopt;
}

std::optional<QByteArray> MusicSourceRouter::artwork() const
{
    if (!m_active)
        return std::nullopt;
    if (auto own = m_active->artwork())
        return own;
    const std::optional<MusicTrack> track = m_active->currentTrack();
    if (!track)
        return std::nullopt;
    // A dedicated source without a picture borrows the system's for the same app and title; only
    // the first system source is asked.
    for (const auto& source : m_sources) {
        if (!isSystemCandidate(*source) || source == m_active)
            continue;
        const std::optional<MusicTrack> systemTrack = source->currentTrack();
        if (source->sourceBundleID() == m_active->sourceBundleID() && systemTrack && systemTrack->title == track->title)
            return source->artwork();
        return std::nullopt;
    }
    return std::nullopt;
}

PlaybackState MusicSourceRouter::playbackState() const
{
    return m_active ? m_active->playbackState() : PlaybackState::stopped();
}

bool MusicSourceRouter::positionKnown() const
{
    return m_active && m_active->positionKnown();
}

void MusicSourceRouter::play()
{
    if (m_active)
        m_active->play();
}

void MusicSourceRouter::pause()
{
    if (m_active)
        m_active->pause();
}

void MusicSourceRouter::next()
{
    if (m_active)
        m_active->next();
}

void MusicSourceRouter::previous()
{
    if (m_active)
        m_active->previous();
}

void MusicSourceRouter::seek(double seconds)
{
    if (m_active)
        m_active->seek(seconds);
}

MusicQueue MusicSourceRouter::nothingPlaying()
{
    return MusicQueue{std::nullopt, {}, QStringLiteral("Nothing is playing")};
}

void MusicSourceRouter::queue(std::function<void(MusicQueue)> done)
{
    if (m_active) {
        m_active->queue(std::move(done));
        return;
    }
    if (done)
        done(nothingPlaying());
}

void MusicSourceRouter::playQueueItem(const QString& id)
{
    if (m_active)
        m_active->playQueueItem(id);
}

} // namespace vesk
