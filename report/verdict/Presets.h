// The delivery targets quorl-report knows by name, each as its published
// document gives it. A preset is one row of the table in Presets.cpp.
#pragma once

#include <optional>
#include <span>
#include <string>

struct Preset {
    const char* name;                    // as --target takes it, in lower case
    const char* label;                   // the document's name as the page shows it
    const char* unit;                    // the word the document uses for loudness: "LUFS" or "LKFS"
    double integrated;                   // the target level
    double tolerance;                    // LU either side
    double maxTruePeak;                  // dBTP, the highest permitted
    std::optional<double> maxShortTerm;  // LUFS, where the document sets one
    // The target level of a mono file, where the document gives it its own
    // (the level of the same loudness played on two speakers less 3 dB).
    std::optional<double> monoIntegrated;
};

// Every preset, the default (EBU R 128) first.
std::span<const Preset> Presets();

// The preset called name, in any case; nothing when there is none.
const Preset* FindPreset(const std::string& name);

// The presets' names, "ebu, ebu-s1, atsc, ...".
std::string PresetNames();
