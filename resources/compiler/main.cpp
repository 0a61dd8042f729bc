// main.cpp - bravik-resource-compiler, the build's tool for resource files (see usage()).
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "resources/compiler/resource_compiler.h"

namespace fs = std::filesystem;
using namespace bravik::resource_compiler;

namespace {

const char* usage() {
    return "usage:\n"
           "  bravik-resource-compiler shared <shared folder> <generated>\n"
           "      checks shared.xml and its satellites, writes <generated>/resources/shared_ids.h\n"
           "      and shared_resources.h\n"
           "  bravik-resource-compiler program <program> <folder> <shared folder> <generated>\n"
           "      checks <folder>/<program>.xml and its satellites against the shared table,\n"
           "      writes <generated>/resources/<program>_ids.h, <program>_resources.h and\n"
           "      <program>.xml (with the shared strings) and <generated>/satellites/ (with the shared\n"
           "      translations), and prints the files that go next to the program:\n"
           "      \"satellite <name>\" (in <generated>/satellites) and \"picture <file>\" (in\n"
           "      <folder>), one a line\n"
           "  bravik-resource-compiler embed <program> <xml> <folder> <output> <depfile>\n"
           "      writes the source that compiles <xml> and its pictures (found in <folder>) in,\n"
           "      and the depfile of <output>\n";
}

// Replaces the file only when the content changes, so that an unchanged result rebuilds nothing;
// through a temporary file, so that a failed run leaves no half-written one.
void writeIfDifferent(const fs::path& path, const std::string& content) {
    // The existence test comes first because readFile throws Refused for a missing file. Both
    // sides are raw bytes, so even a changed line ending counts as a difference.
    if (fs::exists(path) && readFile(path) == content) {
        return;
    }
    fs::create_directories(path.parent_path());
    // The temporary file lies in the target's own folder, so the rename below stays within one
    // file system and replaces the old file in one step.
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content;
        // Closing here flushes the last buffered bytes while the stream can still report a
        // failure; the destructor would close it silently and a full disk would go unnoticed.
        out.close();
        if (!out) {
            throw Refused(temporary.string() + ": cannot be written");
        }
    }
    fs::rename(temporary, path);
}

// Writes the files and prints what goes next to the programs and the warnings.
void write(const Compilation& compilation, const fs::path& generated) {
    // The paths are relative, such as resources/shared_ids.h, and land under the generated folder.
    for (const auto& [path, content] : compilation.files) {
        writeIfDifferent(generated / path, content);
    }
    for (const auto& line : compilation.besideProgram) {
        std::cout << line << "\n";
    }
    // Warnings go to the error stream, so standard output holds nothing but the satellite and
    // picture lines, and they leave the exit code at 0.
    for (const auto& warning : compilation.warnings) {
        std::cerr << "warning: " << warning << "\n";
    }
}

// A path in a depfile: spaces escaped.
std::string depfilePath(const fs::path& path) {
    std::string escaped;
    for (const char c : path.string()) {
        if (c == ' ') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

// Both inputs are read before anything is written, so a missing picture throws and leaves the old
// output and depfile in place.
void embed(const std::string& program, const fs::path& xml, const fs::path& folder,
           const fs::path& output, const fs::path& depfile) {
    const ResourceFile file = readResourceFile(xml);
    const std::vector<EmbeddedFile> pictures = readPictures(file, folder);
    std::string dependencies = depfilePath(xml);
    for (const auto& picture : pictures) {
        // This is the resolved path, not the name written in the XML, which may be relative to the
        // folder.
        dependencies += " " + depfilePath(picture.path);
    }
    writeIfDifferent(output, embeddedSource(program, xml, readFile(xml), pictures));
    writeIfDifferent(depfile, depfilePath(output) + ": " + dependencies + "\n");
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 3 && args[0] == "shared") {
            write(compileShared(args[1]), args[2]);
        } else if (args.size() == 5 && args[0] == "program") {
            // The compilation is complete in memory before write starts, so a refused resource
            // file changes nothing on disk.
            write(compileProgram(args[1], args[2], args[3]), args[4]);
        } else if (args.size() == 6 && args[0] == "embed") {
            embed(args[1], args[2], args[3], args[4], args[5]);
        } else {
            std::cerr << usage();
            // Exit code 2 marks a wrong command line, 1 a run that failed.
            return 2;
        }
    } catch (const Refused& refused) {
        std::cerr << refused.what() << "\n";
        return 1;
    } catch (const fs::filesystem_error& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
