// The gates a loudness measurement takes its blocks through, over the blocks'
// energies: the integrated loudness's (400 ms blocks, 10 LU) and the loudness
// range's (3 s blocks, 20 LU).
#pragma once

#include "engine/LoudnessSeries.h"

#include <cstddef>
#include <memory>

inline constexpr double kAbsoluteGate = -70.0;            // LUFS
inline constexpr double kIntegratedRelativeGate = -10.0;  // LU below the power mean
inline constexpr double kRangeRelativeGate = -20.0;       // LU below the power mean

// Drops the blocks below the absolute gate, then those more than relative LU
// (negative) below the power mean of the blocks left. The energies that pass
// are moved to the front of energies, in their order, and their number is
// returned: 0 when none passes the absolute gate, else at least one (the
// loudest block is never below the power mean).
std::size_t GateBlocks(double* energies, std::size_t count, double relative);

struct FreeBlocks {
    void operator()(double* energies) const;
};
using BlockEnergies = std::unique_ptr<double[], FreeBlocks>;

// The energies of the blocks of blockSteps steps of a programme, one ending
// at each of its whole steps from its blockSteps-th on. Sets *blocks to
// their number, and returns null when there is no memory for them.
BlockEnergies Blocks(const StepEnergies& programme, std::size_t blockSteps, std::size_t* blocks);

// The integrated loudness of a programme (LUFS): the power mean of its
// 400 ms blocks that pass the absolute gate and the relative gate 10 LU
// below the power mean of those passing the first; -inf when none does.
// Returns false when there is no memory for the work.
bool IntegratedLoudness(const StepEnergies& programme, double* out);
