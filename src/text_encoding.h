// The encoding a stream takes the program's texts in: GBK bytes (files,
// pipes, GBK terminals) or UTF-8 (every other screen).
#pragma once

enum class text_encoding : unsigned char { gbk, utf8 };
