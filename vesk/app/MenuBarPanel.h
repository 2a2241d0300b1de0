#pragma once

#include "vesk/app/MenuBarPanelLayout.h"
#include "vesk/core/Published.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

namespace vesk {

class MenuBarPanelButton;

// What the panel shows and does, given by the composition root. A missing closure shows its
// control disabled: the panel never pretends an action it can't carry out.
struct MenuBarPanelModel {
    // Starts the application's timer for a number of minutes.
    std::function<void(int minutes)> startTimer;
    // Starts a screen recording, or stops the running one.
    std::function<void()> toggleRecording;
    // Shown on the disabled record button where the screen can't be recorded.
    QString recordingUnavailableReason;
    // Calls the observer with whether a recording runs now and at every change, until the
    // subscription ends.
    std::function<Subscription(std::function<void(bool)>)> observeRecording;
    std::function<void()> showFloatingPlayer;
    std::function<void()> openGuide;      // settings on the guide pane
    std::function<void()> takeTour;
    std::function<void()> openSettings;   // settings on the general pane
    std::function<void()> checkForUpdates;
    // Shown on the disabled updates row: there is no software-update framework on Linux.
    QString updatesUnavailableReason = QStringLiteral("vesk is updated through your system’s package manager");
    std::function<void()> reportProblem;
    std::function<void()> quit;
};

enum class MenuBarPanelRow { guide, tour, settings, updates, report, quit };
QString toString(MenuBarPanelRow row);

// The menu-bar panel: a live card (timer presets, record, float player) over the list of rows
// (guide, tour, settings, updates, report) and the quit row. Every action asks for the panel to
// be closed (dismissRequested) once it has been started.
class MenuBarPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr std::array<int, 4> timerPresets{1, 5, 10, 25};
    static constexpr QRgb recordingTint = qRgb(255, 69, 58);

    explicit MenuBarPanel(MenuBarPanelModel model, QWidget* parent = nullptr);
    ~MenuBarPanel() override;

    const MenuBarPanelLayout& panelLayout() const { return m_layout; }
    MenuBarPanelButton* presetButton(int index) const { return m_presets.at(std::size_t(index)); }
    MenuBarPanelButton* recordButton() const { return m_record; }
    MenuBarPanelButton* floatButton() const { return m_float; }
    MenuBarPanelButton* rowButton(MenuBarPanelRow row) const { return m_rows.at(std::size_t(row)); }

    QSize sizeHint() const override { return m_layout.size; }
    // The tooltip of the row under the pointer while one shows; placed beside the panel (Qt's own
    // would open under the pointer, over the next row).
    QLabel* tip() const { return m_tip; }

signals:
    // The panel's work is done; its window closes.
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setRecording(bool recording);
    void showTip(QWidget* button);
    void hideTip();
    MenuBarPanelButton* addRow(MenuBarPanelRow row, const QString& symbol, const QString& title,
                               const std::function<void()>& action, const QString& shortcut = {});

    MenuBarPanelModel m_model;
    MenuBarPanelLayout m_layout;
    std::array<MenuBarPanelButton*, 4> m_presets{};
    MenuBarPanelButton* m_record = nullptr;
    MenuBarPanelButton* m_float = nullptr;
    std::array<MenuBarPanelButton*, 6> m_rows{};
    bool m_recording = false;
    Subscription m_recordingSubscription;
    QPointer<QLabel> m_tip;
};

} // namespace vesk
