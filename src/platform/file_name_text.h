// File names between the active code page and the DOM's UTF-8, so that a
// name reaches the OS as the caller's bytes. A byte that makes no character
// of the code page, or whose character would not come back from UTF-8 as
// the same bytes, crosses as one of U+DC00..U+DCFF, the byte's value above
// U+DC00 (as Python's surrogateescape does). Valid text never holds those
// lone surrogates, so other names cross as the text conversions give them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelmshore::detail {

// An escaped byte's code point: this plus the byte.
inline constexpr std::uint32_t kFileNameEscapeBase = 0xDC00;

std::string FileNameToUtf8(std::string_view name);
// The name's bytes: each escaped byte as it was, the rest from UTF-8.
std::string FileNameFromUtf8(std::string_view utf8);
// The byte an escape starting at utf8[at] stands for; -1 where none starts
// there.
int FileNameEscapeAt(std::string_view utf8, std::size_t at);

}  // namespace kelmshore::detail
