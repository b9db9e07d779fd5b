// The run of the DOM suites against the system's own DOM (on Windows, with
// KELMSHORE_TEST_DOM=system): the test main creates the DOM's classes
// through the system's COM instead of the library's engine. Elsewhere, and
// in every other run, nothing changes.
#pragma once

#include <gtest/gtest.h>

namespace kelmshore::test {

// True in that run.
bool OnSystemDom();

// For its life, the main thread creates the DOM's classes through the
// system when the run asks for it.
class SystemDomRun {
 public:
  SystemDomRun();
  ~SystemDomRun();  // NOLINT(performance-trivially-destructible): the Windows engine is freed
  SystemDomRun(const SystemDomRun&) = delete;
  SystemDomRun& operator=(const SystemDomRun&) = delete;

 private:
  void* m_state = nullptr;
};

}  // namespace kelmshore::test

// Skips a case in the system-DOM run, where that engine departs from what
// the case expects of ours; reason says how.
#define KELMSHORE_NOT_ON_SYSTEM_DOM(reason) \
  if (::kelmshore::test::OnSystemDom()) GTEST_SKIP() << "the system's DOM departs here: " << reason
