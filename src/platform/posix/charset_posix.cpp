#include "platform/charset.h"

#include "platform/codepage.h"
#include "platform/posix/shift_jis.h"

#include <cerrno>
#include <iconv.h>
#include <unordered_map>

namespace kelmshore::detail {
namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Converter() {
    if (Valid()) iconv_close(m_cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

  // Converts as much as it can into out; false at a sequence it cannot take
  // (in then points at it).
  bool Run(const char*& in, std::size_t& inLeft, std::string& out) {
    while (inLeft > 0) {
      const std::size_t used = out.size();
      out.resize(used + inLeft * 2 + 16);
      char* from = const_cast<char*>(in);
      char* to = out.data() + used;
      std::size_t toLeft = out.size() - used;
      const std::size_t rc = iconv(m_cd, &from, &inLeft, &to, &toLeft);
      in = from;
      out.resize(out.size() - toLeft);
      if (rc != static_cast<std::size_t>(-1)) break;
      if (errno != E2BIG) {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        return false;
      }
    }
    return true;
  }

  void Reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

  void Finish(std::string& out) {
    char tail[16];
    char* to = tail;
    std::size_t toLeft = sizeof tail;
    iconv(m_cd, nullptr, nullptr, &to, &toLeft);
    out.append(tail, sizeof tail - toLeft);
  }

 private:
  iconv_t m_cd;
};

// The iconv name for a declared one: Windows reads every name of
// Shift_JIS as its code page 932.
std::string IconvName(const std::string& charset) {
  return posix::NamesShiftJis(charset) ? posix::kCodePage932 : charset;
}

// The bytes of one code unit: a broken UTF-16 unit (a lone surrogate) is
// skipped whole, or every unit after it would be read out of step.
std::size_t CodeUnitSize(const std::string& charset) {
  std::string upper(charset);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  const auto startsWith = [&upper](const char* prefix) { return upper.rfind(prefix, 0) == 0; };
  if (startsWith("UTF-16") || startsWith("UTF16") || startsWith("UCS-2") || startsWith("UCS2")) return 2;
  if (startsWith("UTF-32") || startsWith("UTF32") || startsWith("UCS-4") || startsWith("UCS4")) return 4;
  return 1;
}

// Whether text comes back from the character set as itself; the
// converters are each other's reverse and start from their initial state.
bool ComesBack(Converter& encoder, Converter& decoder, std::string_view text) {
  std::string encoded;
  std::string back;
  const char* in = text.data();
  std::size_t left = text.size();
  const bool ok = encoder.Run(in, left, encoded);
  if (ok) encoder.Finish(encoded);
  encoder.Reset();
  if (!ok) return false;
  in = encoded.data();
  left = encoded.size();
  const bool decoded = decoder.Run(in, left, back);
  if (decoded) decoder.Finish(back);
  decoder.Reset();
  return decoded && back == text;
}

void AppendReference(Converter& converter, std::uint32_t code, std::string& bytes) {
  const std::string reference = "&#" + std::to_string(code == kInvalidCodePoint ? 0xFFFDu : code) + ";";
  const char* in = reference.data();
  std::size_t left = reference.size();
  converter.Run(in, left, bytes);
}

// Converts utf8, with a reference for each character the set refuses; true
// when it refused none.
bool ConvertWithReferences(Converter& converter, std::string_view utf8, std::string& bytes) {
  const char* in = utf8.data();
  std::size_t left = utf8.size();
  bool whole = true;
  while (!converter.Run(in, left, bytes)) {
    whole = false;
    std::size_t consumed = 1;
    AppendReference(converter, DecodeUtf8(in, left, consumed), bytes);
    in += consumed;
    left -= consumed;
  }
  return whole;
}

// The careful pass, for the rare text that needs it: a character the set
// would give back as another is written as a reference too. False when the
// set cannot write a reference (ISO 646-ES has no '#').
bool ConvertKeepingEveryCharacter(const std::string& name, std::string_view utf8, std::string& bytes) {
  Converter converter(name.c_str(), "UTF-8");
  Converter probe(name.c_str(), "UTF-8");
  Converter back("UTF-8", name.c_str());
  if (!ComesBack(probe, back, "&#0123456789;")) return false;
  std::unordered_map<std::uint32_t, bool> comesBack;
  bytes.clear();
  std::size_t start = 0;  // the first character not converted yet
  std::size_t i = 0;
  while (i < utf8.size()) {
    std::size_t consumed = 1;
    const std::uint32_t code = DecodeUtf8(utf8.data() + i, utf8.size() - i, consumed);
    if (code != kInvalidCodePoint) {
      const auto [known, added] = comesBack.try_emplace(code, false);
      if (added) known->second = ComesBack(probe, back, utf8.substr(i, consumed));
      if (known->second) {
        i += consumed;
        continue;
      }
    }
    ConvertWithReferences(converter, utf8.substr(start, i - start), bytes);
    AppendReference(converter, code, bytes);
    i += consumed;
    start = i;
  }
  ConvertWithReferences(converter, utf8.substr(start), bytes);
  converter.Finish(bytes);
  return true;
}

}  // namespace

int DecodeToUtf8(const std::string& charset, std::string_view bytes, std::string& utf8) {
  Converter converter("UTF-8", IconvName(charset).c_str());
  if (!converter.Valid()) return EINVAL;
  utf8.clear();
  const char* in = bytes.data();
  std::size_t left = bytes.size();
  const std::size_t unit = CodeUnitSize(charset);
  while (!converter.Run(in, left, utf8)) {
    AppendUtf8(utf8, 0xFFFD);
    const std::size_t skipped = left < unit ? left : unit;
    in += skipped;
    left -= skipped;
  }
  converter.Finish(utf8);
  return 0;
}

int EncodeFromUtf8(const std::string& charset, std::string_view utf8, std::string& bytes) {
  const std::string name = IconvName(charset);
  Converter converter(name.c_str(), "UTF-8");
  if (!converter.Valid()) return EINVAL;
  bytes.clear();
  const bool whole = ConvertWithReferences(converter, utf8, bytes);
  converter.Finish(bytes);
  // A set may take a character and give back another (glibc's best-fit
  // mappings, such as the yen sign to 0x5C): what is written must read back.
  std::string back;
  if (whole && DecodeToUtf8(charset, bytes, back) == 0 && back == utf8) return 0;
  return ConvertKeepingEveryCharacter(name, utf8, bytes) ? 0 : EILSEQ;
}

}  // namespace kelmshore::detail
