#include "platform/win32/code_page_text.h"

#include "platform/codepage.h"
#include "platform/win32/windows_sdk.h"

namespace kelmshore::detail::win32 {
namespace {

enum class Rules {
  Checked,    // invalid input and unmappable characters are reported
  Complete,   // holds every character (UTF-8, GB18030): only input is checked
  Unchecked,  // takes no flags (ISO-2022, UTF-7, ...): checked by a round trip
};

Rules RulesOf(UINT codePage) {
  if (codePage == CP_UTF8 || codePage == 54936) return Rules::Complete;
  if ((codePage >= 50220 && codePage <= 50229) || (codePage >= 57002 && codePage <= 57011) || codePage == CP_UTF7 ||
      codePage == CP_SYMBOL) {
    return Rules::Unchecked;
  }
  return Rules::Checked;
}

constexpr UINT kEucJp = 20932;

// Windows writes the JIS X 0212 characters of EUC-JP as two bytes that no
// other reader takes, and reads them back: only the standard forms count.
bool IsEucJpWellFormed(const char* bytes, std::size_t size) {
  const auto in = [&](std::size_t at, unsigned low, unsigned high) {
    return at < size && static_cast<unsigned char>(bytes[at]) >= low && static_cast<unsigned char>(bytes[at]) <= high;
  };
  for (std::size_t i = 0; i < size;) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      i += 1;
    } else if (lead == 0x8E && in(i + 1, 0xA1, 0xDF)) {  // NOLINT(bugprone-branch-clone): a branch per form
      i += 2;
    } else if (lead == 0x8F && in(i + 1, 0xA1, 0xFE) && in(i + 2, 0xA1, 0xFE)) {
      i += 3;
    } else if (in(i, 0xA1, 0xFE) && in(i + 1, 0xA1, 0xFE)) {
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

DWORD DecodeFlags(UINT codePage) { return RulesOf(codePage) == Rules::Unchecked ? 0 : MB_ERR_INVALID_CHARS; }

// The wide text of bytes; false when the code page rejects them.
bool ToWide(UINT codePage, DWORD flags, const char* bytes, std::size_t size, std::wstring& wide) {
  wide.clear();
  if (size == 0) return true;
  if (codePage == kEucJp && !IsEucJpWellFormed(bytes, size)) return false;
  const int length = static_cast<int>(size);
  const int needed = ::MultiByteToWideChar(codePage, flags, bytes, length, nullptr, 0);
  if (needed <= 0) return false;
  wide.resize(static_cast<std::size_t>(needed));
  return ::MultiByteToWideChar(codePage, flags, bytes, length, wide.data(), needed) == needed;
}

// Windows decodes the bytes a code page leaves unassigned rather than
// rejecting them: 0x80-0x9F to the C1 control of the same value (except in
// ISO-8859, where those controls are the assignment), and every byte past
// 0x7F of US-ASCII to an ASCII one. Both count as broken input here, and
// those C1 controls as characters such a code page cannot hold.
bool IsIsoLatin(UINT codePage) { return codePage >= 28591 && codePage <= 28605; }

bool IsC1Control(wchar_t unit) { return unit >= 0x80 && unit <= 0x9F; }

bool DecodedUnassigned(UINT codePage, const char* bytes, std::size_t size, const std::wstring& wide) {
  const auto byte = static_cast<unsigned char>(bytes[0]);
  if (codePage == 20127) return byte >= 0x80;
  return size == 1 && RulesOf(codePage) == Rules::Checked && !IsIsoLatin(codePage) && IsC1Control(byte) &&
         wide.size() == 1 && wide[0] == byte;
}

// Whether a whole decoded text may hold such a byte.
bool MayHoldUnassigned(UINT codePage, std::string_view bytes, const std::wstring& wide) {
  if (RulesOf(codePage) != Rules::Checked) return false;
  if (codePage == 20127) {
    for (const char c : bytes) {
      if (static_cast<unsigned char>(c) >= 0x80) return true;
    }
    return false;
  }
  if (IsIsoLatin(codePage)) return false;
  for (const wchar_t unit : wide) {
    if (IsC1Control(unit)) return true;
  }
  return false;
}

// The bytes of wide; false when a character has no place in the code page.
bool FromWide(UINT codePage, const wchar_t* wide, std::size_t size, std::string& bytes) {
  bytes.clear();
  if (size == 0) return true;
  const Rules rules = RulesOf(codePage);
  const DWORD flags = rules == Rules::Checked ? WC_NO_BEST_FIT_CHARS : 0;
  BOOL usedDefault = FALSE;
  BOOL* usedDefaultOut = rules == Rules::Checked ? &usedDefault : nullptr;
  const char* defaultChar = rules == Rules::Checked ? "?" : nullptr;
  const int length = static_cast<int>(size);
  const int needed = ::WideCharToMultiByte(codePage, flags, wide, length, nullptr, 0, defaultChar, usedDefaultOut);
  if (needed <= 0) return false;
  bytes.resize(static_cast<std::size_t>(needed));
  if (::WideCharToMultiByte(codePage, flags, wide, length, bytes.data(), needed, defaultChar, usedDefaultOut) !=
      needed) {
    return false;
  }
  if (rules == Rules::Checked) {
    if (usedDefault) return false;
    if (codePage == kEucJp && !IsEucJpWellFormed(bytes.data(), bytes.size())) return false;
    if (IsIsoLatin(codePage)) return true;
    for (std::size_t i = 0; i < size; ++i) {
      if (IsC1Control(wide[i])) return false;
    }
    return true;
  }
  if (rules == Rules::Complete) return true;
  std::wstring back;
  return ToWide(codePage, 0, bytes.data(), bytes.size(), back) && back.compare(0, back.npos, wide, size) == 0;
}

void AppendAscii(std::wstring& out, const std::string& text) {
  for (const char c : text) out += static_cast<wchar_t>(static_cast<unsigned char>(c));
}

std::string WideToUtf8(const std::wstring& wide) {
  std::string utf8;
  FromWide(CP_UTF8, wide.data(), wide.size(), utf8);
  return utf8;
}

}  // namespace

void AppendUtf16(std::wstring& out, std::uint32_t codePoint) {
  if (codePoint < 0x10000) {
    out += static_cast<wchar_t>(codePoint);
  } else {
    codePoint -= 0x10000;
    out += static_cast<wchar_t>(0xD800 + (codePoint >> 10));
    out += static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF));
  }
}

