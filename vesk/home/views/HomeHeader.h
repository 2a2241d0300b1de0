#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

namespace vesk::HomeUI {

using HeaderButton = std::pair<QString, std::function<void()>>;

// The section header of the home panel's list tabs: an optional symbol, the uppercase title and
// up to two small glass buttons at the trailing edge. 20 points high under a 10-point top padding.
class Header final : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 20;
    static constexpr int topPadding = 10;

    Header(const QString& title, std::optional<QString> symbol, std::optional<HeaderButton> secondary, HeaderButton action,
           QWidget* parent = nullptr);

    // The header of a tab's earlier list: "Back" and "Restore All".
    static Header* earlier(std::function<void()> back, std::function<void()> restoreAll, QWidget* parent);

    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    std::optional<QString> m_symbol;
};

} // namespace vesk::HomeUI
