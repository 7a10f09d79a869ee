// Files kept in memory as a test puts them together, read as a run reads
// its files from a store.
#pragma once

#include "model/ReportFiles.h"

#include <vector>

class FileList final : public ReportFiles {
public:
    explicit FileList(std::vector<FileReport> files);

    std::size_t size() const override;
    // As a store reads it: steps counted, and neither they nor the energies
    // held.
    FileReport figures(std::size_t index) const override;
    // Steps counted, the energies held and not the steps.
    FileReport energies(std::size_t index) const override;
    FileReport series(std::size_t index) const override;

private:
    std::vector<FileReport> files_;
};
