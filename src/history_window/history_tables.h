// The window's tables: queries over the history database, each column shown
// in the window's words. The rows come in as the view scrolls (the driver's
// fetchMore), so no table reads more than a screenful at once.
#pragma once

#include <QSqlQueryModel>
#include <QString>
#include <QStringList>

namespace tarnel::history_window {

// How a column's stored value is shown.
enum class Shown {
    text,
    time, // milliseconds since the epoch, in local time
    outcome, // a page outcome word
    runEnd, // how a run ended; NULL for a run that never ended
    service,
    yesNo,
    visits, // a template's recent visits
    restingUntil,
};

struct Column {
    QString header;
    Shown shown = Shown::text;
    bool wide = false; // an address, a template: given room at first
};

class HistoryTable final : public QSqlQueryModel {
    Q_OBJECT
public:
    // `addressColumn`: the column a double-click opens, or -1.
    explicit HistoryTable(QList<Column> columns, int addressColumn = -1, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The stored value, as the database holds it.
    QVariant stored(int row, int column) const;
    int addressColumn() const { return m_addressColumn; }
    Shown shownAs(int column) const { return m_columns.value(column).shown; }
    bool isWide(int column) const { return m_columns.value(column).wide; }
    QStringList headers() const;

    // Runs `sql` with `values` bound on `connection`; the old rows go.
    bool show(const QString &connection, const QString &sql, const QVariantList &values = {});

private:
    QList<Column> m_columns;
    int m_addressColumn;
};

QString outcomeText(const QString &word);
QString runEndText(const QVariant &word);
QString localTime(const QVariant &milliseconds);

} // namespace tarnel::history_window
