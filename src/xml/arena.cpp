#include "xml/arena.h"

#include <cstdint>
#include <initializer_list>

namespace kelmshore::detail {
namespace {
// Blocks stay below the allocator's mapping threshold, so the memory of one
// rebuild is reused by the next instead of being mapped and faulted in again.
constexpr std::size_t kMaxBlockSize = std::size_t{64} << 10;
// The first block is small enough for the allocator's quick bins, which a
// bigger request would empty into its sorted ones: a rebuilt document's
// tree needs little of its own before the old tree's blocks come to it.
constexpr std::size_t kFirstBlockSize = 1000;
// Bigger blocks held a piece of their own; up to this size one is kept for
// the next tree (a save's buffer is such a piece).
constexpr std::size_t kMaxKeptSize = 2 * kMaxBlockSize;
constexpr std::size_t kHeader = alignof(std::max_align_t) > 2 * sizeof(void*) ? alignof(std::max_align_t)
                                                                              : 2 * sizeof(void*);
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

std::size_t Arena::HeldBytes() const {
  std::size_t bytes = 0;
  for (const Block* list : {m_blocks, m_spares}) {
    for (const Block* block = list; block != nullptr; block = block->next) bytes += block->size;
  }
  return bytes;
}

// An arena that takes another's blocks grows as that one had grown: a piece
// that fitted a block there must not take a whole spare block of its own here.
void Arena::GrowAs(const Arena& other) {
  if (m_nextBlockSize < other.m_nextBlockSize) m_nextBlockSize = other.m_nextBlockSize;
}

void Arena::GiveBlocksTo(Arena& heir) {
  // Only what was used, less the first block, which the heir has of its
  // own: anything more would pile up along a line of rebuilds.
  while (m_blocks != nullptr) {
    Block* block = m_blocks;
    m_blocks = block->next;
    if (block->size == kFirstBlockSize) {
      ::operator delete(block);
      continue;
    }
    block->next = heir.m_spares;
    heir.m_spares = block;
  }
  FreeAll(m_spares);
  m_spares = nullptr;
  m_cursor = m_end = nullptr;
  heir.GrowAs(*this);
}

void Arena::TakeSparesOf(Arena& other) {
  while (other.m_spares != nullptr) {
    Block* block = other.m_spares;
    other.m_spares = block->next;
    // A block for a piece far beyond the usual is not carried on for ever.
    if (block->size > kMaxKeptSize) {
      ::operator delete(block);
      continue;
    }
    block->next = m_spares;
    m_spares = block;
  }
  GrowAs(other);
}

// A spare block of the usual sizes with room for needed bytes; the ones too
// small are freed, the bigger ones kept for the pieces that need them.
Arena::Block* Arena::TakeSpare(std::size_t needed) {
  for (Block** at = &m_spares; *at != nullptr;) {
    Block* block = *at;
    if (block->size > kMaxBlockSize) {
      at = &block->next;
      continue;
    }
    *at = block->next;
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
  if (block == nullptr && m_blocks == nullptr && needed <= kFirstBlockSize) {
    block = static_cast<Block*>(::operator new(kFirstBlockSize));
    block->size = kFirstBlockSize;
  } else if (block == nullptr) {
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
