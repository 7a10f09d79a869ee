// The files a report is written from, in the order given, read one at a
// time: wherever they are kept (in memory, or in a store on disk), a writer
// holds only the file it is writing.
#pragma once

#include "model/FileReport.h"

#include <cstddef>

struct SetReport;

class ReportFiles {
public:
    virtual ~ReportFiles() = default;

    virtual std::size_t size() const = 0;

    // The file's figures, format and status and the true peak of every
    // step: all that its verdict is judged on. Its steps are counted
    // (stepCount) but not held, and its energies are not read.
    virtual FileReport figures(std::size_t index) const = 0;

    // Its figures with the energies of its steps (and its tail's), the steps
    // counted but not read from them: what joining it into a set needs.
    virtual FileReport energies(std::size_t index) const = 0;

    // All of it, with its loudness every 100 ms and the energies it was
    // read from: what a timeline, a set and the JSON's series need.
    virtual FileReport series(std::size_t index) const = 0;

    // The set's figures with its steps (its files' series joined), which its
    // timeline draws: as the set holds them, where it holds them.
    virtual FileReport setSeries(const SetReport& set) const;
};
