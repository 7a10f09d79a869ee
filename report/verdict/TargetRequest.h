// The target the command line asks for: a preset as its document gives it,
// or a custom target (a level of the user's, or a preset changed), and the
// words that name it.
#pragma once

#include "model/FileReport.h"
#include "model/Target.h"

#include <optional>
#include <string>

// What the command line asks for.
struct TargetRequest {
    std::string level = "ebu";  // a preset's name in any case, or a level in LUFS
    std::optional<double> tolerance = std::nullopt;
    std::optional<double> maxTruePeak = std::nullopt;
    std::optional<double> maxRange = std::nullopt;
    std::optional<double> maxShortTerm = std::nullopt;
    std::string title = "";
};

// A custom level's defaults where no preset gives them.
inline constexpr double kCustomTolerance = 1.0;
inline constexpr double kCustomMaxTruePeak = -1.0;

// The target asked for: a preset, with each figure given taking the place of
// its own (a preset whose figures change so becomes a custom target based
// on it), or a custom level. On a request that names no preset and no level
// at or below 0 LUFS, returns nothing and says why in *error, in words for
// the command line.
std::optional<Target> MakeTarget(const TargetRequest& request, std::string* error);

// "EBU R 128", "Custom, from EBU R 128", "Custom", or the title with that
// in brackets: "Client X (custom, from EBU R 128)".
std::string TargetOrigin(const Target& target);

// The origin and the figures, with true minus signs: "EBU R 128: −23.0 LUFS
// ±0.5 LU, true peak at most −1.0 dBTP", the level for mono where the target
// has one ("Apple Podcasts: −16.0 LUFS ±1.0 LU (mono −19.0 LUFS), ..."), and
// the other limits where set.
std::string DescribeTarget(const Target& target);

// Whether programme is judged by the target's level for mono: it has one
// channel, counted as one (not --dual-mono), and the target a level for it.
bool JudgedAsMono(const FileReport& programme, const Target& target);

// The target programme is judged against: target, its level the one for
// mono where JudgedAsMono.
Target TargetFor(const FileReport& programme, const Target& target);
