// data_folders.cpp - finding the shipped schemes from the running program's folder.
#include "platform/data_folders.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "common/faults.h"
#include "common/file_descriptor.h"
#include "platform/user_folders.h"

// Both come from the build (platform/CMakeLists.txt): the path from the installed programs'
// folder to the installed data, and the installed data folder itself.
#ifndef BRAVIK_PROGRAM_TO_DATA
#error "BRAVIK_PROGRAM_TO_DATA must be defined by the build"
#endif
#ifndef BRAVIK_INSTALLED_DATA
#error "BRAVIK_INSTALLED_DATA must be defined by the build"
#endif

namespace bravik::platform {
namespace {

bool isFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// "a/b/../c" -> "a/c", so that the path written to the settings store reads plainly.
std::string normal(const std::string& path) {
    return std::filesystem::path(path).lexically_normal().string();
}

// The places of a shipped file or folder, best first.
std::vector<std::string> shippedCandidates(const std::string& programFolder,
                                           const std::string& relative) {
    return {
        programFolder + "/" + BRAVIK_PROGRAM_TO_DATA + "/" + relative,
        programFolder + "/../share/bravik/" + relative,
        std::string(BRAVIK_INSTALLED_DATA) + "/" + relative,
    };
}

std::optional<std::string> programFolder() {
    try {
        return files::folderOf(modulePath());
    } catch (const faults::Fault&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<std::string> findSchemesFolder(const std::string& programFolder) {
    for (const std::string& candidate : shippedCandidates(programFolder, "schemes")) {
        if (isFolder(candidate)) {
            return normal(candidate);
        }
    }
    return std::nullopt;
}

std::optional<std::string> findSchemesFolder() {
    const auto folder = programFolder();
    return folder ? findSchemesFolder(*folder) : std::nullopt;
}

std::optional<std::string> findShippedFile(const std::string& programFolder,
                                           const std::string& relative) {
    for (const std::string& candidate : shippedCandidates(programFolder, relative)) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) {
            return normal(candidate);
        }
    }
    return std::nullopt;
}

std::optional<std::string> findShippedFile(const std::string& relative) {
    const auto folder = programFolder();
    return folder ? findShippedFile(*folder, relative) : std::nullopt;
}

ShippedScheme shippedScheme(const std::string& folder, const std::string& name) {
    return {folder + "/" + name + "-home.xml", folder + "/" + name + "-colors.xml",
            folder + "/" + name + ".png"};
}

}  // namespace bravik::platform
