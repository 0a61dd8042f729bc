// spawn_setup.h - what the platform layer's program starts share: the early check of the
// executable, the argument vector, and posix_spawn's settings for a child in a session of its
// own.
#pragma once

#include <spawn.h>

#include <span>
#include <string>
#include <vector>

namespace bravik::platform {

// Fails early with the error the start would give, so that the common faults (a missing or
// non-executable program) are reported without starting anything: W32Fault with the system
// error, EACCES for a file that is not a regular one.
void checkExecutable(const std::string& path);

// The argument vector of a started program. It points into its own copies, so it can be built
// before a fork and the child only reads it.
class ArgumentVector {
public:
    // The words as they are; the first is the name the program sees.
    explicit ArgumentVector(std::vector<std::string> words);
    // path, then arguments.
    ArgumentVector(const std::string& path, std::span<const std::string> arguments);
    ArgumentVector(const ArgumentVector&) = delete;
    ArgumentVector& operator=(const ArgumentVector&) = delete;

    char* const* get() const { return m_pointers.data(); }

private:
    std::vector<std::string> m_words;
    std::vector<char*> m_pointers;
};

enum class SpawnIsolation {
    // A new session with the standard streams on /dev/null: a task outlives the terminal or the
    // service that started the scheduler.
    Session,
    // Also no other descriptor of the caller and no blocked or ignored signal: for a child of a
    // long-running caller with threads and descriptors of its own (the console).
    Complete,
};

// posix_spawn's attributes and file actions, destroyed with the scope.
class SpawnSetup {
public:
    explicit SpawnSetup(SpawnIsolation isolation);
    ~SpawnSetup();
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    const posix_spawnattr_t* attributes() const { return &m_attributes; }
    const posix_spawn_file_actions_t* actions() const { return &m_actions; }

private:
    posix_spawnattr_t m_attributes;
    posix_spawn_file_actions_t m_actions;
};

}  // namespace bravik::platform
