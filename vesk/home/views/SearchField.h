#pragma once

#include <QLineEdit>
#include <QWidget>

namespace vesk {
class RowButton;
}

namespace vesk::HomeUI {

// The clipboard tab's search field: a magnifier, the text and, while there is text, a clear button,
// in a faint capsule 30 points high.
class SearchField final : public QWidget {
    Q_OBJECT
public:
    static constexpr int fieldHeight = 30;

    explicit SearchField(QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QWidget* clearButton() const { return m_clear; }
    // Shows `text` without announcing it back.
    void setText(const QString& text);

signals:
    void textEdited(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* m_edit;
    QWidget* m_clear;
};

} // namespace vesk::HomeUI
