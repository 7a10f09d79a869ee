// The report's files as the run's stores hold them, each read when a
// writer comes to it: a report of any number of files holds one at a time.
#pragma once

#include "model/ReportFiles.h"
#include "store/MeasurementStore.h"

#include <cstdint>
#include <string>
#include <vector>

// Where a file's measurement is kept: in which of the stores, at which row,
// and whether this run took it from there or measured it.
struct Shelved {
    std::uint32_t store = 0;
    std::int64_t row = 0;
    bool reused = false;
};

class StoredFiles final : public ReportFiles {
public:
    StoredFiles(std::vector<MeasurementStore*> stores, std::vector<Shelved> files);

    std::size_t size() const override;
    // As measured: with the series, its steps read from its energies as a
    // measurement reads them.
    FileReport figures(std::size_t index) const override;
    FileReport series(std::size_t index) const override;
    // The energies as the store keeps them, no steps read from them.
    FileReport energies(std::size_t index) const override;
    // Where the set holds no steps (a run keeps its sets' figures alone), its
    // files' series joined again, as measuring the set joined them.
    FileReport setSeries(const SetReport& set) const override;

    // The first failure of a store to give a file back, in words (a report
    // written meanwhile holds a file that failed in its place, and is not to
    // be kept); empty while there is none.
    const std::string& error() const { return error_; }

private:
    FileReport read(std::size_t index, bool energies, bool steps) const;

    std::vector<MeasurementStore*> stores_;
    std::vector<Shelved> files_;
    mutable std::string error_;
};
