// service_process.h - bravik-notifyd started in the foreground for a test, its messages going to
// a log file.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <string>

namespace bravik::notifyd {

// Starts the service with the environment envp, its standard error appended to logPath and its
// other streams on /dev/null. The process id, or -1 when it cannot be started.
inline pid_t startServiceProcess(const std::string& logPath, char* const envp[]) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    char* argv[] = {const_cast<char*>(NOTIFYD_PATH), const_cast<char*>("--foreground"), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, NOTIFYD_PATH, &actions, nullptr, argv, envp) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace bravik::notifyd
