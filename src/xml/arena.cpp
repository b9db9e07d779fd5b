#include "xml/arena.h"

#include <cstdint>

namespace kelmshore::detail {
namespace {
// Blocks stay below the allocator's mapping threshold, so the memory of one
// rebuild is reused by the next instead of being mapped and faulted in again.
constexpr std::size_t kMaxBlockSize = std::size_t{64} << 10;
constexpr std::size_t kHeader = alignof(std::max_align_t) > sizeof(void*) ? alignof(std::max_align_t) : sizeof(void*);
}  // namespace

Arena::~Arena() {
  while (m_blocks != nullptr) {
    Block* next = m_blocks->next;
    ::operator delete(m_blocks);
    m_blocks = next;
  }
}

void* Arena::AllocateSlow(std::size_t size, std::size_t alignment) {
  const std::size_t needed = kHeader + size + alignment;
  // A big piece gets a block of its own, so the current block keeps its room.
  if (needed > m_nextBlockSize / 4) {
    auto* block = static_cast<Block*>(::operator new(needed));
    if (m_blocks == nullptr) {
      block->next = nullptr;
      m_blocks = block;
    } else {
      block->next = m_blocks->next;
      m_blocks->next = block;
    }
    const auto at = reinterpret_cast<std::uintptr_t>(block) + kHeader;
    return reinterpret_cast<void*>((at + alignment - 1) & ~(static_cast<std::uintptr_t>(alignment) - 1));
  }
  auto* block = static_cast<Block*>(::operator new(m_nextBlockSize));
  block->next = m_blocks;
  m_blocks = block;
  m_cursor = reinterpret_cast<char*>(block) + kHeader;
  m_end = reinterpret_cast<char*>(block) + m_nextBlockSize;
  if (m_nextBlockSize < kMaxBlockSize) m_nextBlockSize *= 2;
  return Allocate(size, alignment);
}

}  // namespace kelmshore::detail
