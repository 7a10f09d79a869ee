// The delivery target a file is judged against: a preset as its document
// gives it, or a custom target (a level of the user's, or a preset changed).
#pragma once

#include <optional>
#include <string>

struct Target {
    std::string name;                    // the preset's name ("ebu", "atsc", ...) or "custom"
    std::string source;                  // an unchanged preset's document; empty for a custom target
    std::string basedOn;                 // the document a custom target was changed from; empty for none
    std::string title;                   // the user's name for the target (--target-name); may be empty
    std::string unit = "LUFS";           // the loudness word of its document: "LUFS" or "LKFS"
    double integrated = 0.0;             // LUFS
    double tolerance = 0.0;              // LU either side
    double maxTruePeak = 0.0;            // dBTP, the highest permitted
    std::optional<double> maxRange;      // LU, the widest loudness range permitted
    std::optional<double> maxShortTerm;  // LUFS, the loudest short-term level permitted
    // The level of a mono file where the target gives it its own (Apple
    // Podcasts: -19 for mono beside -16), with the same tolerance.
    std::optional<double> monoIntegrated;
};
