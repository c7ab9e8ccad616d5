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

inline constexpr std::string_view pageCountSuffix = "/52";
inline constexpr std::string_view firstPage = "1/52";
inline constexpr std::string_view noPage = "0/52";
inline constexpr std::string_view lastPage = "52/52";

} // namespace tarnel::run::texts
