#include "data/Figures.h"

#include "text/Words.h"
#include "verdict/Gain.h"

#include <cmath>

namespace {

// A figure in tenths, none where it is not finite.
std::optional<double> TenthsOrNone(double value)
{
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    // Adding 0 makes a -0.0 (a level of -0.04 rounded) plain 0.
    return Tenths(value) + 0.0;
}

// The time of a level, none where the level is none.
std::optional<double> TimeOf(double level, double seconds)
{
    return std::isfinite(level) ? TenthsOrNone(seconds) : std::nullopt;
}

// tooShort as the file or set tells it.
Figures FiguresOf(const FileReport& programme, bool tooShort, const Target& target)
{
    Figures figures;
    if (!programme.measured()) {
        return figures;
    }
    const double peak = programme.maxTruePeak;
    figures.integrated = TenthsOrNone(programme.integrated);
    figures.range = TenthsOrNone(programme.range);
    figures.maxTruePeak = TenthsOrNone(peak);
    figures.maxTruePeakSeconds = TimeOf(peak, programme.inFile(programme.maxTruePeakSeconds));
    figures.maxMomentary = TenthsOrNone(programme.maxMomentary);
    figures.maxMomentarySeconds =
        TimeOf(programme.maxMomentary, programme.inFile(programme.maxMomentarySeconds));
    figures.maxShortTerm = TenthsOrNone(programme.maxShortTerm);
    figures.maxShortTermSeconds =
        TimeOf(programme.maxShortTerm, programme.inFile(programme.maxShortTermSeconds));
    figures.rangeLow = TenthsOrNone(programme.rangeLow);
    figures.rangeHigh = TenthsOrNone(programme.rangeHigh);
    figures.tooShort = tooShort;
    figures.silent = Silent(programme, tooShort);
    if (const std::optional<GainToTarget> gain = GainFor(programme, target)) {
        figures.gain = gain->gain;
        figures.peakAfterGain = gain->peakAfter;
        figures.peakAfterGainAboveLimit =
            gain->peakAfter ? std::optional<bool>(gain->peakAboveLimit) : std::nullopt;
    }
    return figures;
}

}  // namespace

const std::array<NumberField, 12> kNumberFields = {{
    {"integrated_lufs", &Figures::integrated},
    {"range_lu", &Figures::range},
    {"max_true_peak_dbtp", &Figures::maxTruePeak},
    {"max_true_peak_seconds", &Figures::maxTruePeakSeconds},
    {"max_momentary_lufs", &Figures::maxMomentary},
    {"max_momentary_seconds", &Figures::maxMomentarySeconds},
    {"max_short_term_lufs", &Figures::maxShortTerm},
    {"max_short_term_seconds", &Figures::maxShortTermSeconds},
    {"range_low_lufs", &Figures::rangeLow},
    {"range_high_lufs", &Figures::rangeHigh},
    {"gain_db", &Figures::gain},
    {"true_peak_after_gain_dbtp", &Figures::peakAfterGain},
}};

const std::array<FlagField, 3> kFlagFields = {{
    {"silent", &Figures::silent},
    {"too_short", &Figures::tooShort},
    {"true_peak_after_gain_above_limit", &Figures::peakAfterGainAboveLimit},
}};

Figures FiguresOf(const FileReport& file, const Target& target)
{
    return FiguresOf(file, file.tooShort(), target);
}

Figures FiguresOf(const SetReport& set, const Target& target)
{
    return FiguresOf(set.programme, set.tooShort(), target);
}
