// Replays files through a fuzz target's entry function with any compiler: every file named on
// the command line, and every file below a folder named there. Fails when it found nothing to
// replay, so a moved corpus cannot pass unnoticed.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void replay(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(file), {});
    // Every prefix at a few cut points as well: truncated files are where readers go wrong.
    for (size_t cut : {bytes.size(), bytes.size() / 2, size_t(60), size_t(20)}) {
        if (cut > bytes.size()) continue;
        std::vector<uint8_t> input(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
}

}  // namespace

int main(int argc, char** argv) {
    size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path root(argv[i]);
        if (std::filesystem::is_directory(root)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
                if (!entry.is_regular_file()) continue;
                replay(entry.path());
                ++count;
            }
        } else if (std::filesystem::is_regular_file(root)) {
            replay(root);
            ++count;
        }
    }
    std::printf("replayed %zu files\n", count);
    return count > 0 ? 0 : 1;
}
