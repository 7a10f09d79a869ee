// A programme's figures as data for scripts and spreadsheets: each a number
// or none (where the page says -inf, or the file was not measured), and
// flags that say why a level is missing. The JSON and the CSV take their
// names from the one table here.
#pragma once

#include "model/FileReport.h"
#include "model/SetReport.h"
#include "model/Target.h"

#include <array>
#include <optional>

struct Figures {
    std::optional<double> integrated;
    std::optional<double> range;
    std::optional<double> maxTruePeak;
    std::optional<double> maxTruePeakSeconds;
    std::optional<double> maxMomentary;
    std::optional<double> maxMomentarySeconds;
    std::optional<double> maxShortTerm;
    std::optional<double> maxShortTermSeconds;
    std::optional<double> rangeLow;
    std::optional<double> rangeHigh;
    std::optional<double> gain;
    std::optional<double> peakAfterGain;
    // To a hundredth beside the tenths, and the peaks as magnitudes (full
    // scale 1.0, to six decimals), as taggers write them. The sample peak is
    // the largest sample as read, not oversampled.
    std::optional<double> gainHundredths;
    std::optional<double> maxTruePeakHundredths;
    std::optional<double> maxTruePeakLinear;
    std::optional<double> maxSamplePeak;
    std::optional<double> maxSamplePeakHundredths;
    std::optional<double> maxSamplePeakLinear;
    std::optional<bool> silent;    // measured, long enough, and no block above the gates
    std::optional<bool> tooShort;  // measured, and not one whole 400 ms block
    std::optional<bool> peakAfterGainAboveLimit;
};

// A file's or a set's figures: levels and times rounded to a tenth, as
// printed, and the fields of hundredths and magnitudes as they say; times in
// seconds from the start of the file (of a set, for a set's).
Figures FiguresOf(const FileReport& file, const Target& target);
Figures FiguresOf(const SetReport& set, const Target& target);

struct NumberField {
    const char* name;
    std::optional<double> Figures::*member;
    int decimals;  // as the CSV writes it
};
struct FlagField {
    const char* name;
    std::optional<bool> Figures::*member;
};
extern const std::array<NumberField, 18> kNumberFields;
extern const std::array<FlagField, 3> kFlagFields;
