// Text between Windows code pages and UTF-8, by the library's rules: a byte
// sequence the code page does not define becomes U+FFFD, one broken byte at a
// time, and a character the code page cannot hold (no best-fit look-alikes)
// is written as the caller's replacement.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelmshore::detail::win32 {

// ASCII text that stands for a character the code page cannot hold;
// 0xFFFD for a broken UTF-8 sequence.
using Replacement = std::string (*)(std::uint32_t codePoint);

// UTF-16 helpers shared by the backends.
void AppendUtf16(std::wstring& out, std::uint32_t codePoint);
std::uint32_t CombineSurrogates(wchar_t high, wchar_t low);
bool IsSurrogatePairAt(const std::wstring& text, std::size_t at);

std::string CodePageToUtf8(unsigned codePage, std::string_view bytes);
enum class Fidelity {
  Mapped,     // every character the code page maps is kept
  ReadsBack,  // only those that decode as themselves again
};

// replaced, when given, tells whether any replacement was written.
std::string Utf8ToCodePage(unsigned codePage, std::string_view utf8, Replacement replacement, Fidelity fidelity,
                           bool* replaced = nullptr);

}  // namespace kelmshore::detail::win32
