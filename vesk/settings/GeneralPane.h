#pragma once

#include "vesk/settings/SettingsServices.h"

#include <QWidget>

#include "vesk/core/Published.h"

#include <vector>

class QVBoxLayout;

namespace vesk {

class FormSection;

// "General": every preference, in fourteen sections. Controls store their key the moment they
// change; the view state (ignored apps, login item, screenshot preview) is read afresh each time
// the pane is made.
class GeneralPane final : public QWidget {
    Q_OBJECT
public:
    explicit GeneralPane(const SettingsServices& services, QWidget* parent = nullptr);
    ~GeneralPane() override;

    static QWidget* rowLabel(const QString& title, const QString& caption);
    // A desktop id's display name: its entry's Name, else the id.
    QString appName(const QString& desktopID) const;
    void addIgnoredApps(const QStringList& chosenFiles);
    void stopIgnoring(const QString& desktopID);
    const QStringList& ignored() const { return m_ignored; }
    void setHideShotPreview(bool hide);
    void setLaunchAtLogin(bool on);

private:
    void buildDisplay(FormSection* s);
    void buildNotch(FormSection* s);
    void buildHome(FormSection* s);
    void buildPills(FormSection* s);
    void buildFocus(FormSection* s);
    void buildClipboard();
    void buildNotifications();
    void buildVolume();
    void buildScreenshots(FormSection* s);
    void buildWebMedia(FormSection* s);
    void buildStartup();
    void buildDiagnostics(FormSection* s);
    // The permission-state line: granted or "Needs …" with "Allow…".
    bool asksForAccessibility() const;
    QWidget* permissionLine(bool granted, const QString& name, std::function<void()> allow);
    // A green check or an orange mark, the text, and a button when it has a title.
    QWidget* stateLine(bool good, const QString& text, const QString& buttonTitle, std::function<void()> action);
    // A section whose rows are made again by `fill` whenever `rebuild` is called.
    struct Dynamic {
        QWidget* host;
        QVBoxLayout* rows;
        std::function<void(QVBoxLayout*)> fill;
    };
    Dynamic* dynamicRows(FormSection* section, std::function<void(QVBoxLayout*)> fill);
    void rebuild(Dynamic* dynamic);

    const SettingsServices& m_services;
    FormSection* m_clipboard = nullptr;
    FormSection* m_notifications = nullptr;
    FormSection* m_volume = nullptr;
    FormSection* m_startup = nullptr;
    Dynamic* m_ignoredRows = nullptr;
    Dynamic* m_notificationRows = nullptr;
    Dynamic* m_volumeRows = nullptr;
    Dynamic* m_homeRows = nullptr;
    Dynamic* m_focusRows = nullptr;
    Dynamic* m_startupRows = nullptr;
    std::vector<std::unique_ptr<Dynamic>> m_dynamics;
    QStringList m_ignored;
    bool m_hideShotPreview = false;
    bool m_launchAtLogin = false;
    std::optional<QString> m_loginError;
    QString m_lastSound;
    std::vector<Subscription> m_subscriptions;
};

} // namespace vesk
