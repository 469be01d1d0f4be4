/*
 * libFuzzer entry: each input runs through the shared unpack check.
 */
#include "fuzz/UnzipFuzzBody.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    update_fuzz::FuzzUnzip(data, size);
    return 0;
}
