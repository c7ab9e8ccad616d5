// The history window's words for what the record and the history keep as
// codes: outcomes, run ends and reasons, as a table; and every reason the
// program's own probe writes has words of its own.
#include "history_window/window_texts.h"
#include "proof/observation.h"
#include "service/page_results.h"

#include <gtest/gtest.h>

using namespace tarnel;
using namespace Qt::StringLiterals;
namespace texts = tarnel::history_window::texts;

TEST(HistoryWindowTexts, OutcomesInWords)
{
    EXPECT_EQ(texts::outcomeText(proof::Outcome::linked), u"已链接"_s);
    EXPECT_EQ(texts::outcomeText(proof::Outcome::named), u"提到网址"_s);
    EXPECT_EQ(texts::outcomeText(proof::Outcome::shown), u"已显示"_s);
    EXPECT_EQ(texts::outcomeText(proof::Outcome::notShown), u"未显示"_s);
    EXPECT_EQ(texts::outcomeText(proof::Outcome::blocked), u"被拦截"_s);
    EXPECT_EQ(texts::outcomeText(proof::Outcome::unknown), u"未知"_s);
}

TEST(HistoryWindowTexts, RunEndsInWords)
{
    const struct {
        QString end;
        QString shown;
    } cases[] = {
        {u""_s, u"未结束"_s}, {u"completed"_s, u"完成"_s}, {u"cancelled"_s, u"取消"_s},
        {u"failed"_s, u"失败"_s}, {u"closed"_s, u"关闭窗口"_s},
        {u"refused"_s, u"refused"_s}, // a word of a later version, as it is
    };
    for (const auto &each : cases)
        EXPECT_EQ(texts::runEndText(each.end), each.shown) << each.end.toStdString();
}

TEST(HistoryWindowTexts, ReasonsInWordsTheirDetailsKept)
{
    const struct {
        QString reason;
        QString shown;
    } cases[] = {
        {u"host not found"_s, u"找不到主机"_s},
        {u"connection refused"_s, u"连接被拒绝"_s},
        {u"TLS error"_s, u"TLS 错误"_s},
        {u"TLS error (certificate expired)"_s, u"TLS 错误（certificate expired）"_s},
        {u"connection failed (Network unreachable)"_s, u"连接失败（Network unreachable）"_s},
        {u"no answer before the next page"_s, u"超时（下一页之前没有回应）"_s},
        {u"HTTP error page (404)"_s, u"HTTP 错误页（404）"_s},
        {u"blocked (HTTP 403)"_s, u"被拦截（HTTP 403）"_s},
        {u"blocked (challenge page, HTTP 503)"_s, u"被拦截（验证页，HTTP 503）"_s},
        // The reason inside is in words too.
        {u"no network (host not found)"_s, u"无法连接网络（找不到主机）"_s},
        {u"no network (connection failed (Network unreachable))"_s,
            u"无法连接网络（连接失败（Network unreachable））"_s},
        {u"framing refused"_s, u"禁止嵌入"_s},
        {u"framing refused (X-Frame-Options: DENY)"_s, u"禁止嵌入（X-Frame-Options: DENY）"_s},
        {u"nothing observed"_s, u"没有观察到页面"_s},
        {u"nothing observed; the address answers HTTP 200"_s,
            u"没有观察到页面，这个地址的回应是 HTTP 200"_s},
        {u"too large: its renderer passed the memory limit"_s,
            u"页面太大：渲染进程超过了内存上限"_s},
        {u"the run ended first"_s, u"运行先结束了"_s},
        {u"remote service"_s, u"远程服务，无法观察"_s},
        // Not a code: shown as written.
        {u""_s, u""_s},
        {u"host not found!"_s, u"host not found!"_s},
        {u"HTTP error page ()"_s, u"HTTP error page ()"_s},
        {u"a reason of a later version"_s, u"a reason of a later version"_s},
        {u"无法打开 https://a.test/：找不到主机。"_s, u"无法打开 https://a.test/：找不到主机。"_s},
    };
    for (const auto &each : cases)
        EXPECT_EQ(texts::reasonText(each.reason), each.shown) << each.reason.toStdString();
}

// Whatever the probe can answer, the window has words for its reason.
TEST(HistoryWindowTexts, EveryReasonTheProbeWritesHasWords)
{
    using proof::ProbeFailure;
    std::vector<proof::ProbeResult> probes;
    for (const ProbeFailure failure :
        {ProbeFailure::hostNotFound, ProbeFailure::refused, ProbeFailure::tls,
            ProbeFailure::timedOut, ProbeFailure::network, ProbeFailure::skipped}) {
        probes.push_back({.failure = failure});
        probes.push_back({.failure = failure, .error = "the engine's words"});
    }
    probes.push_back({.failure = ProbeFailure::none, .status = 503});
    probes.push_back({.failure = ProbeFailure::none, .status = 200, .frameOptions = "DENY"});
    probes.push_back({.failure = ProbeFailure::none,
        .status = 200,
        .contentSecurityPolicy = "frame-ancestors 'none'"});
    probes.push_back({.failure = ProbeFailure::none, .status = 200});
    probes.push_back({.failure = ProbeFailure::none, .status = 403});
    probes.push_back({.failure = ProbeFailure::none, .status = 503, .challenge = true});
    std::vector<std::string> reasons{std::string(service::PageResults::tooLarge)};
    for (const proof::ProbeResult &probe : probes) {
        const proof::Verdict verdict = proof::unobserved(probe, "http://127.0.0.1:4711");
        reasons.push_back(verdict.evidence.reason);
        reasons.push_back(proof::unreachedInRun(verdict).evidence.reason);
    }
    reasons.push_back(proof::recheckedShown(
        {.outcome = proof::Outcome::shown}, {.failure = ProbeFailure::none, .status = 404})
                          .evidence.reason);
    for (const std::string &reason : reasons) {
        ASSERT_FALSE(reason.empty());
        const QString code = QString::fromStdString(reason);
        EXPECT_NE(texts::reasonText(code), code) << reason;
    }
}
