// Kills a child process at a chosen moment of its work, for crash tests:
// the moment is the number of a file operation (open, read, write, sync,
// close or rename, counted from 1), and the child dies by SIGKILL just
// before that operation. Between two operations lie all the states a file
// can be seen in, so moments 1 to CountFileOperations(work) cover them all.
#pragma once

#include <functional>

namespace kelmshore::test {

// The file operations work makes, run in this process.
int CountFileOperations(const std::function<void()>& work);

enum class ChildEnd { Killed, Finished, Failed };

// Runs work in a child killed at the moment given; Finished when the work
// ended first, Failed when it threw or the child died otherwise.
ChildEnd RunKilledAtMoment(int moment, const std::function<void()>& work);

}  // namespace kelmshore::test
