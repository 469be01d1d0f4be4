// The container reader on arbitrary bytes, and a round trip of the input.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "content/HlfContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    std::vector<std::uint8_t> out;
    const hlf::Status s = hlf::DecipherContainer(input, out);
    // A failed decipher must leave the output empty.
    if (s != hlf::Status::Ok && !out.empty())
        __builtin_trap();
    // A successful decipher may drop at most the header and 16 more bytes of the input.
    if (s == hlf::Status::Ok && out.size() + hlf::kHeaderSize + 16 < size)
        __builtin_trap();
    std::vector<std::uint8_t> sealed, back;
    // The key index comes from the input size modulo kKeyCount, so it stays in [0, kKeyCount) and
    // varies across inputs.
    if (hlf::EncipherContainer(input, sealed, static_cast<int>(size % hlf::kKeyCount)) !=
        hlf::Status::Ok) {
        __builtin_trap();
    }
    // Enciphering must always succeed, and deciphering the result must give back exactly the input
    // bytes.
    if (hlf::DecipherContainer(sealed, back) != hlf::Status::Ok ||
        back != std::vector<std::uint8_t>(data, data + size)) {
        __builtin_trap();
    }
    return 0;
}
