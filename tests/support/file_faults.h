// Fault plans for the file layer's seam: count the file operations of a
// piece of work, or make one of them fail with a chosen error.
#pragma once

#include "platform/fault_injection.h"

#include <vector>

namespace kelmshore::test {

using kelmshore::detail::FileOperation;

inline constexpr FileOperation kAllFileOperations[] = {FileOperation::Open,  FileOperation::Read,
                                                       FileOperation::Write, FileOperation::Sync,
                                                       FileOperation::Close, FileOperation::Rename};

const char* NameOf(FileOperation operation);

// Records every operation; fails the nth one (from 1) of the chosen kind, or
// none when nth is 0.
class FaultPlan : public kelmshore::detail::FaultInjector {
 public:
  FaultPlan() = default;
  FaultPlan(FileOperation operation, int nth, int error) : m_operation(operation), m_nth(nth), m_error(error) {}

  int BeforeFileOperation(FileOperation operation) override;
  int Count(FileOperation operation) const;
  bool Fired() const { return m_fired; }
  const std::vector<FileOperation>& Operations() const { return m_operations; }

 private:
  FileOperation m_operation = FileOperation::Open;
  int m_nth = 0;
  int m_error = 0;
  bool m_fired = false;
  std::vector<FileOperation> m_operations;
};

}  // namespace kelmshore::test
