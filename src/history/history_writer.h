// The history's own thread: it holds the one writing connection, made and
// used on that thread, and commits each call in a transaction of its own.
#pragma once

#include "history/history_types.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>

namespace tarnel::history {

class HistoryWriter final : public QObject {
    Q_OBJECT
public:
    explicit HistoryWriter(QString path, QString connectionName);

    // Each runs on the writer's thread; the store queues them there.
    void open();
    void startRun(int run, const RunStart &start);
    void addPage(int run, const proof::PageResult &result, const QDateTime &seen);
    void endRun(int run, const RunEnd &end);
    void setRestingUntil(const QString &queryTemplate, const QDateTime &until);
    void wake(const QString &queryTemplate, const QDateTime &now);
    void setListPosition(const QString &domain, const ListPosition &position, const QDateTime &now);
    // What the list's selection needs, read again (other programs may have written).
    void readState();
    void close();

Q_SIGNALS:
    // A database could not be opened or written, or a broken one was moved
    // aside. Given once per writer, in Chinese for the user.
    void problem(const QString &message);
    // Opened (or not), with what the list's selection needs from it at hand.
    void opened(bool available, const QList<tarnel::history::TemplateState> &templates,
        const QHash<QString, ListPosition> &positions);
    void templateChanged(const tarnel::history::TemplateState &state);
    void stateRead(const QList<tarnel::history::TemplateState> &templates,
        const QHash<QString, ListPosition> &positions);
    // Something was committed that the window may show.
    void written();

private:
    struct Run {
        qint64 id = 0;
        QString domain = {};
    };

    bool usable() const { return m_open; }
    bool begin();
    bool commit();
    void fail(const QString &what, const QString &error);
    bool updateTemplate(const QString &queryTemplate, const Visit &visit);
    TemplateState readTemplate(const QString &queryTemplate);
    QList<TemplateState> readTemplates();
    QHash<QString, ListPosition> readPositions();

    QString m_path = {};
    QString m_connectionName = {};
    bool m_open = false;
    bool m_warned = false;
    QHash<int, Run> m_runs;
};

} // namespace tarnel::history
