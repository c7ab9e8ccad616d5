#include "app/run_result_texts.h"

#include "history_window/window_texts.h"

#include <QCoreApplication>
#include <QStringList>

namespace tarnel::app {

QString runResultTitle(const QString &domain, ui::RunOutcome outcome)
{
    switch (outcome) {
    case ui::RunOutcome::completed:
        return QCoreApplication::translate("RunResult", "完成：%1").arg(domain);
    case ui::RunOutcome::cancelled:
        return QCoreApplication::translate("RunResult", "已取消：%1").arg(domain);
    case ui::RunOutcome::failed:
    case ui::RunOutcome::closed:
        break;
    }
    return {};
}

QString runResultDetails(const proof::RunCounts &counts, const proof::MainReason &pageReason)
{
    QStringList lines{
        QCoreApplication::translate("RunResult", "%1 个查询页中：").arg(counts.requested)};
    lines.append(counts.nofollow > 0
            ? QCoreApplication::translate(
                "RunResult", "链接到你的网站：%1 个（其中 nofollow %2 个）")
                  .arg(counts.linked)
                  .arg(counts.nofollow)
            : QCoreApplication::translate("RunResult", "链接到你的网站：%1 个").arg(counts.linked));
    // The ladder's next rungs: what a link may be worth, not that it counts.
    if (counts.linked > 0) {
        QString ladder = QCoreApplication::translate("RunResult", "其中跟随 %1 个，可收录 %2 个")
                             .arg(counts.followed)
                             .arg(counts.indexable);
        if (counts.seen > 0)
            ladder += QCoreApplication::translate("RunResult", "，已被搜索引擎记录 %1 个")
                          .arg(counts.seen);
        lines.append(ladder);
    }
    lines.append(QCoreApplication::translate("RunResult", "提到网址：%1 个").arg(counts.named));
    lines.append(QCoreApplication::translate("RunResult", "显示了：%1 个").arg(counts.shown));
    lines.append(QCoreApplication::translate("RunResult", "未显示：%1 个").arg(counts.notShown));
    if (counts.unknown > 0)
        lines.append(
            QCoreApplication::translate("RunResult", "结果未知：%1 个").arg(counts.unknown));
    if (const QString why = noLinkReason(counts, pageReason); !why.isEmpty())
        lines.append(
            QCoreApplication::translate("RunResult", "没有查询页链接到你的网站。主要原因：%1")
                .arg(why));
    return lines.join(u'\n');
}

QString noLinkReason(const proof::RunCounts &counts, const proof::MainReason &pageReason)
{
    if (counts.linked > 0 || counts.requested == 0)
        return {};
    if (!pageReason.reason.empty() && pageReason.pages >= counts.shown) {
        return QCoreApplication::translate("RunResult", "%1（%2 个查询页）")
            .arg(history_window::texts::reasonText(QString::fromStdString(pageReason.reason)))
            .arg(pageReason.pages);
    }
    return counts.shown > 0
        ? QCoreApplication::translate("RunResult", "显示出来的查询页上都没有指向你的网站的链接")
        : QString();
}

} // namespace tarnel::app
