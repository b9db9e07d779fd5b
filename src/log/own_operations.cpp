/*
 * Tells whether two objects run the same code for a set of virtual calls, by reading their virtual
 * tables directly. SameOperations compares the slots at the given byte offsets and follows jump
 * stubs where the addresses differ. LibraryLogger supplies the object whose table is the measure.
 */
#include "log/own_operations.h"

namespace kelmshore::detail {
namespace {

const void* TableOf(const void* object) {
  const void* table;
  std::memcpy(&table, object, sizeof table);
  return table;
}

const void* SlotOf(const void* table, std::ptrdiff_t offset) {
  const void* function;
  std::memcpy(&function, static_cast<const char*>(table) + offset, sizeof function);
  return function;
}

// Where a stub that only jumps through a pointer leads ("jmp *[address]",
// after an optional endbr and bnd prefix), else code itself.
const void* ThroughStub(const void* code) {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
  // The limit of four hops ends the walk even if stubs lead back to one another.
  for (int hops = 0; hops < 4 && code != nullptr; ++hops) {
    const auto* at = static_cast<const unsigned char*>(code);
    if (at[0] == 0xF3 && at[1] == 0x0F && at[2] == 0x1E && (at[3] == 0xFA || at[3] == 0xFB)) at += 4;
    if (at[0] == 0xF2) ++at;
    if (at[0] != 0xFF || at[1] != 0x25) break;
    std::int32_t displacement;
    std::memcpy(&displacement, at + 2, sizeof displacement);
#if defined(__x86_64__)
    // The jump is two bytes of opcode and four of displacement: with at 0x1000 and a displacement
    // of 0x20, the pointer is read from 0x1026.
    const unsigned char* pointer = at + 6 + displacement;  // relative to the next instruction
#else
    const unsigned char* pointer =
        reinterpret_cast<const unsigned char*>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(displacement)));
#endif
    const void* next;
    std::memcpy(&next, pointer, sizeof next);
    code = next;
  }
#endif
  return code;
}

}  // namespace

bool SameOperations(const void* object, const void* own, const std::ptrdiff_t* offsets, std::size_t count) {
  const void* table = TableOf(object);
  const void* ownTable = TableOf(own);
  for (std::size_t i = 0; i < count; ++i) {
    // An offset that could not be worked out counts as a difference, before a slot is read with
    // it.
    if (offsets[i] < 0) return false;
    const void* function = SlotOf(table, offsets[i]);
    const void* ownFunction = SlotOf(ownTable, offsets[i]);
    if (function != ownFunction && ThroughStub(function) != ThroughStub(ownFunction)) return false;
  }
  return true;
}

const XMLLogger& LibraryLogger() {
  static const XMLLogger own;
  return own;
}

}  // namespace kelmshore::detail
