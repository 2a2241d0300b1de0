#pragma once

#include "vesk/home/views/HomeHeader.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace vesk::HomeUI {

// The centred empty state of a list tab: a large symbol, the message and an optional button.
class Empty final : public QWidget {
    Q_OBJECT
public:
    Empty(const QString& symbol, const QString& text, std::optional<HeaderButton> button, QWidget* parent = nullptr);

    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QString m_text;
};

} // namespace vesk::HomeUI
