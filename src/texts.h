// Every text the program writes, as the GBK (code page 936) bytes it writes,
// but the numbers in them (text_out.h writes those). The Chinese stands
// beside each text; the tests pin the bytes.
#pragma once

#include <string_view>

namespace texts {

// "请输入重复测量次数："
inline constexpr std::string_view count_prompt =
    "\xc7\xeb\xca\xe4\xc8\xeb\xd6\xd8\xb8\xb4\xb2\xe2\xc1\xbf\xb4\xce\xca\xfd\xa3\xba";

// The line feed after the count, before the first value prompt.
inline constexpr std::string_view before_values = "\n";

// "请输入第%d次测量数据： " (the value's number k goes between the two halves)
inline constexpr std::string_view value_prompt_head = "\xc7\xeb\xca\xe4\xc8\xeb\xb5\xda";
inline constexpr std::string_view value_prompt_tail = "\xb4\xce\xb2\xe2\xc1\xbf\xca\xfd\xbe\xdd\xa3\xba ";

// "\n\n该数据的平均值为：%lf\n"
inline constexpr std::string_view mean_head =
    "\n\n\xb8\xc3\xca\xfd\xbe\xdd\xb5\xc4\xc6\xbd\xbe\xf9\xd6\xb5\xce\xaa\xa3\xba";
inline constexpr std::string_view mean_tail = "\n";

// "该数据的A类（贝塞尔）不确定度为：%lf\n\n"
inline constexpr std::string_view uncertainty_head =
    "\xb8\xc3\xca\xfd\xbe\xdd\xb5\xc4"
    "A"
    "\xc0\xe0\xa3\xa8\xb1\xb4\xc8\xfb\xb6\xfb\xa3\xa9\xb2\xbb\xc8\xb7\xb6\xa8\xb6\xc8\xce\xaa\xa3\xba";
inline constexpr std::string_view uncertainty_tail = "\n\n";

// "\n\n按任意键退出程序……"
inline constexpr std::string_view exit_prompt =
    "\n\n\xb0\xb4\xc8\xce\xd2\xe2\xbc\xfc\xcd\xcb\xb3\xf6\xb3\xcc\xd0\xf2\xa1\xad\xa1\xad";

// Standard error. Each message is one line.

// When no memory can be had for value k:
// "内存不足，无法保存第%d次测量数据，程序退出。\n"
inline constexpr std::string_view no_memory_head =
    "\xc4\xda\xb4\xe6\xb2\xbb\xd7\xe3\xa3\xac\xce\xde\xb7\xa8\xb1\xa3\xb4\xe6\xb5\xda";
inline constexpr std::string_view no_memory_tail =
    "\xb4\xce\xb2\xe2\xc1\xbf\xca\xfd\xbe\xdd\xa3\xac\xb3\xcc\xd0\xf2\xcd\xcb\xb3\xf6\xa1\xa3\n";

// When no memory can be had before any value is asked for:
// "内存不足，程序退出。\n"
inline constexpr std::string_view no_memory =
    "\xc4\xda\xb4\xe6\xb2\xbb\xd7\xe3\xa3\xac\xb3\xcc\xd0\xf2\xcd\xcb\xb3\xf6\xa1\xa3\n";

// When standard input cannot be read: "无法读取标准输入", then "：" and the
// system's description of the error, then "\n".
inline constexpr std::string_view read_failed = "\xce\xde\xb7\xa8\xb6\xc1\xc8\xa1\xb1\xea\xd7\xbc\xca\xe4\xc8\xeb";

// When standard output cannot be written: "无法写入标准输出", then as above.
inline constexpr std::string_view write_failed = "\xce\xde\xb7\xa8\xd0\xb4\xc8\xeb\xb1\xea\xd7\xbc\xca\xe4\xb3\xf6";

// "："
inline constexpr std::string_view colon = "\xa3\xba";

}  // namespace texts
