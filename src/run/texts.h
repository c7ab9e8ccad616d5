// The words the handlers show or compare: each its source text for the
// translators (UTF-8, marked for lupdate) and its GBK bytes. A caption the
// handlers compare is read back through the same translation (WindowAccess::say).
// "%1" and "%2" stand for what run::withArguments puts in.
#pragma once

#include "contract/words.h"

#include <string_view>

namespace tarnel::run::texts {

// Captions of the run button.
inline constexpr ui::Words start{TARNEL_TRANSLATE_NOOP("MainWindow", "开始"), "\xBF\xAA\xCA\xBC"};
inline constexpr ui::Words finished{
    TARNEL_TRANSLATE_NOOP("MainWindow", "完成"), "\xCD\xEA\xB3\xC9"};
inline constexpr ui::Words cancel{TARNEL_TRANSLATE_NOOP("MainWindow", "取消"), "\xC8\xA1\xCF\xFB"};

// What 开始 refuses, in the "信息：" box.
inline constexpr ui::Words enterDomain{TARNEL_TRANSLATE_NOOP("MainWindow", "请输入网址。"),
    "\xC7\xEB\xCA\xE4\xC8\xEB\xCD\xF8\xD6\xB7\xA1\xA3"};
inline constexpr ui::Words enterSpeed{TARNEL_TRANSLATE_NOOP("MainWindow", "请输入速度。"),
    "\xC7\xEB\xCA\xE4\xC8\xEB\xCB\xD9\xB6\xC8\xA1\xA3"};
inline constexpr ui::Words wrongSpeed{
    TARNEL_TRANSLATE_NOOP("MainWindow", "速度错误。"), "\xCB\xD9\xB6\xC8\xB4\xED\xCE\xF3\xA1\xA3"};
inline constexpr ui::Words notADomain{
    TARNEL_TRANSLATE_NOOP("MainWindow", "网址错误，请输入网站的域名，例如 www.example.com。"),
    "\xCD\xF8\xD6\xB7\xB4\xED\xCE\xF3\xA3\xAC\xC7\xEB\xCA\xE4\xC8\xEB\xCD\xF8\xD5\xBE\xB5\xC4\xD3"
    "\xF2\xC3\xFB\xA3\xAC\xC0\xFD\xC8\xE7 www.example.com\xA1\xA3"};
inline constexpr ui::Words domainInUse{
    TARNEL_TRANSLATE_NOOP("MainWindow", "另一个 tarnel 正在运行这个网址，请等它结束后再开始。"),
    "\xC1\xED\xD2\xBB\xB8\xF6 tarnel "
    "\xD5\xFD\xD4\xDA\xD4\xCB\xD0\xD0\xD5\xE2\xB8\xF6\xCD\xF8\xD6\xB7\xA3\xAC\xC7\xEB\xB5\xC8\xCB"
    "\xFC\xBD\xE1\xCA\xF8\xBA\xF3\xD4\xD9\xBF\xAA\xCA\xBC\xA1\xA3"};

// Why a run ended early, as one sentence: %1 the address, %2 the reason.
inline constexpr ui::Words cannotOpen{TARNEL_TRANSLATE_NOOP("MainWindow", "无法打开 %1：%2。"),
    "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA %1\xA3\xBA%2\xA1\xA3"};
inline constexpr ui::Words unknownHost{TARNEL_TRANSLATE_NOOP("MainWindow", "找不到该网站的服务器"),
    "\xD5\xD2\xB2\xBB\xB5\xBD\xB8\xC3\xCD\xF8\xD5\xBE\xB5\xC4\xB7\xFE\xCE\xF1\xC6\xF7"};
inline constexpr ui::Words refused{TARNEL_TRANSLATE_NOOP("MainWindow", "服务器拒绝了连接"),
    "\xB7\xFE\xCE\xF1\xC6\xF7\xBE\xDC\xBE\xF8\xC1\xCB\xC1\xAC\xBD\xD3"};
inline constexpr ui::Words unreachable{
    TARNEL_TRANSLATE_NOOP("MainWindow", "网络不可达"), "\xCD\xF8\xC2\xE7\xB2\xBB\xBF\xC9\xB4\xEF"};

// %1: the seconds the program waited.
inline constexpr ui::Words timedOut{
    TARNEL_TRANSLATE_NOOP("MainWindow", "服务器在 %1 秒内没有送来页面"),
    "\xB7\xFE\xCE\xF1\xC6\xF7\xD4\xDA %1 "
    "\xC3\xEB\xC4\xDA\xC3\xBB\xD3\xD0\xCB\xCD\xC0\xB4\xD2\xB3\xC3\xE6"};

// The engine gave up waiting, after a time of its own.
inline constexpr ui::Words timedOutByTheEngine{
    TARNEL_TRANSLATE_NOOP("MainWindow", "服务器没有及时送来页面"),
    "\xB7\xFE\xCE\xF1\xC6\xF7\xC3\xBB\xD3\xD0\xBC\xB0\xCA\xB1\xCB\xCD\xC0\xB4\xD2\xB3\xC3\xE6"};
inline constexpr ui::Words unresponsive{TARNEL_TRANSLATE_NOOP("MainWindow", "页面没有响应"),
    "\xD2\xB3\xC3\xE6\xC3\xBB\xD3\xD0\xCF\xEC\xD3\xA6"};

// %1: the HTTP status.
inline constexpr ui::Words httpStatus{TARNEL_TRANSLATE_NOOP("MainWindow", "服务器返回了错误 %1"),
    "\xB7\xFE\xCE\xF1\xC6\xF7\xB7\xB5\xBB\xD8\xC1\xCB\xB4\xED\xCE\xF3 %1"};
inline constexpr ui::Words certificate{TARNEL_TRANSLATE_NOOP("MainWindow", "网站的安全证书无效"),
    "\xCD\xF8\xD5\xBE\xB5\xC4\xB0\xB2\xC8\xAB\xD6\xA4\xCA\xE9\xCE\xDE\xD0\xA7"};
inline constexpr ui::Words crashed{
    TARNEL_TRANSLATE_NOOP("MainWindow", "页面崩溃了"), "\xD2\xB3\xC3\xE6\xB1\xC0\xC0\xA3\xC1\xCB"};
inline constexpr ui::Words outOfMemory{
    TARNEL_TRANSLATE_NOOP("MainWindow", "页面占用的内存过多，已被停止"),
    "\xD2\xB3\xC3\xE6\xD5\xBC\xD3\xC3\xB5\xC4\xC4\xDA\xB4\xE6\xB9\xFD\xB6\xE0\xA3\xAC\xD2\xD1\xB1"
    "\xBB\xCD\xA3\xD6\xB9"};

// %1: the engine's error code.
inline constexpr ui::Words network{
    TARNEL_TRANSLATE_NOOP("MainWindow", "网络错误 %1"), "\xCD\xF8\xC2\xE7\xB4\xED\xCE\xF3 %1"};
inline constexpr ui::Words cannotListen{
    TARNEL_TRANSLATE_NOOP("MainWindow", "无法启动内置的批量查询服务。"),
    "\xCE\xDE\xB7\xA8\xC6\xF4\xB6\xAF\xC4\xDA\xD6\xC3\xB5\xC4\xC5\xFA\xC1\xBF\xB2\xE9\xD1\xAF\xB7"
    "\xFE\xCE\xF1\xA1\xA3"};

// %1: the list's path.
inline constexpr ui::Words noQueryPages{
    TARNEL_TRANSLATE_NOOP("MainWindow", "查询页面列表为空或无法读取：%1。"),
    "\xB2\xE9\xD1\xAF\xD2\xB3\xC3\xE6\xC1\xD0\xB1\xED\xCE\xAA\xBF\xD5\xBB\xF2\xCE\xDE\xB7\xA8\xB6"
    "\xC1\xC8\xA1\xA3\xBA%1\xA1\xA3"};

// Where the pane goes when a run is cancelled or fails: nothing runs there.
inline constexpr std::string_view blankPage = "about:blank";

// The run reached no page, and the network reaches none of the list's hosts.
inline constexpr ui::Words offline{
    TARNEL_TRANSLATE_NOOP("MainWindow", "无法连接网络，请检查网络连接后重试。"),
    "\xCE\xDE\xB7\xA8\xC1\xAC\xBD\xD3\xCD\xF8\xC2\xE7\xA3\xAC\xC7\xEB"
    "\xBC\xEC\xB2\xE9\xCD\xF8\xC2\xE7\xC1\xAC\xBD\xD3\xBA\xF3\xD6\xD8"
    "\xCA\xD4\xA1\xA3"};

} // namespace tarnel::run::texts
