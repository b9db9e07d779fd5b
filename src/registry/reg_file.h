// Registry export files (.reg) as regedit writes them, "REGEDIT4" or
// "Windows Registry Editor Version 5.00", read into the changes they make
// to the local-machine root. Text inside is UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelmshore::detail {

// Value types, by the numbers the registry gives them.
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegMultiSz = 7;

// The types whose data is text, which narrow reads convert to the code page.
bool IsRegistryTextType(std::uint32_t type);

struct RegValue {
  std::uint32_t type = kRegBinary;
  std::string data;  // text types: UTF-8 with their zero terminators; others: raw bytes
};

struct RegValueChange {
  std::string name;               // empty: the key's unnamed value
  std::optional<RegValue> value;  // none: the value is deleted
};

struct RegKeyChange {
  std::vector<std::string> path;  // key names below the local-machine root
  bool remove = false;            // the key with everything below it
  std::vector<RegValueChange> values;
};

// A line the reader passed over, for diagnostics: its number (from 1) and why.
struct RegFileSkip {
  std::size_t line;
  std::string reason;
};

// The file's changes in the order they apply. Sections of other roots and
// malformed lines are skipped (a malformed section line drops the values
// under it), and listed in skipped when it is given; a file without one of
// the two headers gives nothing.
std::vector<RegKeyChange> ParseRegFile(std::string_view bytes, std::vector<RegFileSkip>* skipped = nullptr);

// Splits a backslash-separated key path into its names. False when a name is
// empty (a single trailing backslash is allowed) or the path is deeper than
// the registry allows.
bool SplitRegistryKeyPath(std::string_view path, std::vector<std::string>& names);

}  // namespace kelmshore::detail
