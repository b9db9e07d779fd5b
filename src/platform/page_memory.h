// Memory taken from the system in whole pages, for the blocks of a large
// tree. Where the system has large pages it is asked to back these blocks
// with them: a tree of tens of megabytes is otherwise faulted in 4 KB at a
// time, which costs more than building it.
#pragma once

#include <cstddef>

namespace kelmshore::detail {

// The size and alignment of a large page where the system has them.
inline constexpr std::size_t kLargePageSize = std::size_t{2} << 20;

// size bytes (a multiple of kLargePageSize), zeroed, and aligned for large
// pages where the system has them; null when the system gives none.
void* MapPages(std::size_t size);
// Gives back what MapPages gave, with the same size.
void UnmapPages(void* pages, std::size_t size);

}  // namespace kelmshore::detail
