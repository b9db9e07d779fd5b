#include "support/result_watcher.h"

namespace kelmshore::test {

// GoogleTest's thread-local values are pthread keys here: no watcher thread.
void StartMainThreadResultWatcher() {}

}  // namespace kelmshore::test
