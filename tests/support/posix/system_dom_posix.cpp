#include "support/system_dom.h"

namespace kelmshore::test {

// No system DOM on Linux: the library's engine is the only one.
bool OnSystemDom() { return false; }

SystemDomRun::SystemDomRun() = default;
SystemDomRun::~SystemDomRun() = default;

}  // namespace kelmshore::test
