/*
 * Turns a measured programme into rounded numbers that scripts can read, with none in place of
 * levels that are not finite. FiguresOf fills one Figures from the report and the target, passing
 * most values through small rounding helpers; a set goes the same way through its own programme.
 * The two tables pair each output name with a pointer to a member, so that a writer can loop over
 * the fields and needs no list of its own.
 */
#include "data/Figures.h"

#include "text/Words.h"
#include "verdict/Gain.h"

#include <cmath>

namespace {

// A figure in hundredths, none where it is not finite.
std::optional<double> HundredthsOrNone(double value)
{
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    // Adding 0 turns a -0.0, such as -0.004 rounded, into plain 0, so that no minus sign is
    // printed.
    return Hundredths(value) + 0.0;
}

// A magnitude to six decimals, as taggers write a peak.
double SixDecimals(float magnitude)
{
    // 0.98765432 becomes 987654.32, then 987654, then 0.987654. A magnitude of 0 stays 0 here,
    // while its level in dB is none.
    return std::rint(static_cast<double>(magnitude) * 1e6) / 1e6;
}

// A figure in tenths, none where it is not finite.
std::optional<double> TenthsOrNone(double value)
{
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    // Adding 0 makes a -0.0 (a level of -0.04 rounded) plain 0.
    return Tenths(value) + 0.0;
}

// A level of a magnitude (full scale 1.0) in dB, to a hundredth; none for
// a magnitude of 0.
std::optional<double> HundredthsOfMagnitude(float magnitude)
{
    return HundredthsOrNone(DecibelsOf(magnitude));
}

// The time of a level, none where the level is none.
std::optional<double> TimeOf(double level, double seconds)
{
    // A level of -inf has no moment to name, so the stored seconds are not passed on.
    return std::isfinite(level) ? TenthsOrNone(seconds) : std::nullopt;
}

}  // namespace

Figures FiguresOf(const FileReport& programme, const Target& target)
{
    Figures figures;
    // A file not measured keeps every field none, its flags too: silent is then absent, not false.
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
    figures.tooShort = programme.tooShort();
    figures.silent = programme.silent();
    figures.maxTruePeakHundredths = HundredthsOfMagnitude(programme.truePeakLinear);
    figures.maxTruePeakLinear = SixDecimals(programme.truePeakLinear);
    figures.maxSamplePeak = TenthsOrNone(DecibelsOf(programme.samplePeakLinear));
    figures.maxSamplePeakHundredths = HundredthsOfMagnitude(programme.samplePeakLinear);
    figures.maxSamplePeakLinear = SixDecimals(programme.samplePeakLinear);
    figures.gainHundredths = GainInHundredths(programme, target);
    if (const std::optional<GainToTarget> gain = GainFor(programme, target)) {
        figures.gain = gain->gain;
        figures.peakAfterGain = gain->peakAfter;
        // Without a peak after gain the flag is none, as false would read as a peak within the
        // limit.
        figures.peakAfterGainAboveLimit =
            gain->peakAfter ? std::optional<bool>(gain->peakAboveLimit) : std::nullopt;
    }
    return figures;
}

// The last number is the decimals to print, and must match the precision the member holds: 1 for
// tenths, 2 for hundredths, 6 for magnitudes. The array's size is repeated in the header, so a new
// row changes both.
const std::array<NumberField, 18> kNumberFields = {{
    {"integrated_lufs", &Figures::integrated, 1},
    {"range_lu", &Figures::range, 1},
    {"max_true_peak_dbtp", &Figures::maxTruePeak, 1},
    {"max_true_peak_seconds", &Figures::maxTruePeakSeconds, 1},
    {"max_momentary_lufs", &Figures::maxMomentary, 1},
    {"max_momentary_seconds", &Figures::maxMomentarySeconds, 1},
    {"max_short_term_lufs", &Figures::maxShortTerm, 1},
    {"max_short_term_seconds", &Figures::maxShortTermSeconds, 1},
    {"range_low_lufs", &Figures::rangeLow, 1},
    {"range_high_lufs", &Figures::rangeHigh, 1},
    {"gain_db", &Figures::gain, 1},
    {"true_peak_after_gain_dbtp", &Figures::peakAfterGain, 1},
    {"gain_db_hundredths", &Figures::gainHundredths, 2},
    {"max_true_peak_dbtp_hundredths", &Figures::maxTruePeakHundredths, 2},
    {"max_true_peak_linear", &Figures::maxTruePeakLinear, 6},
    {"max_sample_peak_dbfs", &Figures::maxSamplePeak, 1},
    {"max_sample_peak_dbfs_hundredths", &Figures::maxSamplePeakHundredths, 2},
    {"max_sample_peak_linear", &Figures::maxSamplePeakLinear, 6},
}};

const std::array<FlagField, 3> kFlagFields = {{
    {"silent", &Figures::silent},
    {"too_short", &Figures::tooShort},
    {"true_peak_after_gain_above_limit", &Figures::peakAfterGainAboveLimit},
}};

Figures FiguresOf(const SetReport& set, const Target& target)
{
    return FiguresOf(set.programme, target);
}
