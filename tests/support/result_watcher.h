// GoogleTest's per-thread bookkeeping, set up before the cases run.
#pragma once

namespace kelmshore::test {

// On Windows GoogleTest gives each thread that reports a result (a failure,
// a skip) a thread of its own that waits for it to end, started at its first
// report. Under 32-bit Wine a process that exits while a thread of it is
// still starting dies of SIGSEGV, and a skipped case exits right after its
// report: the main thread's watcher is started here and waited for instead.
// Elsewhere there is nothing to do.
void StartMainThreadResultWatcher();

}  // namespace kelmshore::test
