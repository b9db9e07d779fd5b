// Fault plans for the file layer's seam: count the file operations of a
// piece of work, or make one of them fail with a chosen error.
#pragma once

#include "platform/fault_injection.h"
#include "platform/os_errors.h"

#include <kelmshore/platform/exceptions.h>

#include <functional>
#include <vector>

namespace kelmshore::test {

using kelmshore::detail::FileOperation;

inline constexpr FileOperation kAllFileOperations[] = {FileOperation::Open,     FileOperation::Read,
                                                       FileOperation::Write,    FileOperation::Sync,
                                                       FileOperation::Close,    FileOperation::Rename,
                                                       FileOperation::SetLength};

// The errors the fault tests inject: a full disk, a broken device, a denied access.
inline constexpr int kInjectedErrors[] = {kelmshore::detail::kErrorDiskFull, kelmshore::detail::kErrorDeviceIo,
                                          kelmshore::detail::kErrorAccessDenied};

const char* NameOf(FileOperation operation);

// Checks that a caught file error carries the injected OS error and its
// cause, then deletes it.
void ExpectInjectedError(CFileException* error, int injected);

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

// Runs round(operation, nth, error) for each operation that counted saw,
// by its kind and number, with each injected error, under a trace naming
// them. Returns the number of rounds.
int ForEachFault(const FaultPlan& counted, const std::function<void(FileOperation, int, int)>& round);

}  // namespace kelmshore::test
