#pragma once

#ifndef Q_MOC_RUN // moc cannot parse <concepts>
#include "vesk/core/Published.h"
#endif
#include "vesk/core/SystemEventRecords.h"
#include "vesk/home/HomeActions.h"
#include "vesk/music/LastPlayedStore.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/music/views/MusicUI.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace vesk {
class HoverBrighten;
class LayerGraphicsEffect;
struct LayerEffect;
class HoverLift;
class QueueButton;
class QueuePanel;
class SeekBar;
class SourceBadge;
class TransportControls;
class VolumeButton;
}

namespace vesk::HomeUI {

// The home panel's first tab: one card for the track playing now or, when nothing plays, for the
// last one played — artwork, texts, seek bar, transport and volume — or the up-next list in its
// place while something plays; an invitation to play something when there is neither. Every action
// leaves as a text through the panel's music action. The card and the list swap with the tab
// spring: the card rises 8 points as it fades, the list comes up 8 points from below; with reduced
// motion they only cross-fade.
class MusicTab final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        const Published<std::optional<NowPlayingInfo>>* live = nullptr; // outlives the tab
        const LastPlayedStore* lastPlayed = nullptr;                     // outlives the tab; none: nothing remembered
        MusicUI::Environment env;                                        // the music views' own
        // Why the remembered track did not resume, shown in its status line; may be null.
        const Published<QString>* resumeProblem = nullptr;
    };

    // Loads the faces and symbol outlines the tab's first paint needs (they stay cached), so the
    // first opening of the panel does not load them within one of its frames.
    static void warmUp();

    static constexpr double artSize = 54;
    static constexpr double cardTop = 6;
    static constexpr double textLeft = artSize + 11;
    static constexpr double seekTop = cardTop + artSize + 10;
    static constexpr double transportTop = seekTop + 14 - 6 + 10;
    static constexpr double transportHeight = 50;
    static constexpr double queueHeight = 138;

    // The track the card shows: the live one, else the remembered one (at its start, paused,
    // without picture or source); none when there is neither.
    static std::optional<NowPlayingInfo> shownTrack(const std::optional<NowPlayingInfo>& live,
                                                    const std::optional<LastPlayedStore::Track>& last, const QDateTime& now);
    static QString statusText(const NowPlayingInfo& shown, bool isLive);
    // The live track's artist and album as the music views write them; a remembered track's album
    // follows " · " whenever it has one, even an empty one.
    static QString artistLine(const NowPlayingInfo& shown, bool isLive);
    // A paused track's play/pause plays.
    static QString transportAction(const QString& action, bool playing);

    MusicTab(Inputs inputs, HomeActions actions, QWidget* parent = nullptr);
    ~MusicTab() override;

    // Draws the inputs' state now rather than on the next turn.
    void refresh();
    void setShowQueue(bool show);
    bool showQueue() const { return m_showQueue; }

    // For tests: what shows now.
    bool showsEmpty() const { return !m_shown; }
    const std::optional<NowPlayingInfo>& shown() const { return m_shown; }
    bool isLive() const { return m_live.has_value(); }
    QString status() const;
    QString artist() const;
    MusicUI::Art* art() const { return m_art; }
    SourceBadge* badge() const { return m_badge; }
    SeekBar* seekBar() const { return m_seek; }
    TransportControls* transport() const { return m_transport; }
    QueueButton* queueButton() const { return m_queueButton; }
    VolumeButton* volumeButton() const { return m_volume; }
    QueuePanel* queuePanel() const { return m_queue; }
    // The list still fading out after it closed.
    QueuePanel* leavingQueuePanel() const { return m_leavingQueue; }
    // The card's layer, children and texts together.
    QWidget* card() const;
    // 0 with the card shown, 1 with the list; between while they swap.
    double queueSwap() const { return m_swap.value(); }
    const LayerEffect& cardLayer() const;
    QRectF artRect() const;
    QRectF titleRect() const;
    QRectF artistRect() const;
    double artistOpacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Card;
    void send(const QString& action);
    void paintCard(QPainter& painter);
    void drawSwap();
    void showParts();
    void scheduleRefresh();
    void place();
    void paintEmpty(QPainter& painter);
    bool cardShown() const { return m_shown && !(m_showQueue && m_live); }

    Inputs m_in;
    HomeActions m_actions;
    std::optional<NowPlayingInfo> m_live;
    std::optional<NowPlayingInfo> m_shown;
    bool m_showQueue = false;
    bool m_refreshPending = false;
    Card* m_card; // holds the card's parts, so they move and fade as one
    LayerGraphicsEffect* m_cardLayer;
    MusicUI::Art* m_art;
    SourceBadge* m_badge = nullptr;
    SeekBar* m_seek;
    TransportControls* m_transport;
    QueueButton* m_queueButton;
    VolumeButton* m_volume = nullptr;
    QueuePanel* m_queue = nullptr;
    QPointer<QueuePanel> m_leavingQueue;
    AnimatedValue m_swap;
    std::unique_ptr<HoverLift> m_lift;
    std::unique_ptr<HoverBrighten> m_brighten;
    Subscription m_liveWatch;
    Subscription m_trackWatch;
    Subscription m_artworkWatch;
    Subscription m_problemWatch;
};

} // namespace vesk::HomeUI
