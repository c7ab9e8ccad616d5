// Control names of the main window, as the window definition spells them,
// and the roles the handlers know them by.
#pragma once

#include <string_view>

namespace tarnel::ui::names {

inline constexpr std::string_view mainWindow = "";
inline constexpr std::string_view 标签3 = "标签3";
inline constexpr std::string_view 编辑框2 = "编辑框2";
inline constexpr std::string_view 图片框1 = "图片框1";
inline constexpr std::string_view 选择框1 = "选择框1";
inline constexpr std::string_view 超级链接框1 = "超级链接框1";
inline constexpr std::string_view 标签2 = "标签2";
inline constexpr std::string_view 进度条1 = "进度条1";
inline constexpr std::string_view 分组框1 = "分组框1";
inline constexpr std::string_view 按钮1 = "按钮1";
inline constexpr std::string_view 标签1 = "标签1";
inline constexpr std::string_view 编辑框1 = "编辑框1";
inline constexpr std::string_view 超文本浏览框1 = "超文本浏览框1";
inline constexpr std::string_view 时钟2 = "时钟2";

// The controls by what they do, for the handlers.
inline constexpr std::string_view domainBox = 编辑框1;
inline constexpr std::string_view speedBox = 编辑框2;
inline constexpr std::string_view speedCheckBox = 选择框1;
inline constexpr std::string_view runButton = 按钮1;
inline constexpr std::string_view runTimer = 时钟2;
inline constexpr std::string_view progressText = 标签2;
inline constexpr std::string_view progressBar = 进度条1;
inline constexpr std::string_view pane = 超文本浏览框1;
inline constexpr std::string_view banner = 图片框1;

} // namespace tarnel::ui::names
