/*
 * Support code that turns raw fuzz input into a thread locale, strings and files, and aborts the
 * process when an expectation fails. The locales and the scratch folder are function-local
 * statics, made at first use and shared by later inputs in the same process.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale.h>
#include <unistd.h>

namespace kelmshore::fuzz {
namespace {

locale_t LocaleFor(std::uint8_t selector) {
  static const locale_t locales[] = {
      newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr)),
      newlocale(LC_ALL_MASK, "ja_JP.SJIS", static_cast<locale_t>(nullptr)),
      newlocale(LC_ALL_MASK, "en_US.CP1252", static_cast<locale_t>(nullptr)),
  };
  // A static initializer, so missing locales are reported once and not for every input.
  static const bool reported = [] {
    for (const locale_t locale : locales) {
      if (locale == static_cast<locale_t>(nullptr)) std::fprintf(stderr, "fuzz: a test locale is missing\n");
    }
    return true;
  }();
  static_cast<void>(reported);
  // The remainder maps any byte to an entry: 4 % 3 is 1, ja_JP.SJIS. A locale that could not be
  // made falls back to the global one.
  const locale_t chosen = locales[selector % 3];
  return chosen != static_cast<locale_t>(nullptr) ? chosen : LC_GLOBAL_LOCALE;
}

class Scratch {
 public:
  Scratch() {
    const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/kelmshore-fuzz-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real name only after this call.
    if (::mkdtemp(pattern.data()) == nullptr) CheckFailed("mkdtemp", __FILE__, __LINE__);
    m_path = pattern;
  }
  ~Scratch() {
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

}  // namespace

void CheckFailed(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, what);
  std::abort();
}

// uselocale affects the calling thread alone and returns its former locale, which the destructor
// puts back on that same thread.
InputLocale::InputLocale(std::uint8_t selector) : m_previous(uselocale(LocaleFor(selector))) {}
InputLocale::~InputLocale() { uselocale(static_cast<locale_t>(m_previous)); }

const std::string& ScratchFolder() {
  static const Scratch scratch;
  return scratch.Path();
}

// For the bytes 'a', 0, 'b', the first call gives "a" and the second "b"; exhausted input gives an
// empty string.
std::string InputReader::Text() {
  std::string text;
  while (m_size > 0) {
    const std::uint8_t byte = Byte();
    if (byte == 0) break;
    text.push_back(static_cast<char>(byte));
  }
  return text;
}

std::string InputReader::Rest() {
  std::string rest(reinterpret_cast<const char*>(m_data), m_size);
  m_data += m_size;
  m_size = 0;
  return rest;
}

void StoreBytes(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  KELMSHORE_FUZZ_CHECK(file != nullptr);
  KELMSHORE_FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
  // Buffered bytes may reach the file only here, so a failed close counts as a failed write.
  KELMSHORE_FUZZ_CHECK(std::fclose(file) == 0);
}

}  // namespace kelmshore::fuzz
