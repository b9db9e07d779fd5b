// The libFuzzer entry of one target; KELMSHORE_FUZZ_ENTRY names its function.
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return kelmshore::fuzz::KELMSHORE_FUZZ_ENTRY(data, size);
}
