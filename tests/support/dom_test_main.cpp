// The main of the suites that use the DOM: on Windows they may run against
// the system's own (support/system_dom.h).
#include "support/system_dom.h"
#include "support/test_program.h"

int main(int argc, char** argv) { return kelmshore::test::RunTestProgram<kelmshore::test::SystemDomRun>(argc, argv); }
