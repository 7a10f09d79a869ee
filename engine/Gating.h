// The gates a loudness measurement takes its blocks through, over the blocks'
// energies: the integrated loudness's (400 ms blocks, 10 LU) and the loudness
// range's (3 s blocks, 20 LU).
#pragma once

#include <cstddef>

inline constexpr double kAbsoluteGate = -70.0;           // LUFS
inline constexpr double kIntegratedRelativeGate = -10.0; // LU below the power mean
inline constexpr double kRangeRelativeGate = -20.0;      // LU below the power mean

// Drops the blocks below the absolute gate, then those more than relative LU
// (negative) below the power mean of the blocks left. The energies that pass
// are moved to the front of energies, in their order, and their number is
// returned: 0 when none passes the absolute gate, else at least one (the
// loudest block is never below the power mean).
std::size_t GateBlocks(double* energies, std::size_t count, double relative);
