// The fuzz target's work, for the target and for its replay.
#pragma once

#include <cstddef>
#include <cstdint>

// Measures the bytes as a file that can seek and as a stream that cannot;
// returns how many of the two measurements succeeded.
int MeasureBytes(const std::uint8_t* data, std::size_t size);
