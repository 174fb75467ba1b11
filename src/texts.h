// Every text the program writes, but the numbers in them (text_out.h writes
// those), each written once, as the Chinese it is; text_forms.h derives both
// encodings of each.
#pragma once

#include "text_forms.h"

namespace texts {

// Standard output.

inline constexpr text count_prompt = make<u8"请输入重复测量次数：">();

// The line feed after the count, before the first value prompt.
inline constexpr text before_values = make<u8"\n">();

// "请输入第%d次测量数据： " (the value's number k goes between the two halves)
inline constexpr text value_prompt_head = make<u8"请输入第">();
inline constexpr text value_prompt_tail = make<u8"次测量数据： ">();

// "\n\n该数据的平均值为：%lf\n"
inline constexpr text mean_head = make<u8"\n\n该数据的平均值为：">();
inline constexpr text mean_tail = make<u8"\n">();

// "该数据的A类（贝塞尔）不确定度为：%lf\n\n"
inline constexpr text uncertainty_head = make<u8"该数据的A类（贝塞尔）不确定度为：">();
inline constexpr text uncertainty_tail = make<u8"\n\n">();

inline constexpr text exit_prompt = make<u8"\n\n按任意键退出程序……">();

// Standard error. Each message is one line.

// When no memory can be had for value k: "内存不足，无法保存第%d次测量数据，程序退出。\n"
inline constexpr text no_memory_head = make<u8"内存不足，无法保存第">();
inline constexpr text no_memory_tail = make<u8"次测量数据，程序退出。\n">();

// When no memory can be had before any value is asked for.
inline constexpr text no_memory = make<u8"内存不足，程序退出。\n">();

// When standard input cannot be read: this, then "：" and the system's
// description of the error, then "\n".
inline constexpr text read_failed = make<u8"无法读取标准输入">();

// When standard output cannot be written: this, then as above.
inline constexpr text write_failed = make<u8"无法写入标准输出">();

inline constexpr text colon = make<u8"：">();

inline constexpr text line_end = make<u8"\n">();

}  // namespace texts
