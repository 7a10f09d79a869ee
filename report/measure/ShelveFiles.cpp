/*
 * Jobs on several threads each settle one row, by finding it in the store or by measuring the file
 * and putting the result in one of two stores. A job leaves just the store's index, the row number
 * and two flags in its own element of outcomes, so those writes need no lock. After RunJobs a
 * single pass in input order builds the run's lists, which therefore do not depend on which thread
 * ended first.
 */
#include "measure/ShelveFiles.h"

#include "measure/MeasureFile.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>

namespace {

// Whether a file's status is what its bytes give again, and so kept in the
// store: measured, not audio, damaged, not measurable, or without the
// tracks or part asked; not a failure of the moment (no permission, no
// memory, another).
bool Lasting(AudioStatus status)
{
    switch (DescribeStatus(status).kind) {
    case StatusKind::None:
    case StatusKind::NotInFile:
    case StatusKind::NotAudio:
    case StatusKind::DamagedData:
    case StatusKind::LayoutChanged:
    case StatusKind::UnsupportedSampleRate:
    case StatusKind::UnsupportedChannelCount: return true;
    // A status not listed goes to the temporary store, so the file is measured afresh next run.
    default: return false;
    }
}

// What became of one row of an input.
struct RowResult {
    Shelved shelved;
    bool notAudio = false;
};

}  // namespace

std::vector<MeasurementStore*> StoresOf(const Shelving& shelving)
{
    // The order gives Shelved::store its meaning: 0 is the temporary store, 1 the kept one, as
    // ShelveFiles writes them.
    std::vector<MeasurementStore*> stores = {shelving.temporary};
    if (shelving.store) {
        stores.push_back(shelving.store);
    }
    return stores;
}

std::vector<std::string> RowNames(const std::vector<InputFile>& inputs, const Shelving& shelving)
{
    // Inputs outside and rows inside is the order in which ShelveFiles numbers its jobs, so a
    // job's index finds its name here.
    std::vector<std::string> names;
    names.reserve(inputs.size() * shelving.rows.size());
    for (const InputFile& input : inputs) {
        for (const RowRequest& row : shelving.rows) {
            names.push_back(row.programme ? input.path + " \u00b7 " + row.programme->label : input.path);
        }
    }
    return names;
}

bool ShelveFiles(std::vector<InputFile> inputs, const Shelving& shelving, const Tick& tick, ShelvedRun* run,
                 std::string* error)
{
    const std::size_t perFile = shelving.rows.size();
    std::vector<RowResult> outcomes(inputs.size() * perFile);
    std::atomic<bool> failed{false};
    const std::uint32_t kept = shelving.store ? 1 : 0;
    // The first failure alone writes *error, read once every job has ended.
    const auto fail = [&](const std::string& why) {
        // exchange returns the old value, so just one thread sees false and writes the string.
        if (!failed.exchange(true)) {
            *error = why;
        }
    };

    const Job job = [&](std::size_t index, const ProgressSink& progress) {
        if (failed) {
            return;
        }
        // With 3 rows per file, index 7 is row 1 (7 % 3) of input 2 (7 / 3).
        const InputFile& input = inputs[index / perFile];
        const RowRequest& row = shelving.rows[index % perFile];
        MeasurementKey key{input.path, row.key, shelving.options, shelving.version, std::nullopt};
        RowResult& outcome = outcomes[index];
        std::string why;
        FileReport file;
        if (input.refused != 0) {
            file.path = input.path;
            file.programme = row.label();
            file.status = input.refused;
            file.unmeasured = DescribeStatus(input.refused).kind;
        } else {
            // Looked up before the file is read, and used for the search, the measurement and the
            // key it is stored under.
            key.disk = FindOnDisk(input.path);
            if (shelving.store && !shelving.rescan) {
                std::optional<StoredMeasurement> found;
                if (!shelving.store->find(key, &found, &why)) {
                    fail(why);
                    return;
                }
                if (found) {
                    outcome.shelved = {kept, found->row, true};
                    // A stored row can also say not audio, so a file left out of one run is left
                    // out when its rows are reused.
                    outcome.notAudio = DescribeStatus(found->status).kind == StatusKind::NotAudio;
                    return;
                }
            }
            file = MeasureFile({input.path, row.programme, shelving.range, shelving.dualMono, key.disk},
                               progress);
        }
        // A refused input never had key.disk set, so it goes to the temporary store whatever its
        // status.
        const bool lasting = shelving.store && key.disk && Lasting(file.status);
        MeasurementStore* store = lasting ? shelving.store : shelving.temporary;
        std::int64_t stored = 0;
        if (!store->put(key, shelving.now, file, &stored, &why)) {
            fail(why);
            return;
        }
        outcome.shelved = {lasting ? kept : 0, stored, false};
        outcome.notAudio = DescribeStatus(file.status).kind == StatusKind::NotAudio;
    };
    RunJobs(outcomes.size(), shelving.jobs, job, tick);
    if (failed) {
        return false;
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const auto rows = outcomes.begin() + static_cast<std::ptrdiff_t>(i * perFile);
        // A file not named is left out only when all its rows are not audio; one such row among
        // others keeps the whole file.
        if (!inputs[i].named && std::all_of(rows, rows + static_cast<std::ptrdiff_t>(perFile),
                                            [](const RowResult& row) { return row.notAudio; })) {
            ++run->notAudio;
            continue;
        }
        for (std::size_t r = 0; r < perFile; ++r) {
            const Shelved& shelved = rows[static_cast<std::ptrdiff_t>(r)].shelved;
            run->files.push_back(shelved);
            // The path is moved out at the last row alone, as the earlier rows still copy it.
            run->paths.push_back(r + 1 < perFile ? inputs[i].path : std::move(inputs[i].path));
            run->programmes.push_back(shelving.rows[r].label());
            ++(shelved.reused ? run->reused : run->measured);
        }
    }
    return true;
}
