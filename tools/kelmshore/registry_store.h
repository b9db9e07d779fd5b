// The registry below what VX_Registry shows: a value's type and all of its
// data, and on Linux the store of export files that stands in for the
// registry. Read with the library's own reader (linked in statically, of
// the same version as the shared library the package depends on).
#pragma once

#include "registry_key.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelmshore::tool {

struct TypedValue {
  std::uint32_t type = 0;
  std::string data;  // text types: in the active code page, with their zero terminators
};

// False when the key or the value does not exist.
bool QueryTypedValue(const RegistryKey& key, const std::string& valueName, TypedValue& value);

// "REG_DWORD" for 4, "type 99" for a number the registry does not name.
std::string RegistryTypeName(std::uint32_t type);

// A REG_DWORD's or REG_QWORD's number; false for other values.
bool RegistryNumber(const TypedValue& value, std::uint64_t& number);
inline constexpr std::uint32_t kRegistryMultiString = 7;

// The value's data as a person reads it, one line each: a number in decimal
// and in hexadecimal as Windows' reg shows it, each string of a multi-string,
// text as it is, other data as hexadecimal bytes. Not yet made printable.
std::vector<std::string> ValueLines(const TypedValue& value);

// The store of registry export files that stands in for the registry on
// Linux, as the library reads it: the folder, why that one, and each file
// in the order they apply with the lines passed over in it.
struct StoreLine {
  std::size_t line;
  std::string reason;
};
struct StoreFile {
  std::string path;
  bool read = false;  // false: not a regular file, or not readable
  std::size_t keys = 0;
  std::vector<StoreLine> skipped;
};
struct StoreReport {
  std::string folder;
  bool fromEnvironment = false;  // KELMSHORE_REGISTRY_DIR, else the default
  bool listed = false;           // false: the folder cannot be read
  std::vector<StoreFile> files;
};
StoreReport InspectStore();

// The last file of the store whose sections write the key (names below the
// root, as a key path gives them); empty when none does.
std::string FileThatWritesKey(const std::string& keyPath);

}  // namespace kelmshore::tool
