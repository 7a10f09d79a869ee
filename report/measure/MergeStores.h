// A report from stores alone, measuring nothing: what one store holds
// (--from-store), or several written on other machines (--merge), read as
// one.
#pragma once

#include "measure/InputFile.h"
#include "measure/StoredFiles.h"
#include "model/RunInfo.h"
#include "store/MeasurementStore.h"

#include <string>
#include <vector>

// The rows reported on, in order, and where each is.
struct MergedFiles {
    std::vector<Shelved> files;
    std::vector<std::string> paths;
    std::vector<std::string> programmes;  // each row's programme label; empty for a whole file
};

// The measurements the stores hold of their files with options, of the rows
// asked (the whole file, or each programme, in the order of rows), the
// latest of a row where two hold it (the later store's where both were
// measured at once), chosen by named: each path named that a store holds;
// each folder named, as the paths under it; everything, with none named. A
// file's rows come together, those a store holds. The paths chosen by folder
// or by none come in the order a walk of the folders gives them (by their
// components' bytes), and those not audio are left out, counted in skipped.
// Paths named that no store holds are refused: false, and *error says which.
bool MergeStores(const std::vector<MeasurementStore*>& stores, const std::string& options,
                 const std::vector<RowRequest>& rows, const std::vector<InputFile>& named,
                 MergedFiles* merged, SkippedFiles* skipped, std::string* error);
