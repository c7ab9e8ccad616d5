// The window's tables: the rows the history's reader returns, each column
// shown in the window's words. The runs come in as the view scrolls (the
// view's fetchMore), a batch at a time; the other tables are as long as a
// list of query pages, and come whole.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <functional>

namespace tarnel::history_window {

// How a column's stored value is shown; any other column holds its text.
enum class Shown {
    text,
    time, // a QDateTime, in local time; none: empty
    restingUntil, // a QDateTime; none or past: not resting
};

// How much room a column gets once its first rows are in: its content's,
// within bounds, so that the columns after it stay in sight.
enum class Width {
    content, // up to a domain's room
    wide, // an address, a template: up to twice a time's room
    reason, // room for a reason's usual words even before one comes, up to wide
};

struct Column {
    const char *header = nullptr; // of texts::header, translated as it is shown
    Shown shown = Shown::text;
    Width width = Width::content;
};

// How many rows a view reads at once, as it scrolls.
inline constexpr int rowsAtOnce = 256;

class HistoryTable final : public QAbstractTableModel {
    Q_OBJECT
public:
    // A row's stored values, one a column.
    using Cells = QVariantList;
    // Up to `count` rows after the last one given; fewer: there are no more.
    using ReadOn = std::function<QList<Cells>(int count)>;

    // `addressColumn`: the column a double-click opens, or -1.
    explicit HistoryTable(QList<Column> columns, int addressColumn = -1, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    // None until rows are shown, and none again once cleared.
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

    // The stored value.
    QVariant stored(int row, int column) const;
    int addressColumn() const { return m_addressColumn; }
    Shown shownAs(int column) const { return m_columns.value(column).shown; }
    Width widthOf(int column) const { return m_columns.value(column).width; }
    QStringList headers() const;

    // `rows` in place of the old ones; `readOn`, when given, reads the rest
    // as the view asks for it.
    void show(QList<Cells> rows, ReadOn readOn = {});
    void clear();

private:
    QList<Column> m_columns;
    int m_addressColumn;
    QList<Cells> m_rows;
    ReadOn m_readOn;
    bool m_shown = false;
};

QString localTime(const QVariant &time);

} // namespace tarnel::history_window
