// A programme's loudness every 100 ms, kept for the whole programme: the
// energy of each whole 100 ms (the mean square of its K-weighted samples,
// summed over the channels with their weights, as libebur128 measures it),
// from which the momentary (400 ms) and short-term (3 s) loudness ending at
// any step follow.
#pragma once

#include "engine/GrowingBuffer.h"

#include <cstddef>

// Loudness in LUFS of an energy, and back: -0.691 + 10 log10(energy).
double LoudnessOf(double energy);
double EnergyOf(double loudness);

// The mean energy of the steps of energies that end with step, over steps of
// them; steps before the first count as silence.
double MeanEnergy(const double* energies, std::size_t step, std::size_t steps);

// A programme's energies of every whole 100 ms step, as a LoudnessSeries
// holds them, and of what follows the last whole step: the energy of those
// frames and their length in steps (0, or more but less than 1).
struct StepEnergies {
    const double* energies;
    std::size_t steps;
    double tailEnergy;
    double tailSteps;
};

class LoudnessSeries {
public:
    static constexpr unsigned kStepMilliseconds = 100;
    static constexpr std::size_t kMomentarySteps = 4;   // 400 ms
    static constexpr std::size_t kShortTermSteps = 30;  // 3 s

    // A series moves as its buffer does: one moved from is left empty.

    // Appends the energy of the next step. Returns false, and leaves the
    // series as it was, when there is no memory for it.
    bool append(double energy) { return energies_.append(energy); }

    std::size_t size() const { return energies_.size(); }
    double energy(std::size_t step) const { return energies_[step]; }
    const double* energies() const { return energies_.data(); }

    // The frames after the last whole step, too few to make one: their
    // energy, and their length in steps (0 where there are none).
    void setTail(double energy, double steps)
    {
        tailEnergy_ = energy;
        tailSteps_ = steps;
    }
    double tailEnergy() const { return tailEnergy_; }
    double tailSteps() const { return tailSteps_; }

    // The steps and the tail as a programme's energies.
    StepEnergies steps() const { return {energies_.data(), energies_.size(), tailEnergy_, tailSteps_}; }

    // The mean energy of the steps that end with step, and their loudness
    // (LUFS): over 4 steps the momentary loudness, over 30 the short-term.
    // Steps before the first count as silence.
    double meanEnergy(std::size_t step, std::size_t steps) const
    {
        return MeanEnergy(energies_.data(), step, steps);
    }
    double momentary(std::size_t step) const { return LoudnessOf(meanEnergy(step, kMomentarySteps)); }
    double shortTerm(std::size_t step) const { return LoudnessOf(meanEnergy(step, kShortTermSteps)); }

private:
    GrowingBuffer<double> energies_;
    double tailEnergy_ = 0.0;
    double tailSteps_ = 0.0;
};
