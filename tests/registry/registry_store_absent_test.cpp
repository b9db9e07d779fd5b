// Windows reads its own registry: the export-file store and its cases
// (registry_store_test.cpp) are Linux's. Said here, so that no run of the
// suite drops them without a word.
#include <gtest/gtest.h>

namespace {

TEST(RegistryStoreTest, IsLinuxOnly) {
  GTEST_SKIP() << "not on Windows: the library reads the real registry, not a store of export files";
}

}  // namespace
