// The SQLite handles the store holds, each released by its holder, and the
// calls on a statement the store makes: what of SQLite's interface the rest
// of the store uses.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CloseDatabase {
    void operator()(sqlite3* database) const { sqlite3_close_v2(database); }
};
using DatabasePtr = std::unique_ptr<sqlite3, CloseDatabase>;

// A prepared statement, bound by position from 1 and stepped through its
// rows; reset for its next use whenever it is bound afresh.
class Statement {
public:
    // Prepares sql on database; on failure holds nothing (ok() is false) and
    // the database says why.
    Statement(sqlite3* database, const char* sql);

    bool ok() const { return statement_ != nullptr; }

    // Clears what the last use bound and left, for the next.
    void restart();

    void bind(int index, std::int64_t value);
    void bind(int index, double value);  // NaN, which SQLite keeps as NULL, is kept as NULL
    void bindText(int index, const std::string& value);
    void bindBlob(int index, const void* data, std::size_t size);
    void bindNull(int index);

    // SQLITE_ROW, SQLITE_DONE, or the failure.
    int step();

    // Steps to the one row a lookup finds and has read read it, then resets
    // the statement: one left on its row would hold the database's read
    // transaction open, and a later write of this connection would find its
    // snapshot stale once another commits. SQLITE_ROW, SQLITE_DONE (no row,
    // read not called), or the failure.
    template <typename Read>
    int stepOne(Read&& read)
    {
        const int status = step();
        if (status == SQLITE_ROW) {
            read(static_cast<const Statement&>(*this));
            sqlite3_reset(statement_.get());
        }
        return status;
    }

    std::int64_t integer(int column) const;
    double real(int column) const;  // NULL reads NaN
    bool null(int column) const;
    std::string text(int column) const;
    std::string blob(int column) const;  // the bytes, as they are

private:
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
    };
    std::unique_ptr<sqlite3_stmt, Finalize> statement_;
};

// Runs sql (statements without results) on database; false on failure.
bool Execute(sqlite3* database, const char* sql);

// What the database last said went wrong, in words.
std::string LastError(sqlite3* database);
