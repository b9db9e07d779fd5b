// What the code page layer asks of the OS (posix/ or win32/).
#pragma once

#include "platform/codepage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelmshore::detail::os {

// The kind of the thread's code page and, unless it is UTF-8, the name the
// converter knows it by.
CodePageKind QueryCodePage(std::string& codesetName);

// Bytes of the multibyte character at text in the thread's code page; 0 when
// the sequence is broken or incomplete.
std::size_t MultiByteLength(const char* text, std::size_t length);

// Decodes one character of the thread's code page to a Unicode value;
// false for a broken sequence.
bool DecodeChar(const char* text, std::size_t length, std::uint32_t& codePoint, std::size_t& consumed);

// Lower case of a Unicode value, independent of the thread's locale.
std::uint32_t FoldUnicode(std::uint32_t codePoint);

// Case change of one byte of a single-byte code page in the thread's locale.
unsigned char ChangeByteCase(unsigned char byte, bool toUpper);

// Converts between the named codeset and UTF-8; see ToUtf8 and FromUtf8.
std::string ConvertToUtf8(const std::string& codeset, std::string_view text);
std::string ConvertFromUtf8(const std::string& codeset, std::string_view utf8);

}  // namespace kelmshore::detail::os
