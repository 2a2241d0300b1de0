#pragma once

#include "vesk/core/Activity.h"
#ifndef Q_MOC_RUN // moc cannot parse <concepts>
#include "vesk/core/Published.h"
#endif
#include "vesk/core/Scheduler.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/views/ActivityView.h"
#include "vesk/notifications/views/NotificationViewEnvironment.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLineEdit;
class QLabel;
class QScrollArea;

namespace vesk {

class GlassButton;

// The inline reply of a notification's card: a row of suggested replies (the model's, topped up with
// quick replies), a text field with a send button whose arrow turns into a paper plane and flies
// off, and then "Sent" or the failure with Retry and Open. It only sends "reply:" and the text; the
// outcome comes back through the reply status.
class NotificationReplyField final : public QWidget {
    Q_OBJECT
public:
    static constexpr double suggestionRowHeight = 30;
    static constexpr double replyRowHeight = 32;

    NotificationReplyField(const Activity& activity, const ActivityViewActions& actions, NotificationViewEnvironment env,
                           QWidget* parent = nullptr);
    ~NotificationReplyField() override;

    // The model's replies, then the quick replies not among them, up to three chips in all.
    QStringList suggestions() const;
    static QStringList suggestions(const QStringList& smart, const QStringList& quick);
    void send(const QString& text);
    void choose(const QString& suggestion);
    void retry();

    QString text() const;
    void setText(const QString& text);
    bool isSending() const { return m_sending; }
    std::optional<QString> chosen() const { return m_chosen; }
    bool planeShown() const { return m_plane; }
    bool flown() const { return m_flown; }
    bool suggestionRowShown() const;
    // The chips now in the suggestion row, by text.
    QList<GlassButton*> chips() const { return m_chips; }
    QLineEdit* field() const { return m_field; }
    QAbstractButton* sendButton() const { return m_send; }
    QAbstractButton* retryButton() const { return m_retry; }
    QAbstractButton* openButton() const { return m_open; }
    // What the reply row shows: "input", "sent" or "failed".
    QString rowState() const;

    static double height(bool withSuggestions) { return (withSuggestions ? suggestionRowHeight + 8 : 0) + replyRowHeight; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void rebuildChips();
    void place();
    QString messageText() const;

    Activity m_activity;
    ActivityViewActions m_actions;
    NotificationViewEnvironment m_env;
    QString m_message;
    QString m_sender;
    QString m_appName;
    bool m_sending = false;
    std::optional<QString> m_chosen;
    bool m_plane = false;
    bool m_flown = false;
    QStringList m_chipTexts;
    bool m_hovered = false;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_chipRow = nullptr;
    QWidget* m_sparkles = nullptr;
    QList<GlassButton*> m_chips;
    QWidget* m_input = nullptr;
    QLineEdit* m_field = nullptr;
    QAbstractButton* m_send = nullptr;
    QLabel* m_failure = nullptr;
    QAbstractButton* m_retry = nullptr;
    QAbstractButton* m_open = nullptr;
    AnimatedValue m_flight;

    ScheduledWork m_sendStep;
    ScheduledWork m_focusStep;
    Subscription m_statesWatch;
    Subscription m_smartWatch;
};

} // namespace vesk
