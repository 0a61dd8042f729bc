// sqlite_database.cpp - the SQLite layer: connection set-up, statements, transactions, schema.
#include "platform/sqlite_database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>

#include "common/file_descriptor.h"
#include "platform/file_system.h"

namespace bravik::platform {
namespace {

using namespace std::chrono_literals;

// SQLite's name for a database that lives in memory only.
constexpr std::string_view kInMemory = ":memory:";

bool succeeded(int status) {
    return status == SQLITE_OK || status == SQLITE_ROW || status == SQLITE_DONE;
}

std::function<void(const SetAsideDatabase&)>& setAsideListener() {
    static std::function<void(const SetAsideDatabase&)> listener;
    return listener;
}

// Which file a path names, to tell whether another process has set a damaged file aside
// already.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return FileIdentity{status.st_dev, status.st_ino};
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A file that exists but that this process cannot change, or whose folder (where the
// write-ahead log and its index live) it cannot change. A missing file counts as writable:
// creating it says what is wrong.
bool isReadOnly(const std::string& path) {
    if (access(path.c_str(), F_OK) != 0) {
        return false;
    }
    return access(path.c_str(), W_OK) != 0 || access(folderOf(path).c_str(), W_OK) != 0;
}

// path as the file name of a URI: the characters that a URI gives a meaning are escaped.
std::string uriOf(const std::string& path) {
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02x", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri;
}

// The name a damaged file is set aside under: its own with the local time, and a number when
// that name is taken.
std::string asideName(const std::string& path, int attempt) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &local);
    std::string name = path + ".broken-" + stamp;
    return attempt == 0 ? name : name + "-" + std::to_string(attempt);
}

void renameOrThrow(const std::string& from, const std::string& to) {
    if (rename(from.c_str(), to.c_str()) != 0 && errno != ENOENT) {
        throw faults::W32Fault::lastError();
    }
}

// Renames the damaged file (the one with identity damaged) and its write-ahead log and index
// out of the way, unless another process did so first. Those that find one file damaged at the
// same moment take turns on a lock on it, and only the first still finds it at path. The log
// goes with the file: left behind, it would be replayed into the new database.
std::optional<std::string> setAside(const std::string& path, const FileIdentity& damaged) {
    const files::FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throw faults::W32Fault::lastError();
    }
    while (flock(file.get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            throw faults::W32Fault::lastError();
        }
    }
    if (identityOf(path) != damaged) {
        return std::nullopt;
    }
    for (int attempt = 0;; ++attempt) {
        const std::string aside = asideName(path, attempt);
        try {
            // Never over an earlier set-aside file.
            renameNoReplace(path, aside);
        } catch (const faults::W32Fault& fault) {
            if (fault.systemError() == EEXIST) {
                continue;
            }
            throw;
        }
        renameOrThrow(path + "-wal", aside + "-wal");
        renameOrThrow(path + "-shm", aside + "-shm");
        return aside;
    }
}

void report(const SetAsideDatabase& event) {
    std::fprintf(stderr, "%s: %s is damaged (%s); it was set aside as %s and a new one made\n",
                 program_invocation_short_name, event.path.c_str(), event.reason.c_str(),
                 event.asidePath.c_str());
    if (const auto& listener = setAsideListener()) {
        try {
            listener(event);
        } catch (...) {
            // The line above said it; the new database is what matters now.
        }
    }
}

// The tables of a database with their columns as PRAGMA table_info describes them.
using Layout = std::map<std::string, std::vector<std::string>>;

Layout layoutOf(SqliteDatabase& db) {
    Layout layout;
    Statement tables(db,
                     "SELECT name FROM sqlite_master WHERE type = 'table' "
                     "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    while (tables.step()) {
        layout[tables.text(0)];
    }
    Statement columns(db,
                      "SELECT name, upper(type), \"notnull\", ifnull(dflt_value, ''), pk "
                      "FROM pragma_table_info(?1) ORDER BY cid");
    for (auto& [table, described] : layout) {
        columns.reset();
        columns.bind(1, table);
        while (columns.step()) {
            described.push_back(columns.text(0) + " " + columns.text(1) + " " + columns.text(2) +
                                " " + columns.text(3) + " " + columns.text(4));
        }
    }
    return layout;
}

