// sqlite_database_test.cpp - the SQLite layer: migrations, seeds, faults, statements, transactions.
#include "platform/sqlite_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "common/faults.h"
#include "platform/tests/child_processes.h"
#include "testsupport/temp_home.h"

namespace bravik {

using platform::Schema;
using platform::SchemaStep;
using platform::Seed;
using platform::SqliteDatabase;
using platform::SqliteFault;
using platform::sqlScript;
using platform::Statement;
using platform::Transaction;
using platform::TransactionKind;

namespace {

// Migrations that record in the table "steps" that they ran, so a test can count the runs.
SchemaStep recordingStep(const std::string& name) {
    // The name is captured by copy because the step runs later, when a database is opened, and may
    // outlive the argument. The table is created if absent so that any recording step can come
    // first, and it has no unique constraint, so a repeated run shows as a second row.
    return [name](SqliteDatabase& db) {
        db.execute("CREATE TABLE IF NOT EXISTS steps (name TEXT NOT NULL)");
        Statement(db, "INSERT INTO steps (name) VALUES (?1)").bind(1, name).step();
    };
}

Seed seed(const std::string& name, const std::string& key, const std::string& value) {
    // The seed's own name is what gets recorded as applied; key and value are just the row it
    // inserts. A row already there with the same key wins over the seed. The items table must come
    // from a migration, so seeds depend on the migrations having run.
    return {name, [=](SqliteDatabase& db) {
                Statement(db,
                          "INSERT INTO items (key, value) VALUES (?1, ?2) ON CONFLICT DO NOTHING")
                    .bind(1, key)
                    .bind(2, value)
                    .step();
            }};
}

std::vector<std::string> column(SqliteDatabase& db, const std::string& sql) {
    // Collects the first result column as text, so a count comes back as a string such as "3". The
    // order is whatever the query asks for.
    Statement select(db, sql);
    std::vector<std::string> values;
    while (select.step()) {
        values.push_back(select.text(0));
    }
    return values;
}

class SqliteDatabaseTest : public testing::Test {
protected:
    std::string databasePath() const { return m_home.file("test.db"); }

