// What each of the window's tables shows, column by column: its header, how
// it is shown, and the value it takes from a row the history's reader gave.
#pragma once

#include "history/history_reader.h"
#include "history_window/history_tables.h"

#include <QList>
#include <QVariant>

namespace tarnel::history_window {

template <typename Row> struct RowColumn {
    Column column;
    QVariant (*value)(const Row &row) = nullptr;
};

const QList<RowColumn<history::RunRow>> &runColumns();
const QList<RowColumn<history::PageRow>> &pageColumns();
const QList<RowColumn<history::SightingRow>> &sightingColumns();
const QList<RowColumn<history::TemplateRow>> &templateColumns();

template <typename Row> QList<Column> columnsOf(const QList<RowColumn<Row>> &table)
{
    QList<Column> columns;
    for (const RowColumn<Row> &entry : table)
        columns.append(entry.column);
    return columns;
}

template <typename Row>
QList<HistoryTable::Cells> cellsOf(const QList<RowColumn<Row>> &table, const QList<Row> &rows)
{
    QList<HistoryTable::Cells> cells;
    cells.reserve(rows.size());
    for (const Row &row : rows) {
        HistoryTable::Cells line;
        line.reserve(table.size());
        for (const RowColumn<Row> &entry : table)
            line.append(entry.value(row));
        cells.append(std::move(line));
    }
    return cells;
}

} // namespace tarnel::history_window
