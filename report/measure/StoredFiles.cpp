/*
 * Loads one row at a time from the store its entry points to, with as much of the series as the
 * caller asks. A failed load still returns a row, so callers learn of it from error().
 */
#include "measure/StoredFiles.h"

#include "base/AudioStatus.h"
#include "measure/SeriesSteps.h"
#include "measure/SetMeasurement.h"

#include <utility>

StoredFiles::StoredFiles(std::vector<MeasurementStore*> stores, std::vector<Shelved> files)
    : stores_(std::move(stores)), files_(std::move(files))
{
}

std::size_t StoredFiles::size() const
{
    return files_.size();
}

FileReport StoredFiles::read(std::size_t index, bool energies, bool steps) const
{
    const Shelved& shelved = files_[index];
    FileReport file;
    std::string error;
    bool read = stores_[shelved.store]->load(shelved.row, energies, &file, &error);
    if (read && steps && file.measured() && !TakeSteps(&file)) {
        error = "no memory to read the loudness of " + file.path;
        read = false;
    }
    if (!read) {
        // Later failures do not replace the first.
        if (error_.empty()) {
            error_ = error;
        }
        // Drops whatever the load had filled in, so no half-read figures reach a report.
        file = FileReport();
        file.status = kAudioErr_NotReady;
        file.unmeasured = DescribeStatus(file.status).kind;
    }
    file.reused = shelved.reused;
    return file;
}

FileReport StoredFiles::figures(std::size_t index) const
{
    return read(index, false, false);
}

FileReport StoredFiles::energies(std::size_t index) const
{
    return read(index, true, false);
}

FileReport StoredFiles::series(std::size_t index) const
{
    return read(index, true, true);
}

FileReport StoredFiles::setSeries(const SetReport& set) const
{
    if (!set.programme.steps.empty() || !set.programme.measured()) {
        return set.programme;
    }
    // MeasureSet reads the members back through energies() on this object, so a member that fails
    // to load sets error_ even when the join succeeds.
    SetReport joined = set;
    if (!MeasureSet(*this, &joined) && error_.empty()) {
        error_ = "no memory to draw the set " + set.name;
    }
    return joined.programme;
}