    testsupport::TempHome m_home;
};

}  // namespace

TEST_F(SqliteDatabaseTest, OpensInWalModeWithForeignKeys) {
    SqliteDatabase db(
        databasePath(),
        Schema{.migrations = {sqlScript("CREATE TABLE parent (id INTEGER PRIMARY KEY);"
                                        "CREATE TABLE child (parent INTEGER "
                                        "REFERENCES parent(id));")}});
    EXPECT_EQ(column(db, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    // No parent row 7 exists, yet SQLite by default accepts such a row unless the connection has
    // switched foreign keys on.
    EXPECT_THROW(db.execute("INSERT INTO child (parent) VALUES (7)"), SqliteFault);
    // The mode is kept in the file, so a later connection that has nothing to set up has it too.
    SqliteDatabase again(databasePath(), Schema{.migrations = {sqlScript("SELECT 1")}});
    // The file is already at version 1 and this schema has one step, so its "SELECT 1" does not
    // run and no set-up work could have set the mode again.
    EXPECT_EQ(column(again, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
}

TEST_F(SqliteDatabaseTest, AFileThatCannotBeOpenedIsNamedWithTheReason) {
    const std::string folder = m_home.file("a folder.db");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string missing = m_home.file("missing/test.db");
    // SQLite's own text is the same for both paths, so the reason in front of it is what tells the
    // user which problem it is.
    const struct {
        std::string path;
        std::string reason;
    } kCases[] = {
        {folder, "it is a folder"},
        {missing, "its folder " + m_home.file("missing") + " does not exist"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.path);
        try {
            SqliteDatabase db(c.path, Schema{});
            // Records the failure and goes on to the next case, where FAIL() would leave the test.
            ADD_FAILURE() << "opened";
        } catch (const SqliteFault& fault) {
            EXPECT_EQ(faults::faultText(fault), "SQLite : cannot open the database " + c.path +
                                                    ": " + c.reason +
                                                    " (unable to open database file)");
        }
    }
}

TEST_F(SqliteDatabaseTest, MigrationsRunInOrderAndOnceEach) {
    Schema schema{.migrations = {recordingStep("0"), recordingStep("1")}};
    {
        SqliteDatabase db(databasePath(), schema);
        // The version is the number of steps done, here 2. It therefore serves as the index of the
        // next step, and new steps have to be added at the end of the list.
        EXPECT_EQ(db.userVersion(), 2);
    }
    {
        SqliteDatabase db(databasePath(), schema);
        EXPECT_EQ(column(db, "SELECT name FROM steps ORDER BY rowid"),
                  (std::vector<std::string>{"0", "1"}));
    }
    // A later version adds a step; only that one runs on the existing database.
    schema.migrations.push_back(recordingStep("2"));
    // The file is at version 2, so steps 0 and 1 are skipped and the one at index 2 runs, giving
    // version 3.
    SqliteDatabase db(databasePath(), schema);
    EXPECT_EQ(db.userVersion(), 3);
    EXPECT_EQ(column(db, "SELECT name FROM steps ORDER BY rowid"),
              (std::vector<std::string>{"0", "1", "2"}));

    // A database of a newer program keeps its version and its data.
    SqliteDatabase older(databasePath(), Schema{.migrations = {recordingStep("0")}});
    // Version 3 is more than the single step known here, so nothing runs and the number is not
    // lowered to 1.
    EXPECT_EQ(older.userVersion(), 3);
    EXPECT_EQ(column(older, "SELECT count(*) FROM steps"), std::vector<std::string>{"3"});
}

TEST_F(SqliteDatabaseTest, FailedSetUpLeavesTheDatabaseAsItWas) {
    // Two steps succeed and write rows before the third throws. Their table has to vanish as well,
    // which requires the whole set-up to be undone together and not step by step.
    const Schema failing{.migrations = {recordingStep("0"), recordingStep("1"),
                                        [](SqliteDatabase&) { throw faults::Fault("broken"); }}};
    EXPECT_THROW(SqliteDatabase(databasePath(), failing), faults::Fault);

    // Opened with an empty schema, so this connection adds no steps or seeds that could hide what
    // the failed attempt left.
    SqliteDatabase db(databasePath(), Schema{});
    EXPECT_EQ(db.userVersion(), 0);
    EXPECT_TRUE(
        column(db, "SELECT name FROM sqlite_master WHERE name IN ('steps', 'applied_seeds')")
            .empty());
}

TEST_F(SqliteDatabaseTest, SeedsApplyOnceByNameAndNeverOverwrite) {
    Schema schema{
        .migrations = {sqlScript("CREATE TABLE items (key TEXT PRIMARY KEY, value TEXT)")},
        .seeds = {seed("first", "a", "seeded a"), seed("first-b", "b", "seeded b")},
    };
    {
        SqliteDatabase db(databasePath(), schema);
        EXPECT_EQ(column(db, "SELECT value FROM items ORDER BY key"),
                  (std::vector<std::string>{"seeded a", "seeded b"}));
        // The user deletes one seeded value and writes the value a later seed brings.
        db.execute("DELETE FROM items WHERE key = 'a'");
        // Takes the key that the seed "second" is going to insert, so that seed meets a row of the
        // user's.
        db.execute("INSERT INTO items (key, value) VALUES ('c', 'mine')");
    }
    schema.seeds.push_back(seed("second", "c", "seeded c"));
    schema.seeds.push_back(seed("third", "d", "seeded d"));
    SqliteDatabase db(databasePath(), schema);
    // "a" stays away because its seed is recorded, "c" keeps the user's text because the insert
    // does nothing on a conflict, and "d" is new.
    EXPECT_EQ(column(db, "SELECT key || '=' || value FROM items ORDER BY key"),
              (std::vector<std::string>{"b=seeded b", "c=mine", "d=seeded d"}));
    // "second" is recorded although it changed nothing; otherwise it would bring its value as soon
    // as the user deleted "c".
    EXPECT_EQ(column(db, "SELECT name FROM applied_seeds ORDER BY name"),
              (std::vector<std::string>{"first", "first-b", "second", "third"}));
}

TEST_F(SqliteDatabaseTest, SeveralProcessesSetUpANewDatabaseOnce) {
    const std::string path = databasePath();
    const Schema schema{
        .migrations = {recordingStep("0"),
                       sqlScript("CREATE TABLE items (key TEXT PRIMARY KEY, value TEXT)"),
                       recordingStep("2")},
        .seeds = {{"counted",
                   [](SqliteDatabase& db) {
                       // Not idempotent on purpose: a second run would add a second row.
                       db.execute("INSERT INTO steps (name) VALUES ('seed')");
                   }}},
    };
    EXPECT_EQ(testsupport::inChildren(6,
                                      [&](int child) {
                                          // All six children may find an empty file, but one of
                                          // them has to do the set-up while the others wait for it
                                          // and then find it done.
                                          SqliteDatabase db(path, schema);
                                          Statement(db, "INSERT INTO items (key) VALUES (?1)")
                                              .bind(1, std::to_string(child))
                                              .step();
                                      }),
              0);
    SqliteDatabase db(path, schema);
    // The middle migration creates items and records nothing, so three rows are right. A set-up
    // done twice would repeat a name.
    EXPECT_EQ(column(db, "SELECT name FROM steps ORDER BY name"),
              (std::vector<std::string>{"0", "2", "seed"}));
    EXPECT_EQ(column(db, "SELECT count(*) FROM items"), std::vector<std::string>{"6"});
}

TEST_F(SqliteDatabaseTest, FaultsKeepSqlitesCode) {
    const Schema schema{.migrations = {sqlScript("CREATE TABLE items (key TEXT PRIMARY KEY)")}};
    // A full page of text without SQLite's file header, which is enough to be refused as not a
    // database.
    m_home.write("garbage.db", std::string(4096, 'x'));
    SqliteDatabase db(databasePath(), schema);
    // With no waiting time, a second writer gets the busy fault at once instead of holding up the
    // test.
    SqliteDatabase other(databasePath(), schema, std::chrono::milliseconds(0));
    db.execute("INSERT INTO items (key) VALUES ('taken')");

    const struct {
        const char* name;
        std::function<void()> call;
        int code;
        SqliteFault::Kind kind;
    } kCases[] = {
        {"not a database",
         [&] {
             // Opening sets a damaged database aside; one attached later fails where it is read.
             db.execute("ATTACH '" + m_home.file("garbage.db") + "' AS garbage");
             db.execute("SELECT * FROM garbage.sqlite_master");
         },
         SQLITE_NOTADB, SqliteFault::Kind::Corrupt},
        {"another connection writes",
         [&] {
             // Holds the write lock until the lambda is left. The failed start below then unwinds
             // through it, which rolls back and frees the database for the cases that follow.
             Transaction writing(db, TransactionKind::Write);
             Transaction(other, TransactionKind::Write);
         },
         SQLITE_BUSY, SqliteFault::Kind::Busy},
        {"read-only connection",
         [&] {
             other.execute("PRAGMA query_only = 1");
             try {
                 other.execute("INSERT INTO items (key) VALUES ('x')");
             } catch (...) {
                 // The setting belongs to the connection, which the next case writes through, so
                 // it is switched back before the fault goes on to the check.
                 other.execute("PRAGMA query_only = 0");
                 throw;
             }
         },
         SQLITE_READONLY, SqliteFault::Kind::ReadOnly},
        {"size limit reached",
         [&] {
             // Eight pages are 32 KB at SQLite's default page size of 4096, while 5000 keys of 500
             // digits need about 2.5 MB. The zero padding makes the keys long, and the counter
             // keeps them unique, so the limit is hit and not the primary key.
             other.execute("PRAGMA max_page_count = 8");
             other.execute(
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                 "INSERT INTO items (key) SELECT printf('%0500d', i) FROM n");
         },
         SQLITE_FULL, SqliteFault::Kind::Full},
        {"duplicate key", [&] { db.execute("INSERT INTO items (key) VALUES ('taken')"); },
         SQLITE_CONSTRAINT_PRIMARYKEY, SqliteFault::Kind::Other},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no fault";
        } catch (const SqliteFault& fault) {
            EXPECT_EQ(fault.sqliteCode(), c.code);
            // The low byte of an extended code is the primary one: SQLITE_CONSTRAINT_PRIMARYKEY is
            // 1555, and 1555 & 0xFF is 19, SQLITE_CONSTRAINT. For the plain codes both are equal.
            EXPECT_EQ(fault.primaryCode(), c.code & 0xFF);
            EXPECT_EQ(fault.kind(), c.kind);
            EXPECT_EQ(fault.source(), "SQLite");
            EXPECT_EQ(fault.code(), faults::kGenericFailure);
            EXPECT_FALSE(fault.description().empty());
        }
    }
    // Nothing of the refused changes was written.
    EXPECT_EQ(column(db, "SELECT key FROM items"), std::vector<std::string>{"taken"});
}

TEST_F(SqliteDatabaseTest, StatementsKeepValuesExactly) {
    SqliteDatabase db(
        databasePath(),
        Schema{.migrations = {sqlScript("CREATE TABLE v (n INTEGER, t TEXT, b BLOB)")}});
    // The length is given because construction from the literal alone would stop at the zero byte.
    // The six bytes are a, zero, b, a space and the two bytes of ä.
    const std::string withNul("a\0b \xc3\xa4", 6);
    const std::vector<std::uint8_t> bytes{0, 1, 0, 0xff};
    Statement insert(db, "INSERT INTO v (n, t, b) VALUES (?1, ?2, ?3)");
    insert.bind(1, std::numeric_limits<std::int64_t>::min()).bind(2, withNul).bind(3, bytes).step();
    insert.reset();
    // The empty span has a null data pointer, which SQLite would bind as NULL if it were passed on
    // as it is; the row is there to show that it becomes an empty blob.
    insert.bind(1, std::numeric_limits<std::int64_t>::max())
        .bind(2, "")
        .bind(3, std::span<const std::uint8_t>())
        .step();
    insert.reset();
    insert.bindNull(1).step();  // reset() unbinds, so the other two are NULL as well

    // The two IS NULL columns let SQLite itself say what was stored, independently of how text()
    // and bytes() present a NULL.
    Statement select(db, "SELECT n, t, b, t IS NULL, b IS NULL FROM v ORDER BY rowid");
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.integer(0), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(select.text(1), withNul);
    EXPECT_EQ(select.bytes(2), bytes);
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.integer(0), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(select.text(1), "");
    EXPECT_FALSE(select.isNull(1));
    EXPECT_EQ(select.integer(3), 0) << "an empty text is not NULL";
    EXPECT_EQ(select.integer(4), 0) << "an empty blob is not NULL";
    ASSERT_TRUE(select.step());
    EXPECT_TRUE(select.isNull(0));
    EXPECT_TRUE(select.isNull(1));
    EXPECT_FALSE(select.step());
}

TEST_F(SqliteDatabaseTest, TransactionsCommitOrRollBack) {
    SqliteDatabase db(databasePath(),
                      Schema{.migrations = {sqlScript("CREATE TABLE items (key TEXT)")}});
    {
        // Leaves the block without commit(), so the destructor has to roll the insert back.
        Transaction transaction(db, TransactionKind::Write);
        db.execute("INSERT INTO items (key) VALUES ('dropped')");
    }
    {
        Transaction transaction(db, TransactionKind::Write);
        db.execute("INSERT INTO items (key) VALUES ('kept')");
        transaction.commit();
    }
    try {
        Transaction transaction(db, TransactionKind::Write);
        db.execute("INSERT INTO items (key) VALUES ('dropped too')");
        // The exception destroys the transaction before the handler runs, so the handler needs no
        // rollback of its own.
        throw faults::Fault("failed in between");
    } catch (const faults::Fault&) {
    }
    // A read transaction sees one state, even when another connection commits meanwhile.
    SqliteDatabase other(databasePath(), Schema{});
    // Declared after both connections and so destroyed before them, which ends the transaction
    // while its database is still open.
    Transaction reading(db, TransactionKind::Read);
    // This read comes before the other connection's insert, so the snapshot is fixed by now. In
    // WAL mode the other connection can commit while the snapshot is held, and the repeated query
    // still has to give the old rows.
    EXPECT_EQ(column(db, "SELECT key FROM items"), std::vector<std::string>{"kept"});
    other.execute("INSERT INTO items (key) VALUES ('later')");
    EXPECT_EQ(column(db, "SELECT key FROM items"), std::vector<std::string>{"kept"});
}

}  // namespace bravik
