// error_log.cpp - the error log on SQLite.
#include "platform/error_log.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "common/faults.h"
#include "platform/user_folders.h"

namespace bravik::platform {
namespace {

// The time is stored as SQLite's signed 64-bit integer; the bits of a time value fit unchanged
// and are read back the same way.
const Schema& logSchema() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const Schema kSchema{{sqlScript(R"sql(
        CREATE TABLE entries (
            id INTEGER PRIMARY KEY,
            time INTEGER NOT NULL,
            kind INTEGER NOT NULL,
            message TEXT NOT NULL
        );
        CREATE INDEX entries_by_time ON entries(time, id);
    )sql")}};
    return kSchema;
}

}  // namespace

std::string ErrorLog::defaultPath() {
    const std::string state = stateFolder();
    if (state.empty()) {
        throw faults::W32Fault::fromSystemError(ENOENT);
    }
    return state + "/bravik/log.db";
}

ErrorLog ErrorLog::open(const std::string& path) {
    std::error_code error;
    // Folders that already exist are not an error here.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error) {
        throw faults::W32Fault::fromSystemError(error.value());
    }
    return ErrorLog(SqliteDatabase(path, logSchema()));
}

std::vector<ErrorLog::Entry> ErrorLog::readAll(const std::string& path) {
    struct stat status {};
    // Tested first because opening the database would create it. Any other stat failure falls
    // through to the opening.
    if (stat(path.c_str(), &status) != 0 && errno == ENOENT) {
        return {};
    }
    SqliteDatabase database(path, logSchema());
    // Declared between the database and the statement: destruction runs in reverse, so the
    // statement goes first, then the transaction, then the database.
    Transaction transaction(database, TransactionKind::Read);
    // The id settles equal times, and the index on (time, id) matches this order. The comparison
    // is signed, so a time of 2^63 or more is stored as negative and sorts before the others.
    Statement select(database, "SELECT time, kind, message FROM entries ORDER BY time, id");
    std::vector<Entry> entries;
    while (select.step()) {
        entries.push_back({static_cast<std::uint64_t>(select.integer(0)),
                           static_cast<std::uint32_t>(select.integer(1)), select.text(2)});
    }
    return entries;
}

void ErrorLog::append(std::uint64_t time, std::uint32_t kind, std::string_view message) {
    // No id is given, so SQLite assigns one above the largest present, which keeps entries of
    // equal time in writing order. Parameters count from 1, whereas the columns in readAll count
    // from 0.
    Statement(m_database, "INSERT INTO entries (time, kind, message) VALUES (?1, ?2, ?3)")
        .bind(1, static_cast<std::int64_t>(time))
        .bind(2, static_cast<std::int64_t>(kind))
        .bind(3, message)
        .step();
}

}  // namespace bravik::platform
