// Why a file could not be measured, as a kind and in the report's words.
#pragma once

#include <cstdint>
#include <string>

enum class Unmeasured {
    None,               // it was measured
    NoSuchFile,         // nothing at the path
    Unreadable,         // there, but the system refuses to open it
    Directory,          // a directory
    NotAudio,           // no audio stream to decode
    Damaged,            // the decoder rejected or reported damaged data
    LayoutChanges,      // the channel layout changes to one with a channel the first lacks
    RateNotMeasurable,  // a sample rate the meter cannot take
    TooManyChannels,    // more channels than the meter takes
    Request,            // the programme or the part asked for is not in the file (its words say why)
    Failed,             // any other failure (its status is kept)
};

// Why a file could not be measured, in plain words; empty when it was.
// status is the engine's, which words a failure of no kind of its own;
// problem words a request the file cannot meet.
std::string UnmeasuredReason(Unmeasured unmeasured, std::int32_t status, const std::string& problem = "");
