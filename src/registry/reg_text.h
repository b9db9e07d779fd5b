// The text of registry export files: how regedit encodes a file, and the
// string data inside it, decoded to UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace kelmshore::detail {

// Unpaired surrogates become U+FFFD; an odd last byte is dropped.
std::string Utf16LeToUtf8(std::string_view bytes);

// Narrow text carries no mark of its code page: valid UTF-8 is taken as
// UTF-8, anything else as the active code page, as regedit reads REGEDIT4.
std::string NarrowToUtf8(std::string_view bytes);

// A whole file: UTF-16LE after its byte-order mark, UTF-8 after its mark,
// else narrow text.
std::string DecodeRegFileText(std::string_view bytes);

}  // namespace kelmshore::detail
