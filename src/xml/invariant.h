// What the node store takes for granted about its own layout, checked in
// debug and sanitizer builds. Release builds compile the checks out: they sit
// on the paths of every load and save.
#pragma once

#if !defined(NDEBUG) || defined(KELMSHORE_CHECK_INVARIANTS)
#define KELMSHORE_INVARIANTS_CHECKED 1
#else
#define KELMSHORE_INVARIANTS_CHECKED 0
#endif

#if KELMSHORE_INVARIANTS_CHECKED
#include <cstdio>
#include <cstdlib>

namespace kelmshore::detail {
// A broken invariant means the tree is already corrupt: stop before it is saved.
[[noreturn]] inline void InvariantBroken(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
  std::abort();
}
}  // namespace kelmshore::detail

#define KELMSHORE_INVARIANT(condition) \
  ((condition) ? static_cast<void>(0) : ::kelmshore::detail::InvariantBroken(#condition, __FILE__, __LINE__))
#else
#define KELMSHORE_INVARIANT(condition) static_cast<void>(0)
#endif
