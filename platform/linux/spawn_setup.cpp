// spawn_setup.cpp - the executable's check, the argument vector and posix_spawn's settings.
#include "platform/linux/spawn_setup.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/faults.h"

namespace bravik::platform {

// Prepares a program start while errors can still be thrown in the caller. The check follows
// symbolic links and reports the first obstacle. The argument vector and the spawn settings own
// what their pointers refer to, so both must outlive the posix_spawn or exec call that uses them.
void checkExecutable(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        throw faults::W32Fault::lastError();
    }
    if (!S_ISREG(status.st_mode)) {
        throw faults::W32Fault::fromSystemError(EACCES);
    }
    if (access(path.c_str(), X_OK) != 0) {
        throw faults::W32Fault::lastError();
    }
}

// The pointers lead into m_words, which must not change afterwards: a short word may keep its
// characters inside the string object itself. Path "/bin/ls" with "-l" gives two pointers and the
// null that ends argv.
ArgumentVector::ArgumentVector(std::vector<std::string> words) : m_words(std::move(words)) {
    m_pointers.reserve(m_words.size() + 1);
    for (std::string& word : m_words) {
        m_pointers.push_back(word.data());
    }
    m_pointers.push_back(nullptr);
}

ArgumentVector::ArgumentVector(const std::string& path, std::span<const std::string> arguments)
    : ArgumentVector([&] {
          std::vector<std::string> words{path};
          words.insert(words.end(), arguments.begin(), arguments.end());
          return words;
      }()) {}

SpawnSetup::SpawnSetup(SpawnIsolation isolation) {
    posix_spawnattr_init(&m_attributes);
    posix_spawn_file_actions_init(&m_actions);
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        posix_spawn_file_actions_addopen(&m_actions, fd, "/dev/null",
                                         fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    }
    // posix_spawn(3): POSIX_SPAWN_SETSID makes the child a session leader.
    short flags = POSIX_SPAWN_SETSID;
    if (isolation == SpawnIsolation::Complete) {
        // File actions run in the order they were added, so the three streams are already open
        // when everything from descriptor 3 up is closed.
        posix_spawn_file_actions_addclosefrom_np(&m_actions, STDERR_FILENO + 1);
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&m_attributes, &none);
        posix_spawnattr_setsigdefault(&m_attributes, &all);
        // posix_spawn ignores the mask and the default set stored above unless these flags are
        // set.
        flags |= POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    }
    posix_spawnattr_setflags(&m_attributes, flags);
}

SpawnSetup::~SpawnSetup() {
    posix_spawn_file_actions_destroy(&m_actions);
    posix_spawnattr_destroy(&m_attributes);
}

}  // namespace bravik::platform
