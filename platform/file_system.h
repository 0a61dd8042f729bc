// file_system.h - the file operations of the task store and the document writers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bravik::platform {

// Replaces the file at path with bytes so that a reader, a crash or a full disk sees either the
// old file or the new one, never a mix: a temporary file in the same folder (named ".~bravik-*",
// which no task-file pattern matches) is written, flushed to disk, renamed over path, and the
// folder is flushed. When path is a symbolic link, the file it points to is replaced and the link
// stays. Throws W32Fault with the failing call's error.
void replaceFile(const std::string& path, std::string_view bytes);

// Renames from to to, failing with W32Fault (EEXIST) instead of replacing an existing file.
void renameNoReplace(const std::string& from, const std::string& to);

// Removes a file. Throws W32Fault with the system error (ENOENT included).
void removeFile(const std::string& path);
// Removes a file that may be missing: true when it was removed, false when there was none.
// Throws W32Fault for any other failure.
bool removeFileIfPresent(const std::string& path);

enum class IfExists { Ok, Fail };

// Creates one folder (not its parents). An existing one is fine with IfExists::Ok (also when
// it is a link to a folder, but not when it is a file); with IfExists::Fail it throws EEXIST.
// Throws W32Fault for any other failure.
void createFolder(const std::string& path, IfExists ifExists);

// Creates the folder and whichever of its parents are missing; existing ones are fine. Throws
// W32Fault with the error of the first folder that could not be made.
void createFolderWithParents(const std::string& path);

// 0 when path names an existing file system object, else the errno of the failed query.
int queryAttributes(const std::string& path);

// The most bytes a file name may have in the folder (NAME_MAX of its file system). A folder that
// does not exist yet is asked through its nearest existing parent, where it would be made; 255
// when no parent can be asked.
std::size_t maxFileNameBytes(const std::string& folder);

// Whether the calling process may create files in the folder: true for an existing folder that
// the process may write and search (access(2) answers as the process's real user; root is let
// through by the permission bits, not by a read-only mount, which this reports as well). A
// folder that does not exist yet is answered for its nearest existing parent.
bool canCreateFilesIn(const std::string& folder);

struct FolderEntry {
    std::string name;
    bool isDirectory = false;
};

// The entries of a folder, in the order the file system returns them, without "." and "..".
// Throws W32Fault when the folder cannot be listed.
std::vector<FolderEntry> listFolder(const std::string& path);

}  // namespace bravik::platform
