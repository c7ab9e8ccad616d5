/*
 * Runs queries for the window's tables and turns raw database values into its Chinese wording when
 * a cell is asked for. show() hands an executed query to the model, and data() then picks a
 * formatter by the column's Shown kind. stored() skips the formatting for code that needs ids,
 * times or addresses as they are. Columns are matched to the query's by position alone.
 */
#include "history_window/history_tables.h"

#include "history/history_schema.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace tarnel::history_window {

using namespace Qt::StringLiterals;

QString outcomeText(const QString &word)
{
    if (word == u"linked"_s)
        return u"链接"_s;
    if (word == u"named"_s)
        return u"提及"_s;
    if (word == u"shown"_s)
        return u"显示"_s;
    if (word == u"not shown"_s)
        return u"未显示"_s;
    return u"未知"_s;
}

// NULL and an empty word both count as not ended. A word not listed here is shown as it is,
// whereas outcomeText() turns one into "unknown".
QString runEndText(const QVariant &word)
{
    const QString end = word.toString();
    if (word.isNull() || end.isEmpty())
        return u"未结束"_s;
    if (end == u"completed"_s)
        return u"完成"_s;
    if (end == u"cancelled"_s)
        return u"取消"_s;
    if (end == u"failed"_s)
        return u"失败"_s;
    if (end == u"closed"_s)
        return u"关闭窗口"_s;
    return end;
}

// NULL gives an empty text; without the test it would convert to 0 and show as the epoch.
QString localTime(const QVariant &milliseconds)
{
    if (milliseconds.isNull())
        return {};
    return QDateTime::fromMSecsSinceEpoch(milliseconds.toLongLong())
        .toLocalTime()
        .toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

namespace {

QString visitsText(const QVariant &stored)
{
    QStringList words;
    for (const history::Visit &visit : history::decodeVisits(stored.toString())) {
        // The length is passed along because a string_view need not end in a null character.
        const std::string_view word = proof::outcomeWord(visit.outcome);
        words.append(outcomeText(QString::fromLatin1(word.data(), qsizetype(word.size()))));
    }
    return words.join(u"、"_s);
}

// Compared with the clock at each call, so a rest that has run out reads as "no" without a new
// query.
QString restingText(const QVariant &until)
{
    if (until.isNull() || until.toLongLong() <= QDateTime::currentMSecsSinceEpoch())
        return u"否"_s;
    return u"休息到 %1"_s.arg(localTime(until));
}

} // namespace

HistoryTable::HistoryTable(QList<Column> columns, int addressColumn, QObject *parent)
    : QSqlQueryModel(parent)
    , m_columns(std::move(columns))
    , m_addressColumn(addressColumn)
{
}

// Calls the base class by name, since data() would return the formatted text.
QVariant HistoryTable::stored(int row, int column) const
{
    return QSqlQueryModel::data(index(row, column), Qt::DisplayRole);
}

QVariant HistoryTable::data(const QModelIndex &index, int role) const
{
    // The tooltip gets the same text as the cell, so a value cut off by a narrow column can still
    // be read whole.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QSqlQueryModel::data(index, role);
    if (index.column() >= m_columns.size())
        return {};
    const QVariant value = QSqlQueryModel::data(index, Qt::DisplayRole);
    switch (m_columns.at(index.column()).shown) {
    case Shown::text:
        return value.isNull() ? QString() : value.toString();
    case Shown::time:
        return localTime(value);
    case Shown::outcome:
        return outcomeText(value.toString());
    case Shown::runEnd:
        return runEndText(value);
    case Shown::service:
        return value.toString() == u"built-in"_s ? u"内置"_s : value.toString();
    case Shown::yesNo:
        return value.toInt() != 0 ? u"是"_s : u"否"_s;
    case Shown::visits:
        return visitsText(value);
    case Shown::restingUntil:
        return restingText(value);
    }
    return value;
}

QVariant HistoryTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_columns.at(section).header;
    return QSqlQueryModel::headerData(section, orientation, role);
}

QStringList HistoryTable::headers() const
{
    QStringList list;
    for (const Column &column : m_columns)
        list.append(column.header);
    return list;
}

// A failed prepare or exec empties the table, so rows of an earlier query never stand in for the
// new one.
bool HistoryTable::show(const QString &connection, const QString &sql, const QVariantList &values)
{
    QSqlQuery query(QSqlDatabase::database(connection, false));
    // A view moves back and forth through the rows, and QSqlQueryModel does not accept a
    // forward-only query.
    query.setForwardOnly(false);
    if (!query.prepare(sql)) {
        clear();
        return false;
    }
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        clear();
        return false;
    }
    setQuery(std::move(query));
    return true;
}

} // namespace tarnel::history_window
