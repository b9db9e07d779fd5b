// The test programs' main: a child program started by StartChild runs its
// entry; otherwise GoogleTest runs the cases.
#include "support/child_process.h"
#include "support/result_watcher.h"
#include "support/system_dom.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  const int child = kelmshore::test::RunChildEntryIfAsked(argc, argv);
  if (child >= 0) return child;
  testing::InitGoogleTest(&argc, argv);
  kelmshore::test::StartMainThreadResultWatcher();
  const kelmshore::test::SystemDomRun dom;
  return RUN_ALL_TESTS();
}
