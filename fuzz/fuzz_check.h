// fuzz_check.h - what the fuzz targets share: a check that stops the run with a message, and a
// scratch folder for targets whose functions read files.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace bravik::fuzz {

// A broken property is a finding like a crash: libFuzzer saves the input when the run aborts.
inline void check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

// A folder of this process, made on first use and removed at exit; the files in it are
// overwritten by each input. A plain array, so that it is still there when the exit handler runs.
inline std::string scratchFolder() {
    static char folder[] = "/tmp/bravik-fuzz-XXXXXX";
    static const bool made = [] {
        check(mkdtemp(folder) != nullptr, "cannot make a scratch folder");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return true;
    }();
    static_cast<void>(made);
    return folder;
}

inline std::string writeScratchFile(std::string_view name, std::string_view content) {
    const std::string path = scratchFolder() + "/" + std::string(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    check(out.good(), "cannot write a scratch file");
    return path;
}

// The input cut at every byte separator: "a\0b" gives "a" and "b".
inline std::vector<std::string> splitInput(std::string_view input, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = input.find(separator, start);
        parts.emplace_back(input.substr(start, end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

}  // namespace bravik::fuzz
