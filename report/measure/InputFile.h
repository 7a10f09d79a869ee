// A file the run is to report on, as the command line gives it, and the
// rows it makes of each.
#pragma once

#include "base/AudioStatus.h"
#include "model/ProgrammeRequest.h"

#include <string>

struct InputFile {
    std::string path;
    // Named on the command line or in a list of files, so that it has its
    // row whatever it is; a file found in a folder that is not audio (cover
    // art, a playlist) is left out instead.
    bool named = true;
    // Not to be read, and reported with this status: a folder that cannot
    // be listed. 0 for a file to measure.
    AudioStatus refused = 0;
};

// One of the rows a run makes of each file: the file as a whole, or a
// programme of its tracks (--programme), with the key a store keeps its
// measurement by (ProgrammeKey: "" for the whole file).
struct RowRequest {
    const ProgrammeRequest* programme = nullptr;
    std::string key;

    std::string label() const { return programme ? programme->label : std::string(); }
};
