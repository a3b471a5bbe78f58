// libFuzzer's entry point; CONVOY_FUZZ_TARGET names the reader this program tries.

#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::CONVOY_FUZZ_TARGET(data, size);
    return 0;
}
