#pragma once

#ifndef Q_MOC_RUN // moc cannot parse <concepts>
#include "vesk/core/Published.h"
#endif
#include "vesk/island/views/ActivityView.h"
#include "vesk/notifications/views/NotificationViewEnvironment.h"

#include <QPointer>

class QAbstractButton;

namespace vesk {

class CelebrationOverlay;
class NotificationActionChips;
class NotificationAppIcon;
class NotificationReplyField;

// A notification's card. Level 0: back button, the application's icon with the sender and "app ·
// time", the message with its picture as a thumbnail, action chips, then the inline reply field or
// "Clear" and "Open"; a festive message celebrates once behind it. Level 1: the picture large.
class NotificationDetail final : public ActivityView {
    Q_OBJECT
public:
    NotificationDetail(const ActivityViewInput& input, const ActivityViewActions& actions, NotificationViewEnvironment env,
                       QWidget* parent = nullptr);
    ~NotificationDetail() override;
    // Loads the faces and symbol outlines a card's first paint needs over `base` (they stay cached).
    static void warmUp(const QFont& base);
    void update(const ActivityViewInput& input) override;
    using ActivityView::update;

    // True while the large picture is shown.
    bool showsPicture() const;
    QAbstractButton* backButton() const { return m_back; }
    QAbstractButton* thumbnail() const { return m_thumbnail; }
    QAbstractButton* pictureButton() const { return m_picture; }
    NotificationReplyField* replyField() const { return m_reply; }
    NotificationActionChips* chips() const { return m_chips; }
    QAbstractButton* clearButton() const { return m_clear; }
    QAbstractButton* openButton() const { return m_open; }
    CelebrationOverlay* celebration() const { return m_celebration; }
    // The meta line: the application's name and the relative time, joined by " · ".
    QString metaText() const;
    // The message as drawn: at most three lines, the last ending in "…" when the rest is cut.
    QStringList messageLines() const { return m_texts.message; }
    // What a tooltip at `at` shows: the whole title over a cut title, the whole message over a cut
    // message; nothing elsewhere.
    QString toolTipAt(QPointF at) const;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The card's texts fitted to its width: laid out when the card or its notification changes,
    // not at every frame it is drawn.
    struct Texts {
        QFont titleFont;
        QString title;
        QRectF titleBox;
        bool titleCut = false;
        QStringList message;
        QRectF messageBox;
        bool messageCut = false;
    };
    void rebuild();
    void place();
    void fitTexts();
    QImage picture() const;

    Activity m_activity;
    int m_level = 0;
    ActivityViewActions m_actions;
    NotificationViewEnvironment m_env;
    QAbstractButton* m_back = nullptr;
    NotificationAppIcon* m_icon = nullptr;
    QAbstractButton* m_thumbnail = nullptr;
    QAbstractButton* m_picture = nullptr;
    NotificationActionChips* m_chips = nullptr;
    NotificationReplyField* m_reply = nullptr;
    QAbstractButton* m_clear = nullptr;
    QAbstractButton* m_open = nullptr;
    CelebrationOverlay* m_celebration = nullptr;
    Subscription m_pictures;
    Texts m_texts;
};

} // namespace vesk
