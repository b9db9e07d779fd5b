#include "output.h"

#include "html_report.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <cwctype>

namespace kelmshore::tool {

namespace {

void AppendEscaped(std::string& shown, const char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(bytes[i]));
    shown += escaped;
  }
}

bool IsControl(std::uint32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// The length of the well-formed UTF-8 sequence at text[at], with its code
// point; 0 when the bytes there are not one.
std::size_t Utf8Sequence(const std::string& text, std::size_t at, std::uint32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  std::uint32_t minimum = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string Printable(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  const bool utf8 = ActiveCharset() == "UTF-8";
  std::mbstate_t state{};
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = 0;
    bool control = false;
    if (utf8) {
      std::uint32_t code = 0;
      length = Utf8Sequence(text, at, code);
      control = IsControl(code);
    } else {
      wchar_t wide = 0;
      length = std::mbrtowc(&wide, text.data() + at, text.size() - at, &state);
      if (length == 0) length = 1;  // a zero byte
      control = length <= MB_LEN_MAX && std::iswcntrl(static_cast<wint_t>(wide));
    }
    if (length == 0 || length > MB_LEN_MAX) {
      // Not a character of the code page: shown as the byte it is.
      state = std::mbstate_t{};
      AppendEscaped(shown, text.data() + at, 1);
      ++at;
      continue;
    }
    if (control) {
      AppendEscaped(shown, text.data() + at, length);
    } else {
      shown.append(text, at, length);
    }
    at += length;
  }
  return shown;
}

std::string Quoted(const std::string& text) { return "\"" + Printable(text) + "\""; }

int Report(const Command& command, ExitCode code, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", command.FullName().c_str(), message.c_str());
  return code;
}

}  // namespace kelmshore::tool
