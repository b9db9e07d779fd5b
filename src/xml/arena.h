// Bump allocation for the nodes of one tree and their strings: everything
// is freed at once with the arena, nothing one by one. The blocks of an
// arena that is done with can serve another (the next rebuild of the same
// document) without going back to the allocator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace kelmshore::detail {

class Arena {
 public:
  Arena() = default;
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  void* Allocate(std::size_t size, std::size_t alignment);

  // Objects made here are never destroyed: they must not need it. Default
  // initialised: their members' initialisers run, but nothing is zeroed first.
  template <class T>
  T* Make() {
    return new (Allocate(sizeof(T), alignof(T))) T;
  }

  // The blocks this arena used, whose contents are no longer needed, go to
  // heir to be allocated from again; its unused spares are freed. This
  // arena is left empty.
  void GiveBlocksTo(Arena& heir);
  // The blocks given to other and not yet used become this arena's.
  void TakeSparesOf(Arena& other);

  // Bytes of the blocks held, used or spare.
  std::size_t HeldBytes() const;

 private:
  struct Block {
    Block* next;
    std::size_t size;
  };
  void* AllocateSlow(std::size_t size, std::size_t alignment);
  Block* TakeSpare(std::size_t needed);
  Block* TakeSpareBlock(std::size_t needed);
  void GrowAs(const Arena& other);
  static void FreeAll(Block* blocks);

  Block* m_blocks = nullptr;
  Block* m_spares = nullptr;
  char* m_cursor = nullptr;
  char* m_end = nullptr;
  std::size_t m_nextBlockSize = 8192;
};

inline void* Arena::Allocate(std::size_t size, std::size_t alignment) {
  const auto at = reinterpret_cast<std::uintptr_t>(m_cursor);
  const std::uintptr_t aligned = (at + alignment - 1) & ~(static_cast<std::uintptr_t>(alignment) - 1);
  if (m_cursor != nullptr && aligned + size <= reinterpret_cast<std::uintptr_t>(m_end)) {
    m_cursor = reinterpret_cast<char*>(aligned + size);
    return reinterpret_cast<void*>(aligned);
  }
  return AllocateSlow(size, alignment);
}

}  // namespace kelmshore::detail
