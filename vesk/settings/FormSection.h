#pragma once

#include <QWidget>

class QVBoxLayout;

namespace vesk {

// One section of a grouped form: an optional header, a rounded box of rows drawn by the section
// itself with hairlines between them, and an optional footer.
class FormSection final : public QWidget {
    Q_OBJECT
public:
    explicit FormSection(QWidget* parent = nullptr);

    void setHeader(QWidget* header);
    void setPlainHeader(const QString& title);
    void setFooter(const QString& text);
    void addRow(QWidget* row);
    QWidget* box() const { return m_box; }

    // The header of a General pane section: the title beside a 20-point tile of the plain tint.
    static QWidget* tiledHeader(const QString& title, const QString& symbol, const QColor& tint, bool iconTile = false);

private:
    QVBoxLayout* m_layout;
    QWidget* m_box;
    QVBoxLayout* m_rows;
};

} // namespace vesk
