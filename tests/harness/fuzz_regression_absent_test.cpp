// The fuzz targets' kept inputs (fuzz_regression_test.cpp) run on Linux:
// each input picks the thread's locale, and a Windows process has one code
// page, fixed at its start. Said here, so that no run drops them silently.
#include <gtest/gtest.h>

namespace {

TEST(FuzzRegressionTest, IsLinuxOnly) {
  GTEST_SKIP() << "not on Windows: the fuzz targets switch the thread's locale per input";
}

}  // namespace
