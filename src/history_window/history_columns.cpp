#include "history_window/history_columns.h"

namespace tarnel::history_window {

namespace {

using namespace Qt::StringLiterals;
using history::PageRow;
using history::RunRow;
using history::SightingRow;
using history::TemplateRow;

QVariant when(const QDateTime &time)
{
    return time.isValid() ? QVariant(time) : QVariant();
}

QString outcomeText(proof::Outcome outcome)
{
    switch (outcome) {
    case proof::Outcome::linked:
        return u"链接"_s;
    case proof::Outcome::named:
        return u"提及"_s;
    case proof::Outcome::shown:
        return u"显示"_s;
    case proof::Outcome::notShown:
        return u"未显示"_s;
    case proof::Outcome::unknown:
        break;
    }
    return u"未知"_s;
}

QString runEndText(const QString &end)
{
    if (end.isEmpty())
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

QString visitsText(const QList<history::Visit> &visits)
{
    QStringList words;
    for (const history::Visit &visit : visits)
        words.append(outcomeText(visit.outcome));
    return words.join(u"、"_s);
}

} // namespace

const QList<RowColumn<RunRow>> &runColumns()
{
    static const QList<RowColumn<RunRow>> columns = {
        {.column = {u"编号"_s}, .value = [](const RunRow &run) { return QVariant(run.id); }},
        {.column = {u"时间"_s, Shown::time},
            .value = [](const RunRow &run) { return when(run.started); }},
        {.column = {u"网址"_s}, .value = [](const RunRow &run) { return QVariant(run.domain); }},
        {.column = {u"速度（秒）"_s},
            .value = [](const RunRow &run) { return QVariant(run.speed); }},
        {.column = {u"结果"_s},
            .value = [](const RunRow &run) { return QVariant(runEndText(run.end)); }},
        {.column = {u"查询页"_s},
            .value = [](const RunRow &run) { return QVariant(run.counts.requested); }},
        {.column = {u"显示"_s},
            .value = [](const RunRow &run) { return QVariant(run.counts.shown); }},
        {.column = {u"提及"_s},
            .value = [](const RunRow &run) { return QVariant(run.counts.named); }},
        {.column = {u"链接"_s},
            .value = [](const RunRow &run) { return QVariant(run.counts.linked); }},
        {.column = {u"nofollow"_s},
            .value = [](const RunRow &run) { return QVariant(run.counts.nofollow); }},
        {.column = {u"服务"_s},
            .value =
                [](const RunRow &run) {
                    return QVariant(run.service == u"built-in"_s ? u"内置"_s : run.service);
                }},
        {.column = {u"原因"_s}, .value = [](const RunRow &run) { return QVariant(run.reason); }},
    };
    return columns;
}

const QList<RowColumn<PageRow>> &pageColumns()
{
    static const QList<RowColumn<PageRow>> columns = {
        {.column = {u"序号"_s}, .value = [](const PageRow &page) { return QVariant(page.page); }},
        {.column = {u"结果"_s},
            .value = [](const PageRow &page) { return QVariant(outcomeText(page.outcome)); }},
        {.column = {u"地址"_s, Shown::text, true},
            .value = [](const PageRow &page) { return QVariant(page.address); }},
        {.column = {u"链接"_s},
            .value = [](const PageRow &page) { return QVariant(page.linkHref); }},
        {.column = {u"rel"_s}, .value = [](const PageRow &page) { return QVariant(page.linkRel); }},
        {.column = {u"robots"_s},
            .value = [](const PageRow &page) { return QVariant(page.robots); }},
        {.column = {u"原因"_s}, .value = [](const PageRow &page) { return QVariant(page.reason); }},
        {.column = {u"最终显示的地址"_s},
            .value = [](const PageRow &page) { return QVariant(page.shownAddress); }},
        {.column = {u"查询页模板"_s, Shown::text, true},
            .value = [](const PageRow &page) { return QVariant(page.queryTemplate); }},
        {.column = {u"时间"_s, Shown::time},
            .value = [](const PageRow &page) { return when(page.seen); }},
    };
    return columns;
}

const QList<RowColumn<SightingRow>> &sightingColumns()
{
    static const QList<RowColumn<SightingRow>> columns = {
        {.column = {u"地址"_s, Shown::text, true},
            .value = [](const SightingRow &page) { return QVariant(page.address); }},
        {.column = {u"最近一次的结果"_s},
            .value
            = [](const SightingRow &page) { return QVariant(outcomeText(page.lastOutcome)); }},
        {.column = {u"首次发现"_s, Shown::time},
            .value = [](const SightingRow &page) { return when(page.firstSeen); }},
        {.column = {u"最后发现"_s, Shown::time},
            .value = [](const SightingRow &page) { return when(page.lastSeen); }},
        {.column = {u"发现次数"_s},
            .value = [](const SightingRow &page) { return QVariant(page.times); }},
        {.column = {u"nofollow"_s},
            .value
            = [](const SightingRow &page) { return QVariant(page.nofollow ? u"是"_s : u"否"_s); }},
        {.column = {u"链接"_s},
            .value = [](const SightingRow &page) { return QVariant(page.linkHref); }},
        {.column = {u"rel"_s},
            .value = [](const SightingRow &page) { return QVariant(page.linkRel); }},
        {.column = {u"robots"_s},
            .value = [](const SightingRow &page) { return QVariant(page.robots); }},
        {.column = {u"查询页模板"_s, Shown::text, true},
            .value = [](const SightingRow &page) { return QVariant(page.queryTemplate); }},
        {.column = {u"最近访问"_s, Shown::time},
            .value = [](const SightingRow &page) { return when(page.lastVisit); }},
    };
    return columns;
}

const QList<RowColumn<TemplateRow>> &templateColumns()
{
    static const QList<RowColumn<TemplateRow>> columns = {
        {.column = {u"查询页模板"_s, Shown::text, true},
            .value = [](const TemplateRow &line) { return QVariant(line.state.queryTemplate); }},
        {.column = {u"休息"_s, Shown::restingUntil},
            .value = [](const TemplateRow &line) { return when(line.state.restingUntil); }},
        {.column = {u"最近的结果（新的在前）"_s, Shown::text, true},
            .value
            = [](const TemplateRow &line) { return QVariant(visitsText(line.state.recent)); }},
        {.column = {u"访问次数"_s},
            .value = [](const TemplateRow &line) { return QVariant(line.state.visits); }},
        {.column = {u"最近访问"_s, Shown::time},
            .value = [](const TemplateRow &line) { return when(line.lastVisit); }},
        {.column = {u"唤醒于"_s, Shown::time},
            .value = [](const TemplateRow &line) { return when(line.state.wokenAt); }},
    };
    return columns;
}

} // namespace tarnel::history_window
