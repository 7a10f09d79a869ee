// What a report says of the run that made it, besides its files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The stores a report's files were kept in, and how many of them this run
// measured and how many it took from a store.
struct StoreUse {
    std::string path;                 // --store; empty for none
    std::vector<std::string> merged;  // the stores read with --from-store or --merge
    std::size_t measured = 0;
    std::size_t reused = 0;
};

// The files found in the folders given that the report leaves out.
struct SkippedFiles {
    std::size_t notAudio = 0;     // cover art, playlists, cue sheets, notes
    std::size_t notFollowed = 0;  // links that lead out of the folder, and what is not a regular file

    std::size_t total() const { return notAudio + notFollowed; }
};

struct RunInfo {
    std::string version;          // quorl-report's
    std::int64_t analysedAt = 0;  // when the run began, in seconds since 1970-01-01 UTC
    std::string title;            // the user's title for the report (--title); may be empty
    StoreUse store;
    SkippedFiles skipped;
};
