/*
 * Parses a decimal prefix by accumulating digits in a wider type, clamped, before applying the
 * sign.
 */
#include "platform/number_text.h"

#include <climits>

namespace kelmshore::detail {

int DecimalPrefixValue(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
  long long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    // Clamping at every digit keeps the next multiplication from overflowing on long input; one
    // past INT_MAX lets INT_MIN through.
    if (value > kLimit) value = kLimit;
  }
  if (negative) return static_cast<int>(-value);
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

}  // namespace kelmshore::detail
