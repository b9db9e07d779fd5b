// Text where it crosses the engine's interfaces. The engine keeps UTF-8;
// the interfaces carry the platform's BSTR: the library's own UTF-8 one on
// Linux, the SDK's UTF-16 one (oleaut32) on Windows.
#pragma once

#include <kelmshore/xml/com.h>

#include <string>
#include <string_view>

namespace kelmshore::detail {

#if defined(_WIN32)
using ComText = BSTR;  // an input string of an SDK interface
#define KELMSHORE_COM_CALL STDMETHODCALLTYPE
#else
using ComText = const char*;
#define KELMSHORE_COM_CALL
#endif

// An input string as the engine's UTF-8: c_str() is null for null, View()
// empty.
class Utf8Of {
 public:
  explicit Utf8Of(ComText text);
  Utf8Of(const Utf8Of&) = delete;
  Utf8Of& operator=(const Utf8Of&) = delete;
  const char* c_str() const { return m_text; }
  std::string_view View() const { return m_view; }

 private:
  std::string m_converted;
  const char* m_text;
  std::string_view m_view;
};

// A new BSTR of UTF-8 text for an out-parameter.
HRESULT GiveString(std::string_view utf8, BSTR* out);
// The length of UTF-8 text as the interfaces count it: bytes of the
// library's BSTR, UTF-16 units of the SDK's.
std::size_t ComTextLength(std::string_view utf8);
// A BSTR result as UTF-8; null reads as empty.
class ResultUtf8 {
 public:
  explicit ResultUtf8(BSTR text);
  ResultUtf8(const ResultUtf8&) = delete;
  ResultUtf8& operator=(const ResultUtf8&) = delete;
  std::string_view View() const { return m_view; }

 private:
  std::string m_converted;
  std::string_view m_view;
};
// A BSTR of UTF-8 text, for an input the caller frees (SysFreeString).
BSTR NewComText(std::string_view utf8);

#if defined(_WIN32)
// A file name's UTF-8 (file_name_text.h) in a BSTR and back. Its escapes
// cross as the lone surrogates U+DC00..U+DCFF they are, which text never
// holds, so its bytes come back on the document's side; other names cross
// as text does.
BSTR NewComFileName(std::string_view utf8);
std::string FileNameUtf8Of(BSTR name);  // null reads as empty
#endif

}  // namespace kelmshore::detail