std::uint32_t CombineSurrogates(wchar_t high, wchar_t low) {
  return 0x10000 + ((static_cast<std::uint32_t>(high) - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
}

bool IsSurrogatePairAt(const std::wstring& text, std::size_t at) {
  return at + 1 < text.size() && text[at] >= 0xD800 && text[at] < 0xDC00 && text[at + 1] >= 0xDC00 &&
         text[at + 1] < 0xE000;
}

std::string CodePageToUtf8(unsigned codePage, std::string_view bytes) {
  const DWORD flags = DecodeFlags(codePage);
  std::wstring wide;
  if (ToWide(codePage, flags, bytes.data(), bytes.size(), wide) && !MayHoldUnassigned(codePage, bytes, wide)) {
    return WideToUtf8(wide);
  }
  // Some sequence is broken: take the shortest one that decodes at each
  // place, and U+FFFD for a byte that starts none.
  std::wstring all;
  std::wstring one;
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t taken = 0;
    for (std::size_t n = 1; n <= 4 && i + n <= bytes.size(); ++n) {
      if (ToWide(codePage, flags, bytes.data() + i, n, one)) {
        if (DecodedUnassigned(codePage, bytes.data() + i, n, one)) break;
        taken = n;
        break;
      }
    }
    if (taken == 0) {
      all += static_cast<wchar_t>(0xFFFD);
      taken = 1;
    } else {
      all += one;
    }
    i += taken;
  }
  return WideToUtf8(all);
}

std::string Utf8ToCodePage(unsigned codePage, std::string_view utf8, Replacement replacement, Fidelity fidelity,
                           bool* replaced) {
  if (replaced != nullptr) *replaced = false;
  std::wstring wide;
  wide.reserve(utf8.size());
  bool broken = false;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t consumed = 1;
    const std::uint32_t codePoint = DecodeUtf8(utf8.data() + i, utf8.size() - i, consumed);
    if (codePoint == kInvalidCodePoint) {
      AppendAscii(wide, replacement(0xFFFD));
      broken = true;
    } else {
      AppendUtf16(wide, codePoint);
    }
    i += consumed;
  }
  if (replaced != nullptr) *replaced = broken;
  std::string bytes;
  if (FromWide(codePage, wide.data(), wide.size(), bytes) &&
      (fidelity == Fidelity::Mapped || broken || CodePageToUtf8(codePage, bytes) == utf8)) {
    return bytes;
  }
  // Some character has no place (or would read back as another): replace
  // each such one, then convert again.
  std::wstring mappable;
  mappable.reserve(wide.size());
  std::string one;
  for (std::size_t i = 0; i < wide.size();) {
    const std::size_t units = IsSurrogatePairAt(wide, i) ? 2 : 1;
    const bool holds =
        FromWide(codePage, wide.data() + i, units, one) &&
        (fidelity == Fidelity::Mapped || CodePageToUtf8(codePage, one) == WideToUtf8(wide.substr(i, units)));
    if (holds) {
      mappable.append(wide, i, units);
    } else {
      AppendAscii(mappable, replacement(units == 2 ? CombineSurrogates(wide[i], wide[i + 1]) : wide[i]));
      if (replaced != nullptr) *replaced = true;
    }
    i += units;
  }
  FromWide(codePage, mappable.data(), mappable.size(), bytes);
  return bytes;
}

}  // namespace kelmshore::detail::win32
