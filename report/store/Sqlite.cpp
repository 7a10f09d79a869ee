/*
 * Keeps a prepared statement in a handle that finalizes it, and carries values between SQLite and
 * C++ types. One use runs restart, then bind, then step, and the columns, counted from 0 though
 * parameters count from 1, are read while step has left a row current. NaN goes in as NULL and
 * real() brings NULL back as NaN, so a missing figure survives the round trip.
 */
#include "store/Sqlite.h"

#include <cmath>
#include <limits>

Statement::Statement(sqlite3* database, const char* sql)
{
    sqlite3_stmt* prepared = nullptr;
    // The persistent flag tells SQLite that the statement will be kept and used many times. On
    // failure statement_ stays null, which is what ok() tests.
    if (sqlite3_prepare_v3(database, sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr) == SQLITE_OK) {
        statement_.reset(prepared);
    }
}

void Statement::restart()
{
    // The reset has to come before any new bind, as SQLite refuses to bind to a statement still in
    // the middle of its rows.
    sqlite3_reset(statement_.get());
    // A reset alone keeps the old bindings, so a parameter not bound this time would silently
    // reuse its last value.
    sqlite3_clear_bindings(statement_.get());
}

void Statement::bind(int index, std::int64_t value)
{
    sqlite3_bind_int64(statement_.get(), index, value);
}

void Statement::bind(int index, double value)
{
    if (std::isnan(value)) {
        sqlite3_bind_null(statement_.get(), index);
    } else {
        sqlite3_bind_double(statement_.get(), index, value);
    }
}

void Statement::bindText(int index, const std::string& value)
{
    sqlite3_bind_text(statement_.get(), index, value.data(), static_cast<int>(value.size()),
                      SQLITE_TRANSIENT);
}

void Statement::bindBlob(int index, const void* data, std::size_t size)
{
    // A zero-length blob, not NULL, for nothing.
    static const char kNothing = 0;
    // SQLite binds NULL for a null pointer whatever the size, and an empty container may well give
    // one.
    sqlite3_bind_blob64(statement_.get(), index, size > 0 ? data : &kNothing, size, SQLITE_TRANSIENT);
}

void Statement::bindNull(int index)
{
    sqlite3_bind_null(statement_.get(), index);
}

int Statement::step()
{
    return sqlite3_step(statement_.get());
}

std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(statement_.get(), column);
}

double Statement::real(int column) const
{
    if (null(column)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return sqlite3_column_double(statement_.get(), column);
}

bool Statement::null(int column) const
{
    return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL;
}

std::string Statement::text(int column) const
{
    const auto* data = sqlite3_column_text(statement_.get(), column);
    // Asked for after the text, since fetching the text may convert the value and change its
    // length.
    const int size = sqlite3_column_bytes(statement_.get(), column);
    return data ? std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size))
                : std::string();
}

std::string Statement::blob(int column) const
{
    const void* data = sqlite3_column_blob(statement_.get(), column);
    const int size = sqlite3_column_bytes(statement_.get(), column);
    // SQLite gives a null pointer for a zero-length blob as well as for NULL, so both read as an
    // empty string.
    return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
}

bool Execute(sqlite3* database, const char* sql)
{
    return sqlite3_exec(database, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string LastError(sqlite3* database)
{
    return sqlite3_errmsg(database);
}
