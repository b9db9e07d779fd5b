// Reading numbers from text as the C runtime's atoi does.
#pragma once

namespace kelmshore::detail {

// Blanks, a sign, then digits up to the first other character; 0 without
// digits. Values past the range of int stop at its ends instead of wrapping
// around (what atoi leaves undefined).
int DecimalPrefixValue(const char* text);

}  // namespace kelmshore::detail
