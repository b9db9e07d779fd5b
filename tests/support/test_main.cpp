// The main of the suites that use no DOM.
#include "support/test_program.h"

namespace {

struct NothingAround {};

}  // namespace

int main(int argc, char** argv) { return kelmshore::test::RunTestProgram<NothingAround>(argc, argv); }
