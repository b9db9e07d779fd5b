#include "xml/arena.h"

#include <cstdint>
#include <initializer_list>

namespace kelmshore::detail {
namespace {
// Blocks stay below the allocator's mapping threshold, so the memory of one
// rebuild is reused by the next instead of being mapped and faulted in again.
constexpr std::size_t kMaxBlockSize = std::size_t{64} << 10;
constexpr std::size_t kHeader = alignof(std::max_align_t) > 2 * sizeof(void*) ? alignof(std::max_align_t) : 2 * sizeof(void*);
}  // namespace

Arena::~Arena() {
  FreeAll(m_blocks);
  FreeAll(m_spares);
}

void Arena::FreeAll(Block* blocks) {
  while (blocks != nullptr) {
    Block* next = blocks->next;
    ::operator delete(blocks);
    blocks = next;
  }
}

void Arena::GiveBlocksTo(Arena& heir) {
  for (Block** list : {&m_blocks, &m_spares}) {
    while (*list != nullptr) {
      Block* block = *list;
      *list = block->next;
      block->next = heir.m_spares;
      heir.m_spares = block;
    }
  }
  m_cursor = m_end = nullptr;
}

void Arena::TakeSparesOf(Arena& other) {
  while (other.m_spares != nullptr) {
    Block* block = other.m_spares;
    other.m_spares = block->next;
    block->next = m_spares;
    m_spares = block;
  }
}

// A spare block with room for needed bytes; the ones too small are freed.
Arena::Block* Arena::TakeSpare(std::size_t needed) {
  while (m_spares != nullptr) {
    Block* block = m_spares;
    m_spares = block->next;
    if (block->size >= needed) return block;
    ::operator delete(block);
  }
  return nullptr;
}

// The first spare block with room for needed bytes, or null.
Arena::Block* Arena::TakeSpareBlock(std::size_t needed) {
  for (Block** at = &m_spares; *at != nullptr; at = &(*at)->next) {
    Block* block = *at;
    if (block->size >= needed) {
      *at = block->next;
      return block;
    }
  }
  return nullptr;
}

void* Arena::AllocateSlow(std::size_t size, std::size_t alignment) {
  const std::size_t needed = kHeader + size + alignment;
  Block* block = nullptr;
  // A big piece gets a block of its own, so the current block keeps its room.
  if (needed > m_nextBlockSize / 4) {
    block = TakeSpareBlock(needed);
    if (block == nullptr) {
      block = static_cast<Block*>(::operator new(needed));
      block->size = needed;
    }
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
  block = TakeSpare(needed);
  if (block == nullptr) {
    block = static_cast<Block*>(::operator new(m_nextBlockSize));
    block->size = m_nextBlockSize;
    if (m_nextBlockSize < kMaxBlockSize) m_nextBlockSize *= 2;
  }
  block->next = m_blocks;
  m_blocks = block;
  m_cursor = reinterpret_cast<char*>(block) + kHeader;
  m_end = reinterpret_cast<char*>(block) + block->size;
  return Allocate(size, alignment);
}

}  // namespace kelmshore::detail
