// The fuzz target's work, for the target and for its replay.
#pragma once

#include <cstddef>
#include <cstdint>

// Measures the bytes as a file that can seek, as a stream that cannot and
// as a programme of the file's tracks; returns how many of the three
// measurements succeeded.
int MeasureBytes(const std::uint8_t* data, std::size_t size);
