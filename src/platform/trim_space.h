// The white space that CString's Trim members remove, for code that trims
// a view without making a string.
#pragma once

#include <string_view>

namespace kelmshore::detail {

inline bool IsTrimSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline std::string_view TrimRightSpace(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && IsTrimSpace(text[end - 1])) --end;
  return text.substr(0, end);
}

}  // namespace kelmshore::detail
