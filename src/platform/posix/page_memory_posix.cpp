#include "platform/page_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace kelmshore::detail {

void* MapPages(std::size_t size) {
  // One large page more than asked, so an aligned run of size bytes lies
  // inside; the ends past it go back at once.
  const std::size_t mapped = size + kLargePageSize;
  void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kLargePageSize - 1) & ~(std::uintptr_t{kLargePageSize} - 1);
  if (aligned > start) ::munmap(raw, aligned - start);
  const std::size_t tail = start + mapped - (aligned + size);
  if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + size), tail);
#ifdef MADV_HUGEPAGE
  // Advice only: where large pages are off or used up, small ones serve.
  ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(aligned);
}

void UnmapPages(void* pages, std::size_t size) { ::munmap(pages, size); }

}  // namespace kelmshore::detail
