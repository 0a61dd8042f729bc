// recorder_main.cpp - a program for tests to start: appends one line to the file named by
// BRAVIK_RECORD_FILE with its arguments (without its own name) separated by tabs. With
// BRAVIK_RECORD_PID set, the line begins with its process id and a tab, so that a test can tell
// the order in which several recorders were started from the order in which they wrote.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* path = std::getenv("BRAVIK_RECORD_FILE");
    if (!path) {
        return 2;
    }
    std::string line;
    if (std::getenv("BRAVIK_RECORD_PID")) {
        line = std::to_string(getpid()) + "\t";
    }
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            line.push_back('\t');
        }
        line.append(argv[i]);
    }
    line.push_back('\n');
    // One write(2) of an O_APPEND file: lines of processes started together never interleave.
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0 || write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        return 1;
    }
    return close(fd) == 0 ? 0 : 1;
}
