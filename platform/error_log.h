// error_log.h - the scheduler's error log: a database of entries with a time, a kind and a
// message, kept in the order of their times.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sqlite_database.h"

namespace bravik::platform {

// Entries are only ever appended; nothing is deleted. Failures are SqliteFaults, and W32Faults
// for a folder that cannot be made.
class ErrorLog {
public:
    struct Entry {
        // A local wall-clock time value: 100-ns intervals since 1601-01-01.
        std::uint64_t time = 0;
        std::uint32_t kind = 0;
        std::string message;
    };

    // stateFolder() + "/bravik/log.db".
    static std::string defaultPath();

    // Opens the log at path, creating it and its folder when missing.
    static ErrorLog open(const std::string& path);

    // Every entry, ordered by time and, for equal times, by the order they were written. A log
    // that does not exist reads as empty and is not created.
    static std::vector<Entry> readAll(const std::string& path);

    void append(std::uint64_t time, std::uint32_t kind, std::string_view message);

private:
    explicit ErrorLog(SqliteDatabase database) : m_database(std::move(database)) {}

    SqliteDatabase m_database;
};

}  // namespace bravik::platform
