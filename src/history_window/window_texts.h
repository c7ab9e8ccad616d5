// Every text the history window shows, in one place. The window speaks
// Chinese; each literal is marked for Qt Linguist (QT_TRANSLATE_NOOP in the
// context "HistoryWindow") and shown through texts::tr, so that a translator
// installed before the window opens gives it another language. The record
// and the history keep their English codes (outcomes, run ends, reasons);
// they are put into words here, for the eye only.
#pragma once

#include "history/history_reader.h"
#include "proof/page_outcome.h"

#include <QString>
#include <QtGlobal>

#include <string>

namespace tarnel::history_window::texts {

inline constexpr char context[] = "HistoryWindow";

// `source` in the window's language, as the installed translators have it.
QString tr(const char *source);

// The window.
inline constexpr const char *windowTitle = QT_TRANSLATE_NOOP("HistoryWindow", "运行记录");
inline constexpr const char *runsTab = QT_TRANSLATE_NOOP("HistoryWindow", "运行");
inline constexpr const char *runsTable = QT_TRANSLATE_NOOP("HistoryWindow", "运行列表");
inline constexpr const char *runFilterLabel = QT_TRANSLATE_NOOP("HistoryWindow", "只看网址：");
inline constexpr const char *runFilter = QT_TRANSLATE_NOOP("HistoryWindow", "只看网址");
inline constexpr const char *allDomains = QT_TRANSLATE_NOOP("HistoryWindow", "全部");
inline constexpr const char *runPagesLabel
    = QT_TRANSLATE_NOOP("HistoryWindow", "选中的运行中的查询页：");
inline constexpr const char *runPagesTable
    = QT_TRANSLATE_NOOP("HistoryWindow", "选中的运行中的查询页");
inline constexpr const char *domainTab = QT_TRANSLATE_NOOP("HistoryWindow", "外链页面");
inline constexpr const char *domainLabel = QT_TRANSLATE_NOOP("HistoryWindow", "网址：");
inline constexpr const char *domainBox = QT_TRANSLATE_NOOP("HistoryWindow", "网址");
inline constexpr const char *domainPagesTable
    = QT_TRANSLATE_NOOP("HistoryWindow", "链接到或提及这个网址的查询页");
inline constexpr const char *domainPagesNote = QT_TRANSLATE_NOOP("HistoryWindow",
    "说明：Google 把“用自动程序或服务为自己的网站制造链接”列为链接方案（link "
    "scheme）；nofollow、ugc 和 sponsored 只是给搜索引擎的提示；列出每个被查询网站的页面大多会被"
    "搜索引擎忽略。“可收录”只表示这个页面没有被状态码、robots.txt、noindex 或 canonical "
    "排除，并不表示它已被收录，也不表示这个链接有助于排名。");
// The ladder over a domain's pages as its table shows them: the rows, the
// linked, followed, indexable and seen among them, and which engines saw.
inline constexpr const char *ladderLine
    = QT_TRANSLATE_NOOP("HistoryWindow", "%1 页：%2 链接，%3 跟随，%4 可收录，%5 已被搜索引擎记录");
inline constexpr const char *ladderEngines = QT_TRANSLATE_NOOP("HistoryWindow", "（%1）");
inline constexpr const char *templatesTab = QT_TRANSLATE_NOOP("HistoryWindow", "查询页");
inline constexpr const char *templatesTable = QT_TRANSLATE_NOOP("HistoryWindow", "查询页的状态");
inline constexpr const char *wake = QT_TRANSLATE_NOOP("HistoryWindow", "唤醒");
inline constexpr const char *wakeTip
    = QT_TRANSLATE_NOOP("HistoryWindow", "让选中的查询页从下一次运行起重新参加");
inline constexpr const char *copy = QT_TRANSLATE_NOOP("HistoryWindow", "复制");
inline constexpr const char *copyTip
    = QT_TRANSLATE_NOOP("HistoryWindow", "把选中的行复制为文本（Ctrl+C）");
inline constexpr const char *exportButton = QT_TRANSLATE_NOOP("HistoryWindow", "导出 CSV…");
inline constexpr const char *status = QT_TRANSLATE_NOOP("HistoryWindow", "状态");
inline constexpr const char *cannotOpen = QT_TRANSLATE_NOOP("HistoryWindow", "运行记录无法打开。");
inline constexpr const char *cannotOpenWhy
    = QT_TRANSLATE_NOOP("HistoryWindow", "运行记录无法打开：%1");
inline constexpr const char *exported = QT_TRANSLATE_NOOP("HistoryWindow", "已导出到 %1");
inline constexpr const char *cannotExport = QT_TRANSLATE_NOOP("HistoryWindow", "无法导出到 %1：%2");

// The import box.
inline constexpr const char *importButton
    = QT_TRANSLATE_NOOP("HistoryWindow", "导入搜索引擎外链数据…");
inline constexpr const char *importTip = QT_TRANSLATE_NOOP("HistoryWindow",
    "读入 Google、Bing 或百度站长工具导出的外链文件，看哪些查询页已被搜索引擎记录");
inline constexpr const char *importTitle
    = QT_TRANSLATE_NOOP("HistoryWindow", "导入搜索引擎外链数据");
inline constexpr const char *importPrompt
    = QT_TRANSLATE_NOOP("HistoryWindow", "站长工具导出的外链文件（CSV，UTF-8 或 UTF-16）：");
inline constexpr const char *importSourceLabel = QT_TRANSLATE_NOOP("HistoryWindow", "来源：");
inline constexpr const char *importSource = QT_TRANSLATE_NOOP("HistoryWindow", "来源");
inline constexpr const char *importSourceAuto = QT_TRANSLATE_NOOP("HistoryWindow", "自动判断");
inline constexpr const char *importOk = QT_TRANSLATE_NOOP("HistoryWindow", "导入");
inline constexpr const char *importing = QT_TRANSLATE_NOOP("HistoryWindow", "正在导入 %1…");

// The export box.
inline constexpr const char *exportTitle = QT_TRANSLATE_NOOP("HistoryWindow", "导出 CSV");
inline constexpr const char *exportPrompt
    = QT_TRANSLATE_NOOP("HistoryWindow", "把这张表保存为 CSV 文件：");
inline constexpr const char *exportFileName
    = QT_TRANSLATE_NOOP("HistoryWindow", "运行记录-%1-%2.csv"); // the tab, the time
inline constexpr const char *exportFile = QT_TRANSLATE_NOOP("HistoryWindow", "文件");
inline constexpr const char *save = QT_TRANSLATE_NOOP("HistoryWindow", "保存");
inline constexpr const char *cancel = QT_TRANSLATE_NOOP("HistoryWindow", "取消");

// The chart.
inline constexpr const char *chartName
    = QT_TRANSLATE_NOOP("HistoryWindow", "每次运行中链接和提及网站的查询页数");
inline constexpr const char *chartTitle
    = QT_TRANSLATE_NOOP("HistoryWindow", "每次运行中链接（绿）和提及（黄）网站的查询页数");
inline constexpr const char *chartRun
    = QT_TRANSLATE_NOOP("HistoryWindow", "%1：链接 %2，提及 %3"); // time, linked, named
inline constexpr const char *chartRunSeparator = QT_TRANSLATE_NOOP("HistoryWindow", "；");
inline constexpr const char *chartNoRuns = QT_TRANSLATE_NOOP("HistoryWindow", "没有运行");
inline constexpr const char *chartEmpty
    = QT_TRANSLATE_NOOP("HistoryWindow", "这个网址还没有运行记录");

// The tables' cells.
inline constexpr const char *yes = QT_TRANSLATE_NOOP("HistoryWindow", "是");
inline constexpr const char *no = QT_TRANSLATE_NOOP("HistoryWindow", "否");
inline constexpr const char *notResting = no;
inline constexpr const char *restingUntil = QT_TRANSLATE_NOOP("HistoryWindow", "休息到 %1");
inline constexpr const char *builtInService = QT_TRANSLATE_NOOP("HistoryWindow", "内置");
inline constexpr const char *visitSeparator = QT_TRANSLATE_NOOP("HistoryWindow", "、");
// What the imported exports say of a page: the source, the day.
inline constexpr const char *notRecorded = QT_TRANSLATE_NOOP("HistoryWindow", "未被记录");
inline constexpr const char *recordedOn = QT_TRANSLATE_NOOP("HistoryWindow", "%1 已记录（%2）");
inline constexpr const char *recorded = QT_TRANSLATE_NOOP("HistoryWindow", "%1 已记录");
inline constexpr const char *siteRecordedOn
    = QT_TRANSLATE_NOOP("HistoryWindow", "%1 已记录同一网站（%2）");
inline constexpr const char *siteRecorded = QT_TRANSLATE_NOOP("HistoryWindow", "%1 已记录同一网站");
inline constexpr const char *recordSeparator = QT_TRANSLATE_NOOP("HistoryWindow", "；");
inline constexpr const char *indexableYes = QT_TRANSLATE_NOOP("HistoryWindow", "可收录");
inline constexpr const char *indexableNo = QT_TRANSLATE_NOOP("HistoryWindow", "不可收录");
inline constexpr const char *indexableUnknown = QT_TRANSLATE_NOOP("HistoryWindow", "未知");
inline constexpr const char *indexableBecause
    = QT_TRANSLATE_NOOP("HistoryWindow", "%1（%2）"); // the verdict, its reason
inline constexpr const char *becauseRobotsTxt
    = QT_TRANSLATE_NOOP("HistoryWindow", "robots.txt 不允许抓取");
inline constexpr const char *becauseNoindex
    = QT_TRANSLATE_NOOP("HistoryWindow", "页面要求不收录 noindex");
inline constexpr const char *becauseCanonical
    = QT_TRANSLATE_NOOP("HistoryWindow", "规范地址 canonical 是另一个地址");
inline constexpr const char *becauseStatus
    = QT_TRANSLATE_NOOP("HistoryWindow", "HTTP 状态码不是成功");
inline constexpr const char *unknownStatus
    = QT_TRANSLATE_NOOP("HistoryWindow", "再次请求没有得到回答");
inline constexpr const char *unknownRobotsTxt
    = QT_TRANSLATE_NOOP("HistoryWindow", "没有取得 robots.txt");
inline constexpr const char *neverCountsRobotsTxt
    = QT_TRANSLATE_NOOP("HistoryWindow", "robots.txt 不允许任何爬虫抓取：运行时跳过，唤醒后再试");
inline constexpr const char *neverCountsNoindex
    = QT_TRANSLATE_NOOP("HistoryWindow", "页面总是 noindex：运行时跳过，唤醒后再试");

// The columns' headers.
namespace header {
inline constexpr const char *number = QT_TRANSLATE_NOOP("HistoryWindow", "编号");
inline constexpr const char *time = QT_TRANSLATE_NOOP("HistoryWindow", "时间");
inline constexpr const char *domain = QT_TRANSLATE_NOOP("HistoryWindow", "网址");
inline constexpr const char *speed = QT_TRANSLATE_NOOP("HistoryWindow", "速度（秒）");
inline constexpr const char *outcome = QT_TRANSLATE_NOOP("HistoryWindow", "结果");
inline constexpr const char *reason = QT_TRANSLATE_NOOP("HistoryWindow", "原因");
inline constexpr const char *requested = QT_TRANSLATE_NOOP("HistoryWindow", "查询页");
inline constexpr const char *shown = QT_TRANSLATE_NOOP("HistoryWindow", "显示");
inline constexpr const char *named = QT_TRANSLATE_NOOP("HistoryWindow", "提及");
inline constexpr const char *linked = QT_TRANSLATE_NOOP("HistoryWindow", "链接");
inline constexpr const char *nofollow = QT_TRANSLATE_NOOP("HistoryWindow", "nofollow");
inline constexpr const char *followed = QT_TRANSLATE_NOOP("HistoryWindow", "跟随");
inline constexpr const char *service = QT_TRANSLATE_NOOP("HistoryWindow", "服务");
inline constexpr const char *page = QT_TRANSLATE_NOOP("HistoryWindow", "序号");
inline constexpr const char *address = QT_TRANSLATE_NOOP("HistoryWindow", "地址");
inline constexpr const char *link = QT_TRANSLATE_NOOP("HistoryWindow", "链接");
inline constexpr const char *rel = QT_TRANSLATE_NOOP("HistoryWindow", "rel");
inline constexpr const char *robots = QT_TRANSLATE_NOOP("HistoryWindow", "robots");
inline constexpr const char *shownAddress = QT_TRANSLATE_NOOP("HistoryWindow", "最终显示的地址");
inline constexpr const char *queryTemplate = QT_TRANSLATE_NOOP("HistoryWindow", "查询页模板");
inline constexpr const char *lastOutcome = QT_TRANSLATE_NOOP("HistoryWindow", "最近一次的结果");
inline constexpr const char *firstSeen = QT_TRANSLATE_NOOP("HistoryWindow", "首次发现");
inline constexpr const char *lastSeen = QT_TRANSLATE_NOOP("HistoryWindow", "最后发现");
inline constexpr const char *times = QT_TRANSLATE_NOOP("HistoryWindow", "发现次数");
inline constexpr const char *lastVisit = QT_TRANSLATE_NOOP("HistoryWindow", "最近访问");
inline constexpr const char *resting = QT_TRANSLATE_NOOP("HistoryWindow", "休息");
inline constexpr const char *recent = QT_TRANSLATE_NOOP("HistoryWindow", "最近的结果（新的在前）");
inline constexpr const char *visits = QT_TRANSLATE_NOOP("HistoryWindow", "访问次数");
inline constexpr const char *wokenAt = QT_TRANSLATE_NOOP("HistoryWindow", "唤醒于");
inline constexpr const char *recorded = QT_TRANSLATE_NOOP("HistoryWindow", "搜索引擎记录");
inline constexpr const char *indexable = QT_TRANSLATE_NOOP("HistoryWindow", "能否收录");
inline constexpr const char *neverCounts = QT_TRANSLATE_NOOP("HistoryWindow", "不会计入");
} // namespace header

// A query page's outcome, in words.
QString outcomeText(proof::Outcome outcome);
// How a run ended (history::RunEnd::outcome), in words; an empty one has not
// ended, and a word not known here shows as it is.
QString runEndText(const QString &end);
// Why a page was not shown or nothing is known of it, or why a run failed, in
// words: the reasons the program writes, with their figures and details kept;
// any other reason (the run's own Chinese messages) shows as it is.
QString reasonText(const QString &reason);
// What the imported exports say of a page, in words: "未被记录" for nothing.
QString recordedText(const QList<history::LinkRecord> &records);
// Whether a page can be indexed ("yes", "no", "unknown") and why not, in
// words; empty for a page not judged.
QString indexableText(const QString &indexable, const QString &reason);
// The ladder over `rows`, a domain's pages: "16 页：7 链接，4 跟随，3 可收录，
// 1 已被搜索引擎记录（Google 1）", the engines of the pages seen, each once.
QString ladderText(const QList<history::SightingRow> &rows);
// Why a query line can never count ("robots.txt", "noindex"), in words; empty when it can.
QString neverCountsText(const std::string &because);

} // namespace tarnel::history_window::texts
