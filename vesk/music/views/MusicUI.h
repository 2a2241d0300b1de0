#pragma once

#include "vesk/core/Clock.h"
#include "vesk/core/Scheduler.h"
#include "vesk/island/drawing/PillContent.h"
#include "vesk/island/model/VeskSurfaceMetrics.h"
#include "vesk/island/motion/ViewModifiers.h"
#include "vesk/island/views/ActivityView.h"
#include "vesk/music/views/QueuePanel.h"

#include <QHash>
#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace vesk {

class AnimationEngine;
class IslandVisibility;
class LayerGraphicsEffect;
class QueueArtwork;
class HoverBrighten;
class HoverLift;
class PlayerVolume;
class QueueButton;
class SeekBar;
class SourceBadge;
class SkipFeedback;
class SpectrumOrSkip;
class TransportControls;
class VolumeButton;

// The island views of the one "music" activity: its pill, its wings beside the notch, its glyph
// among shared wings and the expanded player. They read the activity's payload only and send every
// action as a text through the view actions.
namespace MusicUI {

// The swap between a player and its Up Next list at progress `t` (0 player, 1 list): the player
// leaves upwards as the list comes up from below, both fading; with less motion they only
// cross-fade.
struct UpNextSwap {
    LayerEffect player;
    LayerEffect list;
};
UpNextSwap upNextSwap(double t, bool reduced);

// Decoded artwork by the hash of its bytes. Bounded by emptying it: before a tenth picture goes in,
// the nine are dropped. Bytes that are no picture are not kept.
class ArtCache final {
public:
    static constexpr int maxKept = 9;
    std::optional<QImage> image(const QByteArray& bytes);
    qsizetype size() const { return m_images.size(); }
    int decodes() const { return m_decodes; }

private:
    QHash<size_t, QImage> m_images;
    int m_decodes = 0;
};

// What the views run on.
struct Environment {
    Scheduler* scheduler = nullptr;
    Clock clock = systemClock();
    AnimationEngine* engine = nullptr;
    std::shared_ptr<ArtCache> art;
    std::function<std::optional<QColor>(const std::optional<QByteArray>&)> averageColor;
    std::shared_ptr<SkipFeedback> skip; // the transport buttons fire it, the spectra show it
    std::shared_ptr<PlayerVolume> volume; // none: no volume button
    const IslandVisibility* visibility = nullptr;
    // The icon of a source (the shared icon cache) and its display name; none: no source badge.
    std::function<std::optional<QImage>(const std::optional<QString>&)> appIcon;
    std::function<QString(const std::optional<QString>&)> sourceName;
    const QueueArtwork* queueArtwork = nullptr; // pictures of queued songs; none: the items' own only
};

// The artist line: the artist, and " · " and the album when there is one.
QString artistAndAlbum(const QString& artist, const std::optional<QString>& album);
// The text a seek sends: "seek:" and the seconds in their shortest round-trip form, a whole number
// with ".0".
QString seekAction(double seconds);
PillContent pillContent(const Activity& activity,
                        const std::function<std::optional<QColor>(const std::optional<QByteArray>&)>& averageColor);
SurfaceBase detailSurface();
const NowPlayingInfo* track(const Activity& activity);

// The artwork in a rounded square with a faint inner border; the warm gradient without a picture.
// With a margin the widget reaches that far beyond the square, room for the square to grow.
class Art final : public QWidget {
    Q_OBJECT
public:
    Art(std::shared_ptr<ArtCache> cache, double size, double radius, QWidget* parent = nullptr, int margin = 0);
    void setData(const std::optional<QByteArray>& bytes);
    const std::optional<QImage>& image() const { return m_image; }
    // Scales the square about its centre and lifts its brightness (0…1).
    void setLift(double scale, double brightness);
    int margin() const { return m_margin; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<ArtCache> m_cache;
    double m_radius;
    int m_margin;
    double m_scale = 1;
    double m_brightness = 0;
    std::optional<QByteArray> m_data;
    std::optional<QImage> m_image;
};

// Artwork in the left wing, the spectrum (or skip arrow) in the right one.
class CompactWings final : public ActivityView {
    Q_OBJECT
public:
    CompactWings(const ActivityViewInput& input, Environment env, QWidget* parent = nullptr);
    void update(const ActivityViewInput& input) override;
    using ActivityView::update;
    Art* art() const { return m_art; }
    SpectrumOrSkip* spectrum() const { return m_spectrum; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    ActivityViewInput m_input;
    Environment m_env;
    Art* m_art;
    SpectrumOrSkip* m_spectrum;
};

// Artwork and spectrum side by side, 44 wide, among shared wings.
class WingGlyph final : public ActivityView {
    Q_OBJECT
public:
    WingGlyph(const ActivityViewInput& input, Environment env, QWidget* parent = nullptr);
    void update(const ActivityViewInput& input) override;
    using ActivityView::update;
    Art* art() const { return m_art; }
    SpectrumOrSkip* spectrum() const { return m_spectrum; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Environment m_env;
    Art* m_art;
    SpectrumOrSkip* m_spectrum;
};

// The expanded player (368 × 198): the "MUSIC" header; artwork, title and artist line; the seek
// bar; the transport row. Without a track, the header alone.
class Detail final : public ActivityView {
    Q_OBJECT
public:
    Detail(const ActivityViewInput& input, const ActivityViewActions& actions, Environment env,
           QWidget* parent = nullptr);
    ~Detail() override;
    void update(const ActivityViewInput& input) override;
    using ActivityView::update;

    QWidget* player() const { return m_player; }
    Art* art() const { return m_art; }
    SeekBar* seekBar() const { return m_seek; }
    TransportControls* transport() const { return m_transport; }
    VolumeButton* volumeButton() const { return m_volume; }
    SourceBadge* sourceBadge() const { return m_badge; }
    QueueButton* queueButton() const { return m_queueButton; }
    // The up-next list while it shows, else null; the list still fading out after it was closed.
    QueuePanel* queuePanel() const { return m_queue; }
    QueuePanel* leavingQueuePanel() const { return m_leavingQueue; }
    void setShowQueue(bool show);
    // How far the player has given way to the up-next list (0 the player, 1 the list), and how the
    // player is drawn now (moved up and faded as the list comes in).
    double queueSwap() const;
    const LayerEffect& playerLayer() const;
    bool artHovered() const;
    double artistOpacity() const;
    // The title and artist-line areas (each sends "showSong" when clicked).
    QRectF titleRect() const;
    QRectF artistRect() const;
    QString titleText() const;
    QString artistText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void send(const QString& action);
    void place();
    void hover(const QPointF& at);
    void drawSwap();
    QRectF artRect() const;

    Activity m_activity;
    ActivityViewActions m_actions;
    Environment m_env;
    QWidget* m_player;
    Art* m_art;
    SeekBar* m_seek;
    TransportControls* m_transport;
    VolumeButton* m_volume = nullptr;
    SourceBadge* m_badge = nullptr;
    QueueButton* m_queueButton;
    QueuePanel* m_queue = nullptr;
    QPointer<QueuePanel> m_leavingQueue;
    AnimatedValue m_swap; // 0 the player, 1 the up-next list
    LayerGraphicsEffect* m_playerLayer;
    std::unique_ptr<HoverLift> m_lift;
    std::unique_ptr<HoverBrighten> m_brighten;
};

} // namespace MusicUI

} // namespace vesk
