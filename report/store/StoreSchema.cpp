/*
 * Creates the store's tables and moves an older store up to the newest schema, all inside one
 * write transaction. MigrateSchema takes the lock, reads the version the database records, runs
 * the steps above that version, stamps the new one and commits. A failure on the way clears done,
 * which skips the work that remains and ends in the rollback.
 */
#include "store/StoreSchema.h"

#include "store/Sqlite.h"

namespace {

// The first version: the measurements, one of each file, programme and set
// of options (a programme by its label and its tracks, "" for the whole
// file). The figures' columns have no type: a column of REAL would keep
// -0.0 (a peak just below zero, rounded) as 0.
const char kFirstVersion[] = R"sql(
CREATE TABLE measurement (
  id INTEGER PRIMARY KEY,
  path BLOB NOT NULL,
  programme TEXT NOT NULL,
  options TEXT NOT NULL,
  version TEXT NOT NULL,
  device INTEGER,
  inode INTEGER,
  size INTEGER,
  modified_seconds INTEGER,
  modified_nanoseconds INTEGER,
  measured_at INTEGER NOT NULL,
  status INTEGER NOT NULL,
  status_name TEXT NOT NULL,
  container TEXT NOT NULL,
  codec TEXT NOT NULL,
  sample_rate_hz,
  channels INTEGER NOT NULL,
  layout TEXT NOT NULL,
  duration_seconds,
  positions_named INTEGER NOT NULL,
  assumed_order TEXT NOT NULL,
  uncounted_channels TEXT NOT NULL,
  dual_mono INTEGER NOT NULL,
  integrated_lufs,
  range_lu,
  max_true_peak_dbtp,
  max_true_peak_seconds,
  max_momentary_lufs,
  max_momentary_seconds,
  max_short_term_lufs,
  max_short_term_seconds,
  range_low_lufs,
  range_high_lufs,
  unrounded_integrated_lufs,
  true_peak,
  sample_peak,
  step_seconds,
  steps INTEGER NOT NULL,
  tail_energy,
  tail_steps,
  album TEXT NOT NULL,
  album_artist TEXT NOT NULL,
  artist TEXT NOT NULL,
  disc TEXT NOT NULL,
  track TEXT NOT NULL,
  replaygain_track_gain TEXT NOT NULL,
  replaygain_album_gain TEXT NOT NULL,
  r128_track_gain TEXT NOT NULL,
  r128_album_gain TEXT NOT NULL,
  header_gain_db,
  programme_label TEXT NOT NULL,
  problem TEXT NOT NULL,
  start_timecode TEXT NOT NULL,
  frame_rate_num INTEGER NOT NULL,
  frame_rate_den INTEGER NOT NULL,
  start_seconds,
  ranged INTEGER NOT NULL,
  file_seconds,
  details BLOB NOT NULL,
  peaks BLOB NOT NULL,
  energies BLOB NOT NULL
);
CREATE UNIQUE INDEX measurement_key ON measurement (path, programme, options);
)sql";

}  // namespace

// Versions must ascend, because the last entry is taken for the newest. A store runs a step only
// while its own version is lower, so a change to the tables needs a new entry at the end: an edit
// to a step already run would not reach the stores that ran it.
const SchemaStep kSchemaSteps[] = {
    {1, kFirstVersion},
};
const std::size_t kSchemaStepCount = std::size(kSchemaSteps);

int SchemaVersion()
{
    return kSchemaSteps[kSchemaStepCount - 1].version;
}

bool ReadVersion(sqlite3* database, int* version)
{
    // SQLite reports 0 for a database where user_version was never set, so a new, empty one counts
    // as version 0 and gets all the steps.
    Statement read(database, "PRAGMA user_version");
    if (!read.ok() || read.step() != SQLITE_ROW) {
        return false;
    }
    *version = static_cast<int>(read.integer(0));
    return true;
}

std::string NewerVersion(int found, int known)
{
    return "written by a newer quorl-report (its store is of version " + std::to_string(found) +
           ", this one knows up to " + std::to_string(known) + ")";
}

bool MigrateSchema(sqlite3* database, const SchemaStep* steps, std::size_t count, std::string* error)
{
    // IMMEDIATE takes the write lock before the version is read. With a plain BEGIN two processes
    // could both read 0 and both set out to create the tables.
    if (!Execute(database, "BEGIN IMMEDIATE")) {
        *error = LastError(database);
        return false;
    }
    const int last = count > 0 ? steps[count - 1].version : 0;
    int found = -1;
    bool done = ReadVersion(database, &found) && found >= 0;
    if (!done) {
        *error = LastError(database);
    } else if (found > last) {
        *error = NewerVersion(found, last);
        done = false;
    }
    for (std::size_t i = 0; done && i < count; ++i) {
        // With found at 1 and steps 1, 2 and 3, only 2 and 3 run.
        if (steps[i].version > found && !Execute(database, steps[i].sql)) {
            *error = LastError(database);
            done = false;
        }
    }
    // The stamp is part of the same transaction, so the tables and the recorded version change
    // together or not at all. A store already at the last version is not written to.
    if (done && found < last) {
        const std::string stamp = "PRAGMA user_version = " + std::to_string(last) +
                                  "; PRAGMA application_id = " + std::to_string(kStoreApplicationId);
        if (!Execute(database, stamp.c_str())) {
            *error = LastError(database);
            done = false;
        }
    }
    if (done && Execute(database, "COMMIT")) {
        return true;
    }
    // COMMIT can fail too, and its message has to be fetched before the ROLLBACK below replaces
    // the connection's last error.
    if (done) {
        *error = LastError(database);
    }
    // The result is ignored: some errors make SQLite roll back by itself, and then there is
    // nothing left to undo.
    Execute(database, "ROLLBACK");
    return false;
}
