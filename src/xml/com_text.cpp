/*
 * Converts text between the engine's UTF-8 and the platform's BSTR, with one set of functions for
 * Windows and one for the rest. On Windows each crossing re-encodes, so the input wrappers own a
 * converted copy. Elsewhere a BSTR is UTF-8 already and the wrappers only view the caller's
 * memory, which must outlive them.
 */
#include "xml/com_text.h"

#include "platform/codepage.h"
#include "platform/file_name_text.h"

#include <cstring>
#include <new>

namespace kelmshore::detail {
namespace {

#if defined(_WIN32)
// Which lone surrogates cross: none in text; in a file name, the escapes
// (file_name_text.h), each as the one UTF-16 unit it is.
enum class Surrogates { Replaced, NameEscapes };

// UTF-16 of UTF-8 that the engine keeps valid (a name's escapes aside).
std::wstring Utf16Of(std::string_view utf8, Surrogates surrogates = Surrogates::Replaced) {
  std::wstring out;
  // Enough for any input: no UTF-8 sequence yields more UTF-16 units than it has bytes.
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    if (surrogates == Surrogates::NameEscapes) {
      // Tested before decoding, since an escape is an encoded surrogate, which is not valid UTF-8
      // and would otherwise end as U+FFFD.
      if (const int escaped = FileNameEscapeAt(utf8, at); escaped >= 0) {
        out.push_back(static_cast<wchar_t>(kFileNameEscapeBase + static_cast<std::uint32_t>(escaped)));
        at += 3;
        continue;
      }
    }
    std::size_t consumed = 1;
    std::uint32_t codePoint = DecodeUtf8(utf8.data() + at, utf8.size() - at, consumed);
    if (codePoint == kInvalidCodePoint) codePoint = 0xFFFD;
    // Beyond 16 bits a pair is needed: U+1F600 less 0x10000 is 0xF600, giving 0xD83D and 0xDE00.
    if (codePoint >= 0x10000) {
      codePoint -= 0x10000;
      out.push_back(static_cast<wchar_t>(0xD800 + (codePoint >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF)));
    } else {
      out.push_back(static_cast<wchar_t>(codePoint));
    }
    at += consumed;
  }
  return out;
}

// UTF-8 of UTF-16; a lone surrogate becomes U+FFFD, unless it is a name's
// escape.
std::string Utf8OfUtf16(const wchar_t* text, std::size_t length, Surrogates surrogates = Surrogates::Replaced) {
  std::string out;
  out.reserve(length);
  for (std::size_t at = 0; at < length; ++at) {
    std::uint32_t unit = static_cast<std::uint16_t>(text[at]);
    // Pairs are joined first, so a low surrogate that completes one is never taken for a file
    // name's escape. A high surrogate without its partner falls through and is replaced.
    if (unit >= 0xD800 && unit < 0xDC00 && at + 1 < length) {
      const std::uint32_t low = static_cast<std::uint16_t>(text[at + 1]);
      if (low >= 0xDC00 && low < 0xE000) {
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++at;
        continue;
      }
    }
    const bool escape = surrogates == Surrogates::NameEscapes && unit >= kFileNameEscapeBase &&
                        unit <= kFileNameEscapeBase + 0xFF;
    // An escape's UTF-8 is the surrogate's own three bytes.
    AppendUtf8(out, unit >= 0xD800 && unit < 0xE000 && !escape ? 0xFFFD : unit);
  }
  return out;
}

BSTR NewBstr(const std::wstring& wide) {
  BSTR text = ::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  if (text == nullptr) throw std::bad_alloc();
  return text;
}
#endif

}  // namespace

#if defined(_WIN32)

// The length comes from the BSTR, not a terminator, so embedded zeros survive in View(). Both
// pointers are set from m_converted, which is why the class must not be copied.
Utf8Of::Utf8Of(ComText text) : m_converted(text == nullptr ? std::string() : Utf8OfUtf16(text, SysStringLen(text))) {
  m_text = text == nullptr ? nullptr : m_converted.c_str();
  m_view = m_converted;
}

HRESULT GiveString(std::string_view utf8, BSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = NewBstr(Utf16Of(utf8));
  return S_OK;
}

// U+1F600 counts as 2 here, though it takes four bytes of UTF-8.
std::size_t ComTextLength(std::string_view utf8) { return Utf16Of(utf8).size(); }

// m_view relies on m_converted being declared, and so initialized, before it.
ResultUtf8::ResultUtf8(BSTR text)
    : m_converted(text == nullptr ? std::string() : Utf8OfUtf16(text, SysStringLen(text))), m_view(m_converted) {}

BSTR NewComText(std::string_view utf8) {
  BSTR text = nullptr;
  GiveString(utf8, &text);
  return text;
}

BSTR NewComFileName(std::string_view utf8) { return NewBstr(Utf16Of(utf8, Surrogates::NameEscapes)); }

std::string FileNameUtf8Of(BSTR name) {
  return name == nullptr ? std::string() : Utf8OfUtf16(name, SysStringLen(name), Surrogates::NameEscapes);
}

#else

// Nothing is copied, and the text ends at its first zero byte.
Utf8Of::Utf8Of(ComText text) : m_text(text), m_view(text == nullptr ? std::string_view() : std::string_view(text)) {}

HRESULT GiveString(std::string_view utf8, BSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = SysAllocStringLen(utf8.data(), static_cast<UINT>(utf8.size()));
  return S_OK;
}

std::size_t ComTextLength(std::string_view utf8) { return utf8.size(); }

// Unlike the input wrapper above, this takes the stored length, so embedded zeros stay in the
// view.
ResultUtf8::ResultUtf8(BSTR text)
    : m_view(text == nullptr ? std::string_view() : std::string_view(text, SysStringLen(text))) {}

BSTR NewComText(std::string_view utf8) { return SysAllocStringLen(utf8.data(), static_cast<UINT>(utf8.size())); }

#endif

}  // namespace kelmshore::detail