// The tables that the first version migrations of the schema make, built in memory.
Layout layoutAfter(const Schema& schema, std::int64_t version) {
    SqliteDatabase scratch(std::string(kInMemory), Schema{});
    for (std::int64_t step = 0; step < version; ++step) {
        schema.migrations[static_cast<std::size_t>(step)](scratch);
    }
    return layoutOf(scratch);
}

[[noreturn]] void throwForeignTable(const std::string& table) {
    throw SqliteFault(SQLITE_CORRUPT, "the table " + table + " is not laid out as this program's");
}

// Why a database file cannot be opened, in words; SQLite says only that it cannot.
std::string openFailureReason(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path file(path);
    if (fs::is_directory(file, error)) {
        return "it is a folder";
    }
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (!fs::exists(folder, error)) {
        return "its folder " + folder.string() + " does not exist";
    }
    if (!fs::is_directory(folder, error)) {
        return folder.string() + " is not a folder";
    }
    if (fs::exists(file, error)) {
        if (access(path.c_str(), R_OK | W_OK) != 0) {
            return "this user may not read and write it";
        }
    } else if (access(folder.c_str(), W_OK | X_OK) != 0) {
        return "this user may not make files in its folder " + folder.string();
    }
    return "";
}

}  // namespace

void setSetAsideListener(std::function<void(const SetAsideDatabase&)> listener) {
    setAsideListener() = std::move(listener);
}

SqliteFault::SqliteFault(int sqliteCode, std::string description)
    : COMFault(faults::kGenericFailure, "SQLite", std::move(description)),
      m_sqliteCode(sqliteCode) {}

SqliteFault::Kind SqliteFault::kind() const noexcept {
    switch (primaryCode()) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Kind::Busy;
        case SQLITE_FULL:
            return Kind::Full;
        case SQLITE_READONLY:
            return Kind::ReadOnly;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return Kind::Corrupt;
        default:
            return Kind::Other;
    }
}

SchemaStep sqlScript(std::string_view sql) {
    return [script = std::string(sql)](SqliteDatabase& db) { db.execute(script); };
}

void SqliteDatabase::Closer::operator()(sqlite3* db) const noexcept {
    sqlite3_close_v2(db);
}

SqliteDatabase::SqliteDatabase(std::string path, const Schema& schema,
                               std::chrono::milliseconds busyTimeout)
    : m_path(std::move(path)) {
    if (isReadOnly(m_path)) {
        openForReading(schema);
    } else {
        const std::optional<FileIdentity> found = identityOf(m_path);
        try {
            openForWriting(schema, busyTimeout);
        } catch (const SqliteFault& fault) {
            if (fault.kind() == SqliteFault::Kind::Full && found) {
                // A full disk has no room for the log's index either; what is stored can still
                // be read, and every change then says that the disk is full.
                m_db.reset();
                m_diskFull = true;
                openForReading(schema);
                return;
            }
            if (fault.kind() != SqliteFault::Kind::Corrupt || !found) {
                throw;
            }
            m_db.reset();
            if (auto aside = platform::setAside(m_path, *found)) {
                report({m_path, std::move(*aside), fault.description()});
            }
            openForWriting(schema, busyTimeout);
        }
    }
    if (const auto opened = identityOf(m_path)) {
        m_device = opened->device;
        m_inode = opened->inode;
    }
}

bool SqliteDatabase::isReplaced() const {
    const auto current = identityOf(m_path);
    if (!current || current->device != m_device || current->inode != m_inode) {
        return true;
    }
    // Cut to nothing or overwritten under the connection, which may go on reading its cache:
    // opening it again sets it aside.
    return !startsAsADatabase();
}

