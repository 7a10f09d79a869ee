// The store: measurements kept in an SQLite database between runs and
// across machines. Each is kept with what it is of (the file at its path as
// it was on disk, with the options that change its figures, by a version of
// the tool) so that a run takes from it only what still holds, and with all
// that a report and a set need of the file: its figures, status and format,
// the true peak and the energy of every step.
#pragma once

#include "model/DiskIdentity.h"
#include "model/FileReport.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What a measurement is of.
struct MeasurementKey {
    std::string path;                  // as given
    std::string programme;             // the programme's label within the file; empty for the whole file
    std::string options;               // the options that change the figures, as one canonical text
    std::string version;               // of the tool that measured
    std::optional<DiskIdentity> disk;  // none for what is not a regular file
};

// A measurement as a store lists it.
struct StoredMeasurement {
    std::int64_t row = 0;
    std::string path;
    std::string programme;
    std::int32_t status = 0;      // the engine's, as measured
    std::int64_t measuredAt = 0;  // seconds since 1970-01-01 UTC
};

class MeasurementStore {
public:
    enum class Access {
        Write,      // the store of --store: created where there is none, brought up to this schema
        Read,       // a store read and left as it is (--from-store, --merge)
        Temporary,  // the run's own, gone when it ends: every measurement kept, none looked up
    };

    // Opens the store at path (none for Temporary). A file that is not an
    // SQLite database, another program's database, a damaged store or one
    // written by a newer quorl-report is refused, and left as it was:
    // nullptr, and *error says why. Two runs may write one store at once;
    // each waits for the other's transaction.
    static std::unique_ptr<MeasurementStore> Open(const std::string& path, Access access, std::string* error);
    ~MeasurementStore();
    MeasurementStore(const MeasurementStore&) = delete;
    MeasurementStore& operator=(const MeasurementStore&) = delete;

    const std::string& path() const;

    // The measurement of key's path, programme and options, made by key's
    // version of the file as key finds it on disk; none when there is none.
    // Each method may be called from any thread; false on a failure of the
    // store, and *error says why.
    bool find(const MeasurementKey& key, std::optional<StoredMeasurement>* found, std::string* error);

    // Keeps file (measured at measuredAt, with its energies and peaks) in
    // one transaction, in place of any of the same path, programme and
    // options; *row is where.
    bool put(const MeasurementKey& key, std::int64_t measuredAt, const FileReport& file, std::int64_t* row,
             std::string* error);

    // The measurement at row: path, status (and its kind), size and time,
    // format, figures, the true peak of every step and how many steps; with
    // energies, their energies too. Its steps are the caller's to read from
    // its energies.
    bool load(std::int64_t row, bool energies, FileReport* file, std::string* error);

    // Every measurement made with options, in no order.
    bool list(const std::string& options, std::vector<StoredMeasurement>* found, std::string* error);

    struct Database;

private:
    explicit MeasurementStore(std::unique_ptr<Database> database);

    std::unique_ptr<Database> database_;
};
