/*
 * Turns the rows of a history table into text in two shapes, tab-separated lines for a selection
 * and CSV for the whole table, both built from the same per-row cell texts.
 */
#include "history_window/table_export.h"

#include "history_window/history_tables.h"
#include "record/run_record.h"

#include <QSaveFile>

#include <algorithm>
#include <set>

namespace tarnel::history_window {

namespace {

QStringList rowTexts(const HistoryTable &table, int row)
{
    QStringList fields;
    for (int column = 0; column < table.columnCount(); ++column)
        fields.append(table.data(table.index(row, column)).toString());
    return fields;
}

} // namespace

QString rowsAsText(const HistoryTable &table, const QModelIndexList &selected)
{
    // A row with several selected cells comes up once for each; the set keeps it once and puts the
    // rows in ascending order, whatever the order of selection.
    std::set<int> rows;
    for (const QModelIndex &index : selected)
        rows.insert(index.row());
    QStringList lines;
    for (const int row : rows) {
        QStringList fields = rowTexts(table, row);
        // A tab or line break inside a field would split the pasted row.
        for (QString &field : fields)
            field.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
        lines.append(fields.join(u'\t'));
    }
    return lines.join(u'\n');
}

QString exportCsv(HistoryTable &table, const QString &path)
{
    while (table.canFetchMore())
        table.fetchMore();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    QByteArray bytes = "\xEF\xBB\xBF" + record::csvLine(table.headers());
    for (int row = 0; row < table.rowCount(); ++row)
        bytes += record::csvLine(rowTexts(table, row));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves a former file as it was.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return {};
}

} // namespace tarnel::history_window
