// stale_files.h - clearing away what interrupted saves left in a folder.
#pragma once

#include <chrono>
#include <string>

namespace bravik::platform {

// Removes the temporary files of replaceFile (".~bravik-*") in folder whose last change is at
// least age ago; younger ones may belong to a save in progress. Other entries, and what cannot
// be queried or removed, are left alone: nothing here ever fails.
void removeStaleTemporaryFiles(const std::string& folder, std::chrono::seconds age) noexcept;

}  // namespace bravik::platform
