// The store's tables, and how a store made by an earlier version of them is
// brought up to this one: each version of the schema is the one before it
// and one step more, and a store records which it is (SQLite's
// user_version) and that it is quorl-report's (its application_id).
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <string>

// "quor": a store's application_id, which tells it from another program's
// database.
inline constexpr int kStoreApplicationId = 0x71756f72;

// One step of the schema: what makes version from the version before it.
struct SchemaStep {
    int version;
    const char* sql;
};

// The steps from an empty database to this version of the schema, in order.
extern const SchemaStep kSchemaSteps[];
extern const std::size_t kSchemaStepCount;

// The version of the last of them: the schema this program writes.
int SchemaVersion();

// The version of the schema database records into *version; false where it
// cannot be read (the database says why).
bool ReadVersion(sqlite3* database, int* version);

// Why a store of version found is refused by a program that knows up to
// known, in words.
std::string NewerVersion(int found, int known);

// Brings database, a store at any earlier version (0: empty), up to the last
// of count steps, in one transaction that waits for any other writer;
// refuses (false, and *error says why) a store of a later version than the
// last step's. Nothing changes on failure.
bool MigrateSchema(sqlite3* database, const SchemaStep* steps, std::size_t count, std::string* error);
