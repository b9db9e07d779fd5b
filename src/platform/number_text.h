// Reading numbers from text as the C runtime's atoi does.
#pragma once

namespace kelmshore::detail {

// Blanks, a sign, then digits up to the first other character; 0 without
// digits. Values past the range of int stop at its ends instead of wrapping
// around (what atoi leaves undefined).
int DecimalPrefixValue(const char* text);

// The value of one hex digit, either case; -1 for any other character.
inline int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace kelmshore::detail
