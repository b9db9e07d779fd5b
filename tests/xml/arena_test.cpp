// A rebuild's tree serves itself from the blocks of the tree before it:
// pieces keep what was written to them, and no new block is taken while
// the blocks handed on have room.
#include "xml/arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace kelmshore::detail {
namespace {

constexpr std::size_t kTree = std::size_t{12} << 20;
// A rebuild of about the same size: less by more than the block ends that
// the pieces may leave unused.
constexpr std::size_t kRebuiltTree = std::size_t{10} << 20;

using Pieces = std::vector<std::pair<unsigned char*, std::size_t>>;

// Allocates total bytes in pieces of the sizes a log's nodes and texts
// have, a long description among them, each filled with its own byte.
Pieces Fill(Arena& arena, std::size_t total) {
  Pieces pieces;
  const std::size_t sizes[] = {64, 40, 23, 64, 17, 40, 100, 5000};
  for (std::size_t used = 0, i = 0; used < total; ++i) {
    const std::size_t size = sizes[i % std::size(sizes)];
    auto* piece = static_cast<unsigned char*>(arena.Allocate(size, 8));
    std::memset(piece, static_cast<int>(i & 0xFF), size);
    pieces.emplace_back(piece, size);
    used += size;
  }
  return pieces;
}

void ExpectIntact(const Pieces& pieces) {
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const auto [piece, size] = pieces[i];
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(piece) % 8, 0u);
    for (std::size_t b = 0; b < size; ++b) ASSERT_EQ(piece[b], static_cast<unsigned char>(i & 0xFF)) << i;
  }
}

TEST(ArenaTest, RebuildsServeThemselvesFromTheBlocksBeforeThem) {
  Arena first;
  ExpectIntact(Fill(first, kTree));

  // As a document's rebuilds go: the old tree gives way to the new one...
  Arena second;
  first.GiveBlocksTo(second);
  EXPECT_EQ(first.HeldBytes(), 0u);
  const std::size_t handedOn = second.HeldBytes();
  EXPECT_GE(handedOn, kTree);
  ExpectIntact(Fill(second, kRebuiltTree));
  EXPECT_EQ(second.HeldBytes(), handedOn);

  // ...or the new tree takes what the old one was handed and had left.
  Arena third;
  second.GiveBlocksTo(third);
  Arena fourth;
  fourth.TakeSparesOf(third);
  const std::size_t taken = fourth.HeldBytes();
  EXPECT_GE(taken, kRebuiltTree);
  ExpectIntact(Fill(fourth, kRebuiltTree));
  EXPECT_EQ(fourth.HeldBytes(), taken);
}

}  // namespace
}  // namespace kelmshore::detail
