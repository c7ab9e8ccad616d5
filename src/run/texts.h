// GBK texts the handlers show or compare.
#pragma once

#include <string_view>

namespace tarnel::run::texts {

inline constexpr std::string_view start = "\xBF\xAA\xCA\xBC"; // 开始
inline constexpr std::string_view finished = "\xCD\xEA\xB3\xC9"; // 完成
inline constexpr std::string_view cancel = "\xC8\xA1\xCF\xFB"; // 取消

// 请输入网址。
inline constexpr std::string_view enterDomain = "\xC7\xEB\xCA\xE4\xC8\xEB\xCD\xF8\xD6\xB7\xA1\xA3";
// 请输入速度。
inline constexpr std::string_view enterSpeed = "\xC7\xEB\xCA\xE4\xC8\xEB\xCB\xD9\xB6\xC8\xA1\xA3";
// 速度错误。
inline constexpr std::string_view wrongSpeed = "\xCB\xD9\xB6\xC8\xB4\xED\xCE\xF3\xA1\xA3";
// 网址错误，请输入网站的域名，例如 www.example.com。
inline constexpr std::string_view notADomain
    = "\xCD\xF8\xD6\xB7\xB4\xED\xCE\xF3\xA3\xAC\xC7\xEB\xCA\xE4\xC8\xEB"
      "\xCD\xF8\xD5\xBE\xB5\xC4\xD3\xF2\xC3\xFB\xA3\xAC\xC0\xFD\xC8\xE7"
      " www.example.com\xA1\xA3";

// Where the pane goes when a run is cancelled or fails: nothing runs there.
inline constexpr std::string_view blankPage = "about:blank";

// Why a run ended early, as one sentence: 无法打开 <address>：<reason>。
inline constexpr std::string_view cannotOpen = "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA "; // 无法打开
inline constexpr std::string_view reasonSeparator = "\xA3\xBA"; // ：
inline constexpr std::string_view sentenceEnd = "\xA1\xA3"; // 。
// 找不到该网站的服务器
inline constexpr std::string_view unknownHost
    = "\xD5\xD2\xB2\xBB\xB5\xBD\xB8\xC3\xCD\xF8\xD5\xBE\xB5\xC4\xB7\xFE\xCE\xF1\xC6\xF7";
// 服务器拒绝了连接
inline constexpr std::string_view refused
    = "\xB7\xFE\xCE\xF1\xC6\xF7\xBE\xDC\xBE\xF8\xC1\xCB\xC1\xAC\xBD\xD3";
// 网络不可达
inline constexpr std::string_view unreachable = "\xCD\xF8\xC2\xE7\xB2\xBB\xBF\xC9\xB4\xEF";
// 服务器在 <seconds> 秒内没有送来页面
inline constexpr std::string_view timedOutBefore = "\xB7\xFE\xCE\xF1\xC6\xF7\xD4\xDA ";
inline constexpr std::string_view timedOutAfter
    = " \xC3\xEB\xC4\xDA\xC3\xBB\xD3\xD0\xCB\xCD\xC0\xB4\xD2\xB3\xC3\xE6";
// 服务器没有及时送来页面: the engine gave up waiting, after a time of its own
inline constexpr std::string_view timedOutByTheEngine
    = "\xB7\xFE\xCE\xF1\xC6\xF7\xC3\xBB\xD3\xD0\xBC\xB0\xCA\xB1"
      "\xCB\xCD\xC0\xB4\xD2\xB3\xC3\xE6";
// 页面没有响应
inline constexpr std::string_view unresponsive = "\xD2\xB3\xC3\xE6\xC3\xBB\xD3\xD0\xCF\xEC\xD3\xA6";
// 服务器返回了错误 <status>
inline constexpr std::string_view httpStatus
    = "\xB7\xFE\xCE\xF1\xC6\xF7\xB7\xB5\xBB\xD8\xC1\xCB\xB4\xED\xCE\xF3 ";
// 网站的安全证书无效
inline constexpr std::string_view certificate
    = "\xCD\xF8\xD5\xBE\xB5\xC4\xB0\xB2\xC8\xAB\xD6\xA4\xCA\xE9\xCE\xDE\xD0\xA7";
// 页面崩溃了
inline constexpr std::string_view crashed = "\xD2\xB3\xC3\xE6\xB1\xC0\xC0\xA3\xC1\xCB";
// 页面占用的内存过多，已被停止
inline constexpr std::string_view outOfMemory
    = "\xD2\xB3\xC3\xE6\xD5\xBC\xD3\xC3\xB5\xC4\xC4\xDA\xB4\xE6"
      "\xB9\xFD\xB6\xE0\xA3\xAC\xD2\xD1\xB1\xBB\xCD\xA3\xD6\xB9";
// 网络错误 <engine code>
inline constexpr std::string_view network = "\xCD\xF8\xC2\xE7\xB4\xED\xCE\xF3 ";

// 无法启动内置的批量查询服务。
inline constexpr std::string_view cannotListen
    = "\xCE\xDE\xB7\xA8\xC6\xF4\xB6\xAF\xC4\xDA\xD6\xC3\xB5\xC4"
      "\xC5\xFA\xC1\xBF\xB2\xE9\xD1\xAF\xB7\xFE\xCE\xF1\xA1\xA3";
// 查询页面列表为空或无法读取：<path>。
inline constexpr std::string_view noQueryPages
    = "\xB2\xE9\xD1\xAF\xD2\xB3\xC3\xE6\xC1\xD0\xB1\xED\xCE\xAA"
      "\xBF\xD5\xBB\xF2\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xA3\xBA";

} // namespace tarnel::run::texts
