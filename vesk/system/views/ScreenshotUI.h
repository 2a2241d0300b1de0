#pragma once

#include "vesk/core/Scheduler.h"
#include "vesk/island/drawing/PillContent.h"
#include "vesk/island/views/ActivityView.h"

#include "vesk/island/motion/AnimationEngine.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace vesk {

class AnimationEngine;
class ArtworkStore;
class ArtworkView;
class FileDragSource;
class Subscription;
class SymbolButton;

// The screenshot activity's views: its pill, the thumbnail (or camera symbol) beside the notch and
// among shared wings, and the detail card with the preview, the close button and one button per
// action.
namespace ScreenshotUI {

// What the views run on. `observeCopies` follows the count of pictures that reached the clipboard,
// so the card confirms a copy only once it happened.
struct Environment {
    Scheduler* scheduler = nullptr;
    AnimationEngine* engine = nullptr;
    ArtworkStore* artwork = nullptr;
    std::function<Subscription(std::function<void(quint64)>)> observeCopies;
};

PillContent pillContent(const Activity& activity);

// Whether the glyph shows the file's thumbnail (settled states with a file) instead of the symbol.
bool showsThumbnail(const Activity& activity);
// The compact wing's width: 44 with the thumbnail, else 45.
double wingWidth(const Activity& activity);

// The thumbnail, 24 × 16 with rounded corners and a faint border, or the camera symbol at 19 pt.
class Glyph final : public QWidget {
    Q_OBJECT
public:
    // `fades`: the symbol and the thumbnail cross-fade when one takes the other's place.
    Glyph(const Activity& activity, const Environment& env, bool fades, QWidget* parent = nullptr);
    void setActivity(const Activity& activity);
    ArtworkView* thumbnail() const { return m_thumbnail; }
    bool isThumbnail() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    Activity m_activity;
    ArtworkView* m_thumbnail = nullptr;
    bool m_fades = false;
    AnimatedValue m_thumbShown; // 0: the symbol, 1: the thumbnail
};

class WingGlyph final : public ActivityView {
    Q_OBJECT
public:
    WingGlyph(const ActivityViewInput& input, const Environment& env, QWidget* parent = nullptr);
    void update(const ActivityViewInput& input) override;
    using ActivityView::update;
    Glyph* glyph() const { return m_glyph; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Glyph* m_glyph;
};

class CompactWings final : public ActivityView {
    Q_OBJECT
public:
    CompactWings(const ActivityViewInput& input, const Environment& env, QWidget* parent = nullptr);
    void update(const ActivityViewInput& input) override;
    using ActivityView::update;
    Glyph* glyph() const { return m_glyph; }
    // The left wing in a view of `size` beside the notch.
    static QRectF leftWing(const Activity& activity, const QSizeF& size, const QSizeF& notch);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    ActivityViewInput m_input;
    Glyph* m_glyph;
};

class Detail final : public ActivityView {
    Q_OBJECT
public:
    Detail(const ActivityViewInput& input, ActivityViewActions actions, Environment env, QWidget* parent = nullptr);
    ~Detail() override;
    void update(const ActivityViewInput& input) override;
    using ActivityView::update;

    // The items the card offers: all but dismiss, and no "save" once the file lies on the Desktop.
    static QList<ActivityActionItem> visibleActions(const Activity& activity);
    // The preview's size and corner radius at a detail level.
    static QSizeF previewSize(int level);
    static double previewRadius(int level);
    // The width of each of `count` buttons under a preview of `previewWidth`.
    static double buttonWidth(double previewWidth, int count);
    static constexpr double copiedSeconds = 1.8;

    bool copied() const { return m_copied; }
    QRectF previewRect() const;
    ArtworkView* preview() const { return m_preview; }
    FileDragSource* dragSource() const { return m_drag; }
    SymbolButton* closeButton() const { return m_close; }
    const std::vector<SymbolButton*>& actionButtons() const { return m_buttons; }
    // Sends the item's action, and for "copy" waits for the copy to show the confirmation.
    void trigger(const ActivityActionItem& item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void rebuildButtons();
    void restyleButtons();
    void place();
    // The buttons' frames for the current items, and for the row as it stands now.
    QHash<QString, QRectF> rowFrames() const;
    void placeButtons();
    void toggleLevel();
    void copyConfirmed();

    ActivityViewInput m_input;
    ActivityViewActions m_actions;
    Environment m_env;
    ArtworkView* m_preview = nullptr;
    FileDragSource* m_drag = nullptr;
    SymbolButton* m_close = nullptr;
    std::vector<SymbolButton*> m_buttons;
    QStringList m_buttonIDs;
    // A change of the items moves the row with the row spring: buttons go from their old frames to
    // the new ones, new ones come in and old ones leave with a scale and a fade.
    QHash<QString, QRectF> m_rowFrom;
    std::vector<std::pair<SymbolButton*, QRectF>> m_leaving;
    AnimatedValue m_rowProgress;
    bool m_copied = false;
    bool m_awaitingCopy = false;
    std::unique_ptr<Subscription> m_copies;
    ScheduledWork m_copiedReset;
};

} // namespace ScreenshotUI

} // namespace vesk