// The header is read through the connection's own file: opening the file again and closing it
// would drop every POSIX lock this process holds on it (fcntl(2)), SQLite's among them.
bool SqliteDatabase::startsAsADatabase() const {
    static constexpr char kHeader[] = "SQLite format 3";  // and its NUL: 16 bytes
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(m_db.get(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        file == nullptr || file->pMethods == nullptr) {
        return true;  // nothing to tell by
    }
    char start[sizeof kHeader] = {};
    // A short read (an empty file) fills the rest with zeros and says so.
    return file->pMethods->xRead(file, start, sizeof start, 0) == SQLITE_OK &&
           std::memcmp(start, kHeader, sizeof kHeader) == 0;
}

void SqliteDatabase::openConnection(const std::string& name, int flags) {
    sqlite3* db = nullptr;
    const int status = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    m_db.reset(db);
    if (status != SQLITE_OK) {
        std::string what = db ? sqlite3_errmsg(db) : sqlite3_errstr(status);
        if (const std::string reason = openFailureReason(m_path); !reason.empty()) {
            what = reason + " (" + what + ")";
        }
        throw SqliteFault(status, "cannot open the database " + m_path + ": " + what);
    }
    sqlite3_extended_result_codes(db, 1);
}

// A new database is laid out under a name of its own and linked into place once it is whole, so
// that no program ever finds a half-made one at the path: an empty file there was cut short
// (truncated) and is damaged. Two programs that make it at the same moment each build one, and
// the first link wins.
void SqliteDatabase::createIfMissing(const Schema& schema, std::chrono::milliseconds busyTimeout) {
    if (m_path == kInMemory || identityOf(m_path)) {
        return;
    }
    const std::string building = m_path + ".new-" + std::to_string(getpid());
    for (const char* suffix : {"", "-wal", "-shm"}) {
        unlink((building + suffix).c_str());  // left by a process of the same id that died
    }
    openConnection(building, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    check(sqlite3_busy_timeout(m_db.get(), static_cast<int>(busyTimeout.count())));
    execute("PRAGMA application_id = " + std::to_string(kCheckedLayoutMark));
    setUp(schema, busyTimeout);
    // Closing the last connection checkpoints the write-ahead log into the file and removes it.
    execute("PRAGMA wal_checkpoint(TRUNCATE)");
    m_db.reset();
    // link(2) fails with EEXIST rather than replace what another program linked first; a file
    // system without hard links gets a rename, which can only replace an equally new database.
    if (link(building.c_str(), m_path.c_str()) != 0 && errno != EEXIST) {
        renameOrThrow(building, m_path);
        return;
    }
    unlink(building.c_str());
}

void SqliteDatabase::openForWriting(const Schema& schema, std::chrono::milliseconds busyTimeout) {
    for (int attempt = 1;; ++attempt) {
        createIfMissing(schema, busyTimeout);
        struct stat file {};
        if (stat(m_path.c_str(), &file) == 0 && S_ISREG(file.st_mode) && file.st_size == 0) {
            throw SqliteFault(SQLITE_NOTADB, "the file is empty");
        }
        try {
            // Only createIfMissing makes the file, whole: opening one that another process has
            // just set aside must not leave an empty one in its place.
            openConnection(m_path, m_path == kInMemory ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                                       : SQLITE_OPEN_READWRITE);
            break;
        } catch (const SqliteFault& fault) {
            // Set aside by another process between the two steps (and maybe made anew by it
            // meanwhile): made anew or opened on the next round.
            if (attempt < 3 && fault.primaryCode() == SQLITE_CANTOPEN) {
                continue;
            }
            throw;
        }
    }
    check(sqlite3_busy_timeout(m_db.get(), static_cast<int>(busyTimeout.count())));
    execute("PRAGMA foreign_keys = ON");
    if (!checkIntegrity(schema)) {
        execute("PRAGMA application_id = " + std::to_string(kCheckedLayoutMark));
    }
    setUp(schema, busyTimeout);
}

// Without write access there is no room for the write-ahead log's index. A database whose log
// is empty or gone holds everything in its main file and is read as immutable; one with a log
// is read through the log, which needs the index to exist already.
void SqliteDatabase::openForReading(const Schema& schema) {
    struct stat log {};
    const bool hasLog = stat((m_path + "-wal").c_str(), &log) == 0 && log.st_size > 0;
    openConnection(uriOf(m_path) + (hasLog ? "?mode=ro" : "?immutable=1"),
                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    checkIntegrity(schema);
    if (userVersion() < static_cast<std::int64_t>(schema.migrations.size())) {
        throw SqliteFault(SQLITE_READONLY,
                          "the database needs an update, and it cannot be written");
    }
}

// Damage anywhere in the file, found now rather than by whichever later read meets it.
bool SqliteDatabase::checkIntegrity(const Schema& schema) {
    Statement check(*this, "PRAGMA quick_check");
    if (check.step() && check.text(0) != "ok") {
        throw SqliteFault(SQLITE_CORRUPT, check.text(0));
    }
    return checkLayout(schema);
}

// Each table that the schema makes by the file's version has exactly the schema's columns (a
// newer program's at least those), and none that a later migration makes exists yet: a file
// with our table names and other columns was not made by this program, and reading it would
// give nonsense. A file carrying the mark was checked before, by whichever open marked it.
bool SqliteDatabase::checkLayout(const Schema& schema) {
    if (hasCheckedLayoutMark()) {
        return true;
    }
    if (schema.migrations.empty()) {
        return false;
    }
    const auto target = static_cast<std::int64_t>(schema.migrations.size());
    const std::int64_t version = userVersion();
    const Layout expected = layoutAfter(schema, std::min(version, target));
    const Layout actual = layoutOf(*this);
    for (const auto& [table, columns] : expected) {
        const auto found = actual.find(table);
        if (found == actual.end()) {
            throwForeignTable(table);
        }
        const bool matches =
            version <= target
                ? found->second == columns
                : std::all_of(columns.begin(), columns.end(), [&](const std::string& column) {
                      return std::find(found->second.begin(), found->second.end(), column) !=
                             found->second.end();
                  });
        if (!matches) {
            throwForeignTable(table);
        }
    }
    if (version < target) {
        for (const auto& [table, columns] : layoutAfter(schema, target)) {
            if (!expected.contains(table) && actual.contains(table)) {
                throwForeignTable(table);
            }
        }
    }
    return false;
}

// A file that a program of ours has opened for writing, and so checked or laid out itself; a
// foreign file with our table names does not carry the mark. Building the expected layout costs
// more than the rest of a short pass, so it is done once per file.
bool SqliteDatabase::hasCheckedLayoutMark() {
    Statement id(*this, "PRAGMA application_id");
    return id.step() && id.integer(0) == kCheckedLayoutMark;
}

SqliteDatabase::~SqliteDatabase() = default;
SqliteDatabase::SqliteDatabase(SqliteDatabase&&) noexcept = default;
SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&&) noexcept = default;

void SqliteDatabase::check(int status) const {
    if (succeeded(status)) {
        return;
    }
    // SQLite says "disk I/O error" when the disk is full while it writes the log or its index,
    // and "attempt to write a readonly database" once a full disk has it opened for reading.
    const int primary = status & 0xFF;
    const bool diskFull =
        primary == SQLITE_FULL || (primary == SQLITE_READONLY && m_diskFull) ||
        (primary == SQLITE_IOERR && m_db && sqlite3_system_errno(m_db.get()) == ENOSPC);
    if (diskFull) {
        throw SqliteFault(SQLITE_FULL, std::strerror(ENOSPC));
    }
    throw SqliteFault(status, m_db ? sqlite3_errmsg(m_db.get()) : sqlite3_errstr(status));
}

void SqliteDatabase::execute(std::string_view sql) {
    // sqlite3_exec needs a terminated string.
    check(sqlite3_exec(m_db.get(), std::string(sql).c_str(), nullptr, nullptr, nullptr));
}

std::int64_t SqliteDatabase::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(m_db.get());
}

int SqliteDatabase::changes() const {
    return sqlite3_changes(m_db.get());
}

std::int64_t SqliteDatabase::userVersion() {
    Statement select(*this, "PRAGMA user_version");
    return select.step() ? select.integer(0) : 0;
}

// Every program opens its databases at every start, so this is reads only.
bool SqliteDatabase::isUpToDate(const Schema& schema) {
    if (userVersion() < static_cast<std::int64_t>(schema.migrations.size())) {
        return false;
    }
    if (schema.seeds.empty()) {
        return true;
    }
    Statement table(*this,
                    "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'applied_seeds'");
    if (!table.step()) {
        return false;
    }
    Statement recorded(*this, "SELECT 1 FROM applied_seeds WHERE name = ?1");
    for (const Seed& seed : schema.seeds) {
        recorded.reset();
        if (!recorded.bind(1, seed.name).step()) {
            return false;
        }
    }
    return true;
}

// WAL lets readers go on while one process writes; the mode is kept in the file, so only the
// first opening changes it. The change needs the file to itself, and while another process is
// opening a new database at the same moment SQLite reports SQLITE_BUSY at once rather than
// calling the busy handler, so the change is retried here for as long as a writer would wait.
void SqliteDatabase::enableWal(std::chrono::milliseconds busyTimeout) {
    const auto deadline = std::chrono::steady_clock::now() + busyTimeout;
    for (;;) {
        const int status =
            sqlite3_exec(m_db.get(), "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        if ((status & 0xFF) != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline) {
            check(status);
            return;
        }
        std::this_thread::sleep_for(10ms);
    }
}

void SqliteDatabase::setUp(const Schema& schema, std::chrono::milliseconds busyTimeout) {
    if (isUpToDate(schema)) {
        return;
    }
    enableWal(busyTimeout);
    // The version is read again inside the write transaction: another process may have set the
    // database up since the check above, and then there is nothing left to do here.
    Transaction transaction(*this, TransactionKind::Write);
    const std::int64_t version = userVersion();
    const auto target = static_cast<std::int64_t>(schema.migrations.size());
    // A database of a newer program keeps its version; its schema only ever grew.
    for (std::int64_t step = version; step < target; ++step) {
        schema.migrations[static_cast<std::size_t>(step)](*this);
    }
    if (version < target) {
        execute("PRAGMA user_version = " + std::to_string(target));
    }
    if (!schema.seeds.empty()) {
        execute("CREATE TABLE IF NOT EXISTS applied_seeds (name TEXT PRIMARY KEY)");
        Statement recorded(*this, "SELECT 1 FROM applied_seeds WHERE name = ?1");
        Statement record(*this, "INSERT INTO applied_seeds (name) VALUES (?1)");
        for (const Seed& seed : schema.seeds) {
            recorded.reset();
            if (recorded.bind(1, seed.name).step()) {
                continue;
            }
            seed.apply(*this);
            record.reset();
            record.bind(1, seed.name).step();
        }
    }
    transaction.commit();
}

Statement::Statement(SqliteDatabase& db, std::string_view sql) : m_db(db) {
    m_db.check(sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()),
                                  &m_statement, nullptr));
}

