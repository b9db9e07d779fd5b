// The test programs' main, one per kind of suite: a child program started
// by StartChild runs its entry; otherwise GoogleTest runs the cases, inside
// the run the main sets up for them.
#pragma once

#include "support/child_process.h"
#include "support/result_watcher.h"

#include <gtest/gtest.h>

namespace kelmshore::test {

// Run: what lives around the cases (constructed after GoogleTest has read
// its arguments, destroyed when they have run).
template <typename Run>
int RunTestProgram(int argc, char** argv) {
  const int child = RunChildEntryIfAsked(argc, argv);
  if (child >= 0) return child;
  testing::InitGoogleTest(&argc, argv);
  StartMainThreadResultWatcher();
  [[maybe_unused]] const Run run{};
  return RUN_ALL_TESTS();
}

}  // namespace kelmshore::test
