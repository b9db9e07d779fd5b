// Whether an object's virtual operations are the library's own: the slots
// of its virtual table against those of the library's class. Both GCC and
// Clang, on Linux and for mingw-w64, follow the Itanium C++ ABI: a pointer
// to a virtual member function holds one more than the byte offset of its
// slot, and a slot holds the final overrider (or a thunk to it).
#pragma once

#include <kelmshore/log/xml_logger.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kelmshore::detail {

// The byte offset of the slot that a pointer to a virtual member function
// names, or -1 where it is not laid out as the ABI says.
template <class MemberFunction>
std::ptrdiff_t SlotOffsetOf(MemberFunction function) {
  struct Layout {
    std::uintptr_t pointer;
    std::ptrdiff_t adjustment;
  };
  static_assert(sizeof(MemberFunction) == sizeof(Layout), "a member function pointer is two words");
  Layout layout;
  std::memcpy(&layout, &function, sizeof layout);
  if ((layout.pointer & 1) == 0 || layout.adjustment != 0) return -1;
  return static_cast<std::ptrdiff_t>(layout.pointer - 1);
}

// True when object's table holds, at every offset given, the function that
// own's table holds there. A slot that is an import or linkage stub (a jump
// through a pointer, as an executable's table holds for a function of a
// DLL) counts as the function the stub jumps to. Any offset of -1 counts as
// replaced.
bool SameOperations(const void* object, const void* own, const std::ptrdiff_t* offsets, std::size_t count);

// A logger of the library's class alone, for its table.
const XMLLogger& LibraryLogger();

// True when none of the virtual functions named is replaced in logger:
// called from members, which may name the protected ones.
template <class... Functions>
bool OwnOperations(const XMLLogger& logger, Functions... functions) {
  const std::ptrdiff_t offsets[] = {SlotOffsetOf(functions)...};
  return SameOperations(&logger, &LibraryLogger(), offsets, sizeof...(Functions));
}

}  // namespace kelmshore::detail
