// message_format_fuzz.cpp - a message text with up to eight inserts of random kinds. Formatting
// must never read past the inserts; a text without any "%" comes out as it went in.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/message_format.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<bravik::resources::MessageInsert> inserts;
    const unsigned count = input.ConsumeIntegralInRange<unsigned>(0, 8);
    for (unsigned i = 0; i < count; ++i) {
        switch (input.ConsumeIntegralInRange<int>(0, 2)) {
            case 0:
                inserts.emplace_back(input.ConsumeRandomLengthString(64));
                break;
            case 1:
                inserts.emplace_back(input.ConsumeIntegral<std::int64_t>());
                break;
            default:
                inserts.emplace_back(input.ConsumeIntegral<std::uint64_t>());
                break;
        }
    }
    const std::string format = input.ConsumeRemainingBytesAsString();
    const auto text = bravik::resources::formatMessage(format, inserts);
    if (format.find('%') == std::string::npos) {
        bravik::fuzz::check(text == format, "a text without inserts changed");
    }
    return 0;
}
