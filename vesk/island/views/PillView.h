#pragma once

#ifndef Q_MOC_RUN // moc cannot parse <concepts>
#include "vesk/core/Published.h"
#endif
#include "vesk/island/drawing/PillContent.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/views/FileDragSource.h"
#include "vesk/island/views/PillContentGlyphs.h"

#include <QHash>
#include <QImage>
#include <QMarginsF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

namespace vesk {

// Pictures attached to pills, by the pill content's `id` (a notification's picture). The store of
// captured notification pictures publishes one of these; the pill gains or loses its picture as
// soon as the map changes.
using AttachmentImages = Published<QHash<QString, QImage>>;

// What every pill shares; the island's services hold it and the owning areas fill it at launch.
struct PillServices {
    AttachmentImages* attachments = nullptr; // none until installed
    // The festive particle overlay drawn behind the content.
    std::function<QWidget*(Celebration::Kind kind, QWidget* parent)> celebration;
    // The icon under an application-icon key ("banner:<name>" icons cut from banners among them);
    // a null image leaves it to the icon theme.
    std::function<QImage(const QString& key)> appIcon;
};

// Where every part of a pill stands, in the capsule's own coordinates (0, 0 at its top left).
struct PillLayout {
    double width = 0;
    QRectF capsule;                  // width × 44
    QRectF lead;                     // the lead's square frame (28, 30 or 38)
    QRectF title;
    std::optional<QRectF> subtitle;
    bool stacked = false;            // title over subtitle (text wider than 250)
    std::optional<QRectF> attachment; // 26 × 26
    std::optional<QRectF> trailing;   // 28 × 28 round button

    bool operator==(const PillLayout&) const = default;
};

// The compact pill: a 44 pt capsule of glass with the lead picture, title and subtitle, an
// optional attached picture and an optional round trailing button. It hovers up by 1 pt, presses
// down to 0.97, reports taps, trailing-button presses and file drags out of it. The widget is the
// capsule plus room for the glass shadow and the hover lift (margins()); everything outside the
// capsule lets the pointer through.
class PillView final : public QWidget {
    Q_OBJECT
public:
    // `services` (may be null: no attachments, no celebration) outlive the pill.
    explicit PillView(AnimationEngine* engine, const PillServices* services = nullptr, QWidget* parent = nullptr);
    ~PillView() override;

    void setContent(const PillContent& content);
    const PillContent& content() const { return m_content; }
    // Blur radius of lead, text and picture; 0 draws them unblurred.
    void setContentBlur(double radius);
    // Opacity of lead, text and picture. A rise animates the lead after 0.08 s and the text after
    // 0.1 s; a fall to 0 fades both at once. The picture follows without animation.
    void setContentOpacity(double opacity);
    // Sinking back into the notch: the capsule turns from ambient glass to black within 0.18 s and
    // shows no celebration.
    void setSinking(bool sinking);
    // No glass and no fill behind the content.
    void setBare(bool bare);
    // The host's own reduce-motion flag (the shared display option counts as well).
    void setReduceMotion(bool reduce);
    // The pictures by content id; defaults to the shared map installed by the composition root.
    void setAttachments(AttachmentImages* images);

    std::function<void()> onTap;
    std::function<void(bool)> onHover;
    std::function<void()> onTrailing;
    std::function<void()> onDragBegan;
    std::function<void(bool)> onDragEnded;

    // Characters of the title and of the subtitle that are measured and drawn; the rest could never
    // show in the pill's width.
    static constexpr qsizetype maxShownLength = 512;
    // Width of the text: the title at 13 pt medium, plus 8 and the subtitle at 11 pt when there is
    // one. Up to 250 the two sit side by side, beyond they stack.
    static double textWidth(const PillContent& content);
    // leading padding + lead frame + 10 + min(text, 250) + (46 with a trailing button, else 16)
    // + (36 with an attachment).
    static double estimatedWidth(const PillContent& content, bool hasAttachment);
    static PillLayout layout(const PillContent& content, bool hasAttachment);
    // The lead's square frame and its leading padding by lead kind.
    struct LeadMetrics {
        double frame;
        double padding;
    };
    static LeadMetrics leadMetrics(PillContent::Lead::Case c);
    // A lead on its own, for other views (the echo) to frame.
    static LeadView* leadView(const PillContent::Lead& lead, bool wiggle, bool reduced, AnimationEngine* engine,
                              QWidget* parent = nullptr);

    // Room around the capsule inside the widget: the glass shadow and the hover lift.
    static QMarginsF margins();
    // The capsule in widget coordinates, at rest.
    QRectF capsuleRect() const;
    // The current layout (with or without the attached picture).
    PillLayout currentLayout() const;
    bool hasAttachment() const;

    bool isHovering() const { return m_hovering; }
    bool isPressed() const { return m_pressed; }
    bool reduceMotion() const;
    double hoverProgress() const { return m_hover.value(); }
    double pressProgress() const { return m_press.value(); }
    double leadOpacity() const { return m_leadOpacity.value(); }
    double textOpacity() const { return m_textOpacity.value(); }
    double sinkingDarkness() const { return m_dark.value(); }
    QWidget* celebrationOverlay() const { return m_celebration; }
    FileDragSource* dragSource() const { return m_dragSource; }
    const LeadPainter& leadPainter() const { return m_lead; }
    const LeadGlow& leadGlow() const { return m_glow; }

    // The transform of the pressed and hovered capsule, about its centre.
    QTransform capsuleTransform() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ContentLayer;
    friend class ContentLayer;

    void paintContent(QPainter& painter);
    void paintContentUnblurred(QPainter& painter, const PillLayout& l);
    void setHovering(bool hovering);
    void setPressed(bool pressed);
    void relayout();
    void updateChildren();
    void updateLeadState();
    void pictureChanged(const QHash<QString, QImage>& images);

    PillContent m_content;
    double m_blur = 0;
    bool m_sinking = false;
    bool m_bare = false;
    bool m_envReduceMotion = false;
    bool m_hovering = false;
    bool m_pressed = false;
    bool m_pressOnTrailing = false;
    bool m_pressInside = false;
    bool m_shown = false;
    double m_targetOpacity = 1;

    const PillServices* m_services;
    AnimationEngine* m_engine;
    AnimatedValue m_hover;
    AnimatedValue m_press;
    AnimatedValue m_leadOpacity;
    AnimatedValue m_textOpacity;
    AnimatedValue m_dark;
    LeadPainter m_lead;
    LeadGlow m_glow;

    AttachmentImages* m_attachments = nullptr;
    Subscription m_attachmentsSub;
    std::optional<QImage> m_picture; // the attached picture for the content's id
    QPointer<QWidget> m_celebration;
    std::optional<Celebration::Kind> m_celebrationKind;
    ContentLayer* m_layer = nullptr;
    QPointer<FileDragSource> m_dragSource;
};

} // namespace vesk
