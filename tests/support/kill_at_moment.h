// Kills a child program at a chosen moment of its work, for crash tests:
// the moment is the number of a file operation (open, read, write, sync,
// close or rename, counted from 1), and the child dies at once just before
// that operation. Between two operations lie all the states a file can be
// seen in, so moments 1 to CountFileOperations(work) cover them all.
#pragma once

#include "support/child_process.h"

#include <functional>

namespace kelmshore::test {

// The file operations work makes, run in this process.
int CountFileOperations(const std::function<void()>& work);

enum class ChildEnd { Killed, Finished, Failed };

// Runs the child entry (see child_process.h) in a child program killed at
// the moment given; Finished when the entry returned 0 first, Failed when
// it returned anything else or the child died otherwise.
ChildEnd RunKilledAtMoment(int moment, const char* entry, const ChildArguments& arguments = {});

}  // namespace kelmshore::test
