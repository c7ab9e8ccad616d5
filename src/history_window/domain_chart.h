// A domain's query pages that linked and that named it, run by run, as bars:
// where a table of counts says less at a glance.
#pragma once

#include <QDateTime>
#include <QList>
#include <QWidget>

namespace tarnel::history_window {

struct RunCounts {
    QDateTime started;
    int linked = 0;
    int named = 0;
};

class DomainChart final : public QWidget {
    Q_OBJECT
public:
    explicit DomainChart(QWidget *parent = nullptr);

    // Oldest first.
    void setRuns(QList<RunCounts> runs);
    const QList<RunCounts> &runs() const { return m_runs; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<RunCounts> m_runs;
};

} // namespace tarnel::history_window
