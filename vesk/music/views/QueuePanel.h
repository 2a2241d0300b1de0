#pragma once

#ifndef Q_MOC_RUN // moc cannot parse <concepts>
#include "vesk/core/Published.h"
#endif
#include "vesk/music/MusicQueue.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QScrollArea;

namespace vesk {

class AnimationEngine;
class QueueArtwork;
class LoopingValue;
class QueueButton;
namespace MusicUI {
class ArtCache;
}

// The up-next list of the music card: a header ("Up Next", the queue's source, the close button)
// over a spinner while the queue loads, the reason when the source cannot list it, or a scrolling
// column of rows. It loads when it first shows and again when the track changes (the old list stays
// until the new one arrives; an answer for a track no longer current is dropped). A pressed row is
// reported through `select`; the panel sends no actions itself.
class QueuePanel final : public QWidget {
    Q_OBJECT
public:
    using Load = std::function<void(std::function<void(MusicQueue)> answer)>;

    struct Setup {
        Load load;
        std::function<void(const QString& itemID)> select;
        std::function<void()> close; // the header's button
        std::shared_ptr<MusicUI::ArtCache> art;
        AnimationEngine* engine = nullptr;
        // Pictures the source delivers after listing the queue; a row without one shows the item's own.
        const QueueArtwork* queueArtwork = nullptr;
    };

    explicit QueuePanel(Setup setup, QWidget* parent = nullptr);
    ~QueuePanel() override;

    // Whether an up-next list is on screen anywhere; while it is, vertical swipes over the island
    // scroll the list instead of moving the island.
    static bool isOpen();
    // The list was closed and only fades out: it no longer counts as open.
    void leave();

    void setTrackID(const std::optional<QString>& trackID);
    const std::optional<QString>& trackID() const { return m_trackID; }
    const std::optional<MusicQueue>& queue() const { return m_queue; }
    // The source named in the header; empty while loading, without one or when unavailable.
    QString headerSource() const;
    QueueButton* closeButton() const { return m_close; }
    QList<QAbstractButton*> rows() const;
    bool isLoading() const { return !m_queue; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void load();
    void store(MusicQueue queue);
    void rebuildRows();
    void place();
    QRectF bodyRect() const;

    Setup m_setup;
    std::optional<QString> m_trackID;
    std::optional<MusicQueue> m_queue;
    bool m_loadedOnce = false;
    bool m_counted = false;
    bool m_left = false; // closed, fading out
    QueueButton* m_close;
    QScrollArea* m_scroll;
    QWidget* m_list;
    std::unique_ptr<LoopingValue> m_spinner;
    Subscription m_artworkWatch;
};

} // namespace vesk
