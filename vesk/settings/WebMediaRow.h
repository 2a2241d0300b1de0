#pragma once

#include "vesk/core/Published.h"
#include "vesk/music/BrowserVideoProvider.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;

namespace vesk {

class SettingSwitch;

// One browser in General › Web media: a switch named after the browser showing the source's
// opt-in and, while opted in, what the source's status means. Where this desktop cannot read a
// browser's tabs at all, the switch is disabled and the caption says why. It shows only what the
// source publishes; the source stores the opt-in itself.
class WebMediaRow final : public QWidget {
public:
    explicit WebMediaRow(std::shared_ptr<BrowserVideoProvider> source, QWidget* parent = nullptr);
    ~WebMediaRow() override;

    // The line under an opted-in browser for its status; none for "off".
    static std::optional<QString> statusCaption(BrowserVideoProvider::Status status, const QString& name, const QString& javaScriptSetting);
    // The line under a browser whose tabs this desktop cannot read.
    static QString unavailableCaption(const QString& name);

    SettingSwitch* toggle() const { return m_switch; }
    // The caption shown now; empty when none.
    QString caption() const;

private:
    void refresh();

    std::shared_ptr<BrowserVideoProvider> m_source;
    SettingSwitch* m_switch = nullptr;
    QLabel* m_caption = nullptr;
    std::vector<Subscription> m_subscriptions;
};

} // namespace vesk
