// What the fuzz targets share: checks that abort, the thread's code page
// chosen by the input, and a scratch folder for targets that read files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelmshore::fuzz {

[[noreturn]] void CheckFailed(const char* what, const char* file, int line);

// The input's first byte picks the calling thread's locale: C.UTF-8,
// ja_JP.SJIS or en_US.CP1252 (the ones the tests use).
class InputLocale {
 public:
  explicit InputLocale(std::uint8_t selector);
  ~InputLocale();
  InputLocale(const InputLocale&) = delete;
  InputLocale& operator=(const InputLocale&) = delete;

 private:
  void* m_previous;
};

// A folder made once per run, on tmpfs where there is one so that syncs
// cost nothing, and removed with its content at exit.
const std::string& ScratchFolder();

// Writes bytes to a file, replacing what it held.
void StoreBytes(const std::string& path, const std::string& bytes);

// Takes bytes off the front of the input, giving zeros once it runs out.
class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  std::uint8_t Byte() { return m_size == 0 ? std::uint8_t{0} : (--m_size, *m_data++); }
  int SmallInt() { return static_cast<std::int8_t>(Byte()) * 3; }
  // Bytes up to the next zero byte (which is consumed) or the end.
  std::string Text();
  std::string Rest();
  bool Empty() const { return m_size == 0; }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
};

}  // namespace kelmshore::fuzz

#define KELMSHORE_FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::kelmshore::fuzz::CheckFailed(#condition, __FILE__, __LINE__))
