// How long a stream says it is, and what counting its packets found.
#pragma once

#include <cstdint>
#include <optional>

// What the container and a first pass over its packets say of the stream's
// length.
struct StreamLength {
    std::optional<std::int64_t> statedFrames = std::nullopt;   // in decoded frames
    std::optional<std::int64_t> statedEnd = std::nullopt;      // in the time base: where the packets end
    bool counted = false;                                      // a first pass read every packet
    std::optional<std::int64_t> countedFrames = std::nullopt;  // where each packet it read told its duration
};
