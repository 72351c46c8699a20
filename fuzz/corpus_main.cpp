// Runs a fuzz target over the files of its seed folders (for builds without
// libFuzzer). Exits non-zero when a folder cannot be read.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv) {
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        std::filesystem::directory_iterator it(argv[i], ec);
        if (ec) {
            std::fprintf(stderr, "Ordner nicht lesbar: %s\n", argv[i]);
            return 1;
        }
        for (const auto &entry : it) {
            if (!entry.is_regular_file()) continue;
            std::ifstream f(entry.path(), std::ios::binary);
            std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
            ++files;
        }
    }
    std::printf("%d Dateien geprüft\n", files);
    return 0;
}
