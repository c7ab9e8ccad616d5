// User texts as GBK bytes: round trips, characters outside GBK, broken input.
#include "run/texts.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

namespace {

using namespace tarnel::ui;
using namespace tarnel::text;

TEST(Gbk, ChineseTextRoundTrips)
{
    EXPECT_EQ(gbkFromUtf8("开始"), "\xBF\xAA\xCA\xBC");
    const auto title = QStringLiteral("Tarnel外链添加助手：速度 15~30 秒");
    EXPECT_EQ(fromGbk(toGbk(title)), title);
    EXPECT_EQ(toGbk(QString()), Text());
}

TEST(Gbk, CharactersOutsideGbkBecomeQuestionMarks)
{
    // Hangul and Thai have no place in GBK.
    EXPECT_EQ(gbkFromUtf8("a한b"), "a?b");
    EXPECT_EQ(gbkFromUtf8("网ก址"), "\xCD\xF8?\xD6\xB7");
}

TEST(Gbk, LoneTrailingLeadByteDecodesToReplacementCharacter)
{
    EXPECT_EQ(fromGbk("a\xB0"), QStringLiteral("a\uFFFD"));
    EXPECT_EQ(fromGbk("\xBF\xAA\xCA"), QStringLiteral("开\uFFFD"));
    EXPECT_EQ(fromGbk("\xB0"), QStringLiteral("\uFFFD"));
    // A lead byte with a trail byte after it is a character of its own.
    EXPECT_EQ(fromGbk("\xB0\xA1"), QStringLiteral("啊"));
}

} // namespace

// The run's words carry their GBK beside their source text; the two agree,
// so that a window without a translation shows what the source says.
TEST(Gbk, RunWordsAgreeWithTheirSource)
{
    namespace texts = tarnel::run::texts;
    for (const tarnel::ui::Words &words : {texts::start, texts::finished, texts::cancel,
             texts::enterDomain, texts::enterSpeed, texts::wrongSpeed, texts::notADomain,
             texts::domainInUse, texts::cannotOpen, texts::unknownHost, texts::refused,
             texts::unreachable, texts::timedOut, texts::timedOutByTheEngine, texts::unresponsive,
             texts::httpStatus, texts::certificate, texts::crashed, texts::outOfMemory,
             texts::network, texts::cannotListen, texts::noQueryPages})
        EXPECT_EQ(tarnel::text::gbkFromUtf8(words.source), words.gbk) << words.source;
}
