/*
 * Turns the bytes of a registry export into UTF-8. The opening bytes choose the path: a UTF-16
 * mark leads to a conversion unit by unit, a UTF-8 mark to a cleaning pass, and unmarked text is
 * kept if it decodes as UTF-8 or converted from the code page if not.
 */
#include "registry/reg_text.h"

#include "platform/codepage.h"

#include <cstdint>

namespace kelmshore::detail {
namespace {

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t consumed = 1;
    if (DecodeUtf8(text.data() + i, text.size() - i, consumed) == kInvalidCodePoint) return false;
    i += consumed;
  }
  return true;
}

}  // namespace

std::string Utf16LeToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const std::size_t units = bytes.size() / 2;
  const auto unitAt = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * i])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * i + 1])) << 8;
  };
  for (std::size_t i = 0; i < units; ++i) {
    std::uint32_t unit = unitAt(i);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units && unitAt(i + 1) >= 0xDC00 && unitAt(i + 1) <= 0xDFFF) {
      // Each half of a pair carries ten bits: D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600,
      // all in hex. The second unit is used up here, hence the extra step of i.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00);
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      unit = 0xFFFD;
    }
    AppendUtf8(out, unit);
  }
  return out;
}

std::string NarrowToUtf8(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return ToUtf8(bytes);
}

std::string DecodeRegFileText(std::string_view bytes) {
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') return Utf16LeToUtf8(bytes.substr(2));
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return SanitizeUtf8(bytes.substr(3));
  return NarrowToUtf8(bytes);
}

}  // namespace kelmshore::detail
