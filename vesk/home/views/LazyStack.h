#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

class QScrollArea;

namespace vesk::HomeUI {

// The content of a list's scroll area: a column of rows of known heights of which only those in or
// near the visible part exist as widgets. A row is known by its key; when the list changes, a built
// row whose key stays is kept (with its hover and swipe state) and brought up to date in place, so
// a keystroke or a copy mark costs a few cards rather than the whole history.
class LazyStack final : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString key;
        double height = 0;
    };
    // Makes the widget of the row at `index`; the stack parents and places it.
    using Build = std::function<QWidget*(qsizetype index)>;
    // Brings a kept row up to date with the entry now at `index`; false when it must be built anew.
    using Update = std::function<bool(QWidget* row, qsizetype index)>;
    // Takes a shown row the stack lets go when the list changes: `gone` when its key left the list,
    // else its entry changed and it is built anew. Without one the row is hidden and deleted on a
    // later turn.
    using Release = std::function<void(const QString& key, QWidget* row, bool gone)>;

    // Rows built beyond each edge of the visible part, so a scroll step finds them ready.
    static constexpr int ahead = 2;
    // Rows that scrolled out of the built part are kept hidden, the latest this many, and taken
    // back when they scroll in again, so scrolling back and forth builds nothing.
    static constexpr int parkedRows = 12;

    LazyStack(QScrollArea* scroll, double spacing, Build build, Update update, QWidget* parent = nullptr);

    void setRelease(Release release) { m_release = std::move(release); }
    // The height the list shows at most (the scroll area's own before it is laid out).
    void setVisibleHeight(double height);
    // A new list; `fromTop` shows it from its first row (another list rather than a changed one).
    void setRows(QList<Row> rows, bool fromTop = false);

    qsizetype count() const { return m_rows.size(); }
    const Row& row(qsizetype index) const { return m_rows[index]; }
    double rowTop(qsizetype index) const { return m_tops[index]; }
    double contentHeight() const;
    // The widget of a built row; none while the row is outside the built part.
    QWidget* builtRow(qsizetype index) const;
    QWidget* builtRow(const QString& key) const { return m_built.value(key); }
    // The built rows in list order.
    QList<QWidget*> builtRows() const;
    // Scrolls the least that shows the whole row at `index`.
    void scrollToRow(qsizetype index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Builds what the visible part needs, lets go of what it left, and places every built row.
    void fill();
    void release(const QString& key, QWidget* row, bool gone);
    void park(const QString& key, QWidget* row);
    // The parked row of `key` when it still shows the entry at `index`.
    QWidget* unpark(const QString& key, qsizetype index);
    static void discard(QWidget* row);
    qsizetype indexAt(double y) const;

    QScrollArea* m_scroll;
    double m_spacing;
    Build m_build;
    Update m_update;
    Release m_release;
    double m_visibleHeight = 0;
    QList<Row> m_rows;
    QList<double> m_tops;
    QHash<QString, qsizetype> m_index;
    QHash<QString, QWidget*> m_built;
    QList<std::pair<QString, QWidget*>> m_parked; // oldest first
    bool m_filling = false;
};

} // namespace vesk::HomeUI