Statement::~Statement() {
    sqlite3_finalize(m_statement);
}

Statement& Statement::bind(int index, std::int64_t number) {
    m_db.check(sqlite3_bind_int64(m_statement, index, number));
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    // A null pointer would bind NULL, so an empty text is bound from a literal.
    m_db.check(sqlite3_bind_text(m_statement, index, text.empty() ? "" : text.data(),
                                 static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bind(int index, std::span<const std::uint8_t> bytes) {
    m_db.check(bytes.empty() ? sqlite3_bind_zeroblob(m_statement, index, 0)
                             : sqlite3_bind_blob(m_statement, index, bytes.data(),
                                                 static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bindNull(int index) {
    m_db.check(sqlite3_bind_null(m_statement, index));
    return *this;
}

bool Statement::step() {
    const int status = sqlite3_step(m_statement);
    m_db.check(status);
    return status == SQLITE_ROW;
}

void Statement::reset() {
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

std::string Statement::text(int column) const {
    const auto* text = sqlite3_column_text(m_statement, column);
    const int size = sqlite3_column_bytes(m_statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                : std::string();
}

std::vector<std::uint8_t> Statement::bytes(int column) const {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    return data ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>();
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

Transaction::Transaction(SqliteDatabase& db, TransactionKind kind) : m_db(db) {
    assert(sqlite3_get_autocommit(db.handle()) && "transactions do not nest");
    m_db.execute(kind == TransactionKind::Write ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
    // A failed statement may have ended the transaction already; then this fails harmlessly.
    if (!m_committed) {
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Transaction::commit() {
    m_db.execute("COMMIT");
    m_committed = true;
}

}  // namespace bravik::platform
