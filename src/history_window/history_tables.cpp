/*
 * Keeps rows of raw QVariant cells for a view and turns them into display text when the view asks
 * for it. show() replaces the rows and may take a reader; fetchMore() then appends batches from it
 * until one comes back short, and clear() drops rows, reader and columns together. stored() gives
 * the raw value behind a cell, for callers that need an id, a time or an address and not its shown
 * text.
 */
#include "history_window/history_tables.h"

#include "history_window/window_texts.h"

#include <QDateTime>

namespace tarnel::history_window {

using namespace Qt::StringLiterals;

QString localTime(const QVariant &time)
{
    if (time.isNull())
        return {};
    return time.toDateTime().toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

namespace {

QString restingText(const QVariant &until)
{
    // QDateTime compares instants, so the zone the value is stored in does not matter. A rest that
    // ends at this very moment counts as over.
    if (until.isNull() || until.toDateTime() <= QDateTime::currentDateTimeUtc())
        return texts::tr(texts::notResting);
    return texts::tr(texts::restingUntil).arg(localTime(until));
}

} // namespace

HistoryTable::HistoryTable(QList<Column> columns, int addressColumn, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
    , m_addressColumn(addressColumn)
{
}

int HistoryTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int HistoryTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_shown ? 0 : int(m_columns.size());
}

QVariant HistoryTable::stored(int row, int column) const
{
    return m_rows.value(row).value(column);
}

QVariant HistoryTable::data(const QModelIndex &index, int role) const
{
    if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || !index.isValid()
        || index.column() >= columnCount())
        return {};
    const QVariant value = stored(index.row(), index.column());
    switch (m_columns.at(index.column()).shown) {
    case Shown::text:
        return value.isNull() ? QString() : value.toString();
    case Shown::time:
        return localTime(value);
    case Shown::restingUntil:
        return restingText(value);
    }
    return value;
}

QVariant HistoryTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < columnCount())
        return texts::tr(m_columns.at(section).header);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QStringList HistoryTable::headers() const
{
    QStringList list;
    for (const Column &column : m_columns)
        list.append(texts::tr(column.header));
    return list;
}

bool HistoryTable::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && bool(m_readOn);
}

void HistoryTable::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    QList<Cells> more = m_readOn(rowsAtOnce);
    // A short batch is the last: 255 rows drop the reader, while exactly 256 keep it, and the next
    // call may then bring none.
    if (more.size() < rowsAtOnce)
        m_readOn = {};
    if (more.isEmpty())
        return;
    // The last row is inclusive: 256 rows held and 10 more give 256 to 265. An empty batch would
    // put the last before the first, so it has returned above.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + more.size() - 1));
    m_rows.append(std::move(more));
    endInsertRows();
}

void HistoryTable::show(QList<Cells> rows, ReadOn readOn)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_readOn = std::move(readOn);
    m_shown = true;
    endResetModel();
}

void HistoryTable::clear()
{
    beginResetModel();
    m_rows.clear();
    m_readOn = {};
    m_shown = false;
    endResetModel();
}

} // namespace tarnel::history_window
