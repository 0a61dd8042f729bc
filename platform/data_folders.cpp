// data_folders.cpp - finding the shipped schemes from the running program's folder.
#include "platform/data_folders.h"

#include <filesystem>
#include <system_error>

#include "common/faults.h"
#include "common/file_descriptor.h"
#include "platform/user_folders.h"

// Both come from the build (platform/CMakeLists.txt): the path from the installed programs'
// folder to the installed schemes, and the installed schemes folder itself.
#ifndef BRAVIK_PROGRAM_TO_SCHEMES
#error "BRAVIK_PROGRAM_TO_SCHEMES must be defined by the build"
#endif
#ifndef BRAVIK_INSTALLED_SCHEMES
#error "BRAVIK_INSTALLED_SCHEMES must be defined by the build"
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

}  // namespace

std::optional<std::string> findSchemesFolder(const std::string& programFolder) {
    const std::string candidates[] = {
        programFolder + "/" + BRAVIK_PROGRAM_TO_SCHEMES,
        programFolder + "/../share/bravik/schemes",
        BRAVIK_INSTALLED_SCHEMES,
    };
    for (const std::string& candidate : candidates) {
        if (isFolder(candidate)) {
            return normal(candidate);
        }
    }
    return std::nullopt;
}

std::optional<std::string> findSchemesFolder() {
    try {
        return findSchemesFolder(files::folderOf(modulePath()));
    } catch (const faults::Fault&) {
        return std::nullopt;
    }
}

ShippedScheme shippedScheme(const std::string& folder, const std::string& name) {
    return {folder + "/" + name + "-home.xml", folder + "/" + name + "-colors.xml",
            folder + "/" + name + ".png"};
}

}  // namespace bravik::platform
