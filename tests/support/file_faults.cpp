/*
 * Makes a chosen file operation fail with a chosen system error, and repeats a test for each such
 * fault. A FaultPlan records the operations of a run; ForEachFault takes those counts to know
 * which faults are possible.
 */
#include "support/file_faults.h"

#include "platform/native_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kelmshore::test {

const char* NameOf(FileOperation operation) {
  switch (operation) {
    case FileOperation::Open: return "open";
    case FileOperation::Read: return "read";
    case FileOperation::Write: return "write";
    case FileOperation::Sync: return "sync";
    case FileOperation::Close: return "close";
    case FileOperation::Rename: return "rename";
    case FileOperation::SetLength: return "set length";
  }
  return "?";
}

// Deletes the error, so the caller must not use it afterwards.
void ExpectInjectedError(CFileException* error, int injected) {
  EXPECT_EQ(error->m_lOsError, injected);
  EXPECT_EQ(error->m_cause, kelmshore::detail::FileCauseFromOsError(injected));
  error->Delete();
}

int FaultPlan::BeforeFileOperation(FileOperation operation) {
  // Recorded before counting, so the first operation counts as 1. An m_nth of 0 fails nothing;
  // otherwise just the nth of its kind fails and later ones go ahead.
  m_operations.push_back(operation);
  if (m_nth == 0 || operation != m_operation || Count(operation) != m_nth) return 0;
  m_fired = true;
  return m_error;
}

int FaultPlan::Count(FileOperation operation) const {
  return static_cast<int>(std::count(m_operations.begin(), m_operations.end(), operation));
}

// Two writes and three errors, for example, make six rounds; an operation that never occurred adds
// none.
int ForEachFault(const FaultPlan& counted, const std::function<void(FileOperation, int, int)>& round) {
  int rounds = 0;
  for (const FileOperation operation : kAllFileOperations) {
    for (int nth = 1; nth <= counted.Count(operation); ++nth) {
      for (const int error : kInjectedErrors) {
        SCOPED_TRACE(std::string(NameOf(operation)) + " " + std::to_string(nth) + " fails with error " +
                     std::to_string(error));
        round(operation, nth, error);
        ++rounds;
      }
    }
  }
  return rounds;
}

}  // namespace kelmshore::test
