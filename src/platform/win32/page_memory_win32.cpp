#include "platform/page_memory.h"

#include "platform/win32/windows_sdk.h"

namespace kelmshore::detail {

// Large pages need a privilege that programs do not hold; committed memory
// is still handed out zeroed page by page as it is first touched.
void* MapPages(std::size_t size) { return ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE); }

void UnmapPages(void* pages, std::size_t) { ::VirtualFree(pages, 0, MEM_RELEASE); }

}  // namespace kelmshore::detail
