#include "platform/charset.h"

#include "platform/codepage.h"

#include <cerrno>
#include <iconv.h>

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

}  // namespace

int DecodeToUtf8(const std::string& charset, std::string_view bytes, std::string& utf8) {
  Converter converter("UTF-8", charset.c_str());
  if (!converter.Valid()) return EINVAL;
  utf8.clear();
  const char* in = bytes.data();
  std::size_t left = bytes.size();
  while (!converter.Run(in, left, utf8)) {
    AppendUtf8(utf8, 0xFFFD);
    ++in;
    --left;
  }
  converter.Finish(utf8);
  return 0;
}

int EncodeFromUtf8(const std::string& charset, std::string_view utf8, std::string& bytes) {
  Converter converter(charset.c_str(), "UTF-8");
  if (!converter.Valid()) return EINVAL;
  bytes.clear();
  const char* in = utf8.data();
  std::size_t left = utf8.size();
  while (!converter.Run(in, left, bytes)) {
    std::size_t consumed = 1;
    const std::uint32_t code = DecodeUtf8(in, left, consumed);
    const std::string reference = "&#" + std::to_string(code == kInvalidCodePoint ? 0xFFFDu : code) + ";";
    std::size_t referenceLeft = reference.size();
    const char* referenceIn = reference.data();
    converter.Run(referenceIn, referenceLeft, bytes);
    in += consumed;
    left -= consumed;
  }
  converter.Finish(bytes);
  return 0;
}

}  // namespace kelmshore::detail
