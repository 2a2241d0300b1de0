#pragma once

#ifndef Q_MOC_RUN // moc cannot parse <concepts>
#include "vesk/core/Published.h"
#include "vesk/system/filetray/FileTray.h"
#endif
#include "vesk/island/model/IslandActions.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/motion/LoopingValue.h"
#include "vesk/island/views/ActivityView.h"
#include "vesk/island/views/IslandSurfaceView.h"

#include <QPointer>

class QMimeData;
class QScrollArea;

namespace vesk {

class ArtworkStore;
class ArtworkView;
class FileDragSource;
class GlassButton;
class SymbolButton;

// The views of files dropped on the notch and of the file tray: the wings while a file drag
// approaches, the drop zones (send by AirDrop where files can be sent on, keep in the tray), the
// tray's compact wings with its count badge, and the shelf of tiles that drag their files back out.
namespace TrayUI {

struct Environment {
    AnimationEngine* engine = nullptr;
    ArtworkStore* artwork = nullptr; // pictures of image files; none: their icons
};

// sRGB 143, 180, 255.
QColor badgeFill();

// The local files among dropped URLs, in their order: file URLs with an absolute, NUL-free path.
QList<QUrl> droppedFiles(const QMimeData* data);

// The tray symbol bouncing in the left wing while files are dragged toward the notch.
class ApproachWings final : public IslandSurfaceView {
    Q_OBJECT
public:
    ApproachWings(const SurfaceViewInput& input, AnimationEngine* engine, QWidget* parent = nullptr);
    void update(const SurfaceViewInput& input) override;
    using IslandSurfaceView::update;
    QRectF symbolRect() const; // at rest
    bool isBouncing() const { return m_bounce.isRunning(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    SurfaceViewInput m_input;
    LoopingValue m_bounce;
};

// "DROP HERE" over two tiles: AirDrop on the left, the tray on the right. Each takes drops of local
// files and hands them to its action at once; the tile a drag targets lights up in the accent.
// Without an AirDrop action (files cannot be sent on here) the tray's tile alone spans the width.
class Zones final : public IslandSurfaceView {
    Q_OBJECT
public:
    enum class Zone { none, airDrop, tray };

    Zones(const SurfaceViewInput& input, DropActions actions, AnimationEngine* engine, QWidget* parent = nullptr);
    void update(const SurfaceViewInput& input) override;
    using IslandSurfaceView::update;

    bool offersAirDrop() const { return bool(m_actions.airDrop); }
    // The zone's tile; an empty rectangle for a zone not offered.
    QRectF zoneRect(Zone zone) const;
    Zone zoneAt(const QPointF& point) const;
    bool overAirDrop() const { return m_over == Zone::airDrop; }
    bool overTray() const { return m_over == Zone::tray; }
    QString title(Zone zone) const;
    QString subtitle(Zone zone) const;
    double scale(Zone zone) const;
    double opacity(Zone zone) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setOver(Zone zone);
    void paintZone(QPainter& p, Zone zone) const;

    DropActions m_actions;
    Zone m_over = Zone::none;
    AnimatedValue m_airDropLit;
    AnimatedValue m_trayLit;
};

// The tray symbol left of the notch and the item count right of it.
class CompactWings final : public ActivityView {
    Q_OBJECT
public:
    explicit CompactWings(const ActivityViewInput& input, QWidget* parent = nullptr);
    void update(const ActivityViewInput& input) override;
    using ActivityView::update;
    QString count() const { return m_input.activity.subtitle.value_or(QString()); }
    QRectF symbolRect() const;
    // The badge's capsule: at least 17 × 16, growing with the text.
    QRectF badgeRect() const;
    static QSizeF badgeSize(const QString& count);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ActivityViewInput m_input;
};

// One held file: its picture (a folder's symbol, an image's thumbnail, else the file's icon), name
// and size; dragging it drops the file elsewhere; the remove button shows while hovered.
class TrayTile final : public QWidget {
    Q_OBJECT
public:
    TrayTile(const FileTray::Item& item, std::function<void(const QUuid&)> remove, Environment env,
             QWidget* parent = nullptr);
    const FileTray::Item& item() const { return m_item; }
    SymbolButton* removeButton() const { return m_remove; }
    FileDragSource* dragSource() const { return m_drag; }
    ArtworkView* artwork() const { return m_artwork; }
    bool hovering() const { return m_hovering; }
    double hoverPresence() const { return m_hover.value(); }

    static constexpr int tileWidth = 110;
    static constexpr int tileHeight = 110 + 6 + 14 + 6 + 13;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovering(bool hovering);

    FileTray::Item m_item;
    QString m_subtitle;
    QPixmap m_icon;
    FileDragSource* m_drag;
    ArtworkView* m_artwork = nullptr;
    SymbolButton* m_remove;
    bool m_hovering = false;
    AnimatedValue m_hover;
};

// The tray's detail card: "FILE TRAY", a row of tiles that scrolls sideways, and the hint with the
// "AirDrop all" (only where files can be sent on) and "Clear" buttons. It only sends actions; the
// tray changes elsewhere.
class Shelf final : public ActivityView {
    Q_OBJECT
public:
    Shelf(const ActivityViewInput& input, ActivityViewActions actions, const FileTray& tray, Environment env,
          bool sendsFiles, QWidget* parent = nullptr);
    void update(const ActivityViewInput& input) override;
    using ActivityView::update;
    QList<TrayTile*> tiles() const { return m_tiles; }
    GlassButton* airDropAllButton() const { return m_airDropAll; } // null where files cannot be sent
    GlassButton* clearButton() const { return m_clear; }
    QScrollArea* scrollArea() const { return m_scroll; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setItems(const QList<FileTray::Item>& items);
    void send(const QString& action);
    void place();

    Activity m_activity;
    ActivityViewActions m_actions;
    Environment m_env;
    QScrollArea* m_scroll;
    QWidget* m_row;
    QList<TrayTile*> m_tiles;
    GlassButton* m_airDropAll = nullptr;
    GlassButton* m_clear;
    Subscription m_itemsSub;
};

} // namespace TrayUI

} // namespace vesk
