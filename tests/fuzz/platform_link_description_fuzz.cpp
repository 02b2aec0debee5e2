// Any bytes as a window's description file, which any process of the user can write: it is
// taken only when it parses to its very end, and what is taken encodes back to the same bytes
// (apart from flag bits nobody sets).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/window/window_link.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Description description;
    if (!parse_description(bytes, &description)) return 0;
    std::string again =
        encode_description(description.class_name, description.title, description.top_level);
    if (again.size() != bytes.size()) __builtin_trap();
    // The flag word is the second one; only its lowest bit means anything.
    if (again.compare(8, std::string::npos, bytes, 8, std::string::npos) != 0) __builtin_trap();
    if (again.compare(0, 4, bytes, 0, 4) != 0) __builtin_trap();
    return 0;
}
