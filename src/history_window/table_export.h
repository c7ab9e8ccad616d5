// A table's rows as text: the selected rows for the clipboard (tab-separated,
// as a spreadsheet pastes them) and the whole table as a CSV file.
#pragma once

#include <QModelIndexList>
#include <QString>

class QAbstractItemModel;

namespace tarnel::history_window {

class HistoryTable;

// The rows of `selected`, one line each, in the table's order.
QString rowsAsText(const HistoryTable &table, const QModelIndexList &selected);

// Every row (fetching the rest first), with a header line, UTF-8 with a byte
// order mark and quoted as the run record is, formula guard included.
// Returns an error message, or an empty string once written.
QString exportCsv(HistoryTable &table, const QString &path);

} // namespace tarnel::history_window
