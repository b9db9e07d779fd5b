// The arena's memory for large trees: pieces keep what was written to them
// across block changes, and a rebuild's tree uses the blocks of the tree
// before it, large pages included, instead of taking new ones.
#include "xml/arena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kelmshore::detail {
namespace {

constexpr std::size_t kLargeTree = std::size_t{12} << 20;
// A rebuild of about the same size: less by more than the block ends that
// the pieces may leave unused.
constexpr std::size_t kRebuiltTree = std::size_t{10} << 20;

// Allocates total bytes in pieces of the sizes a log's nodes have, each
// filled with its own byte; returns the pieces.
std::vector<std::pair<unsigned char*, std::size_t>> Fill(Arena& arena, std::size_t total) {
  std::vector<std::pair<unsigned char*, std::size_t>> pieces;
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

void ExpectIntact(const std::vector<std::pair<unsigned char*, std::size_t>>& pieces) {
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const auto [piece, size] = pieces[i];
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(piece) % 8, 0u);
    for (std::size_t b = 0; b < size; ++b) ASSERT_EQ(piece[b], static_cast<unsigned char>(i & 0xFF)) << i;
  }
}

TEST(ArenaTest, LargeTreeTakesPagesAndKeepsItsPieces) {
  Arena small;
  ExpectIntact(Fill(small, std::size_t{1} << 20));
  EXPECT_EQ(small.PageBytes(), 0u);

  Arena large;
  ExpectIntact(Fill(large, kLargeTree));
  EXPECT_GT(large.PageBytes(), 0u);
  EXPECT_LT(large.PageBytes(), kLargeTree);
}

TEST(ArenaTest, RebuildReusesTheBlocksBeforeIt) {
  Arena first;
  Fill(first, kLargeTree);
  const std::size_t pages = first.PageBytes();
  ASSERT_GT(pages, 0u);

  // As a document's rebuilds go: the new tree is made, then the old one gives way.
  Arena second;
  first.GiveBlocksTo(second);
  EXPECT_EQ(first.PageBytes(), 0u);
  EXPECT_EQ(second.PageBytes(), pages);
  ExpectIntact(Fill(second, kRebuiltTree));
  EXPECT_EQ(second.PageBytes(), pages);

  // Only what the rebuild used goes on; the next tree again takes no pages of its own.
  Arena third;
  second.GiveBlocksTo(third);
  Arena fourth;
  fourth.TakeSparesOf(third);
  const std::size_t carried = fourth.PageBytes();
  EXPECT_GT(carried, 0u);
  EXPECT_LE(carried, pages);
  ExpectIntact(Fill(fourth, kRebuiltTree));
  EXPECT_EQ(fourth.PageBytes(), carried);
}

}  // namespace
}  // namespace kelmshore::detail
