#include "verdict/Presets.h"

#include <array>
#include <cctype>

namespace {

// The man page cites the document behind each row; a row is added only with
// a document to cite.
const std::array<Preset, 6> kPresets = {{
    {"ebu", "EBU R 128", "LUFS", -23.0, 0.5, -1.0, std::nullopt, std::nullopt},
    {"ebu-s1", "EBU R 128 s1 (short-form)", "LUFS", -23.0, 0.5, -1.0, -18.0, std::nullopt},
    {"atsc", "ATSC A/85", "LKFS", -24.0, 2.0, -2.0, std::nullopt, std::nullopt},
    {"arib", "ARIB TR-B32", "LKFS", -24.0, 1.0, -1.0, std::nullopt, std::nullopt},
    {"op59", "Free TV Australia OP-59", "LKFS", -24.0, 1.0, -2.0, std::nullopt, std::nullopt},
    {"apple-podcasts", "Apple Podcasts", "LUFS", -16.0, 1.0, -1.0, std::nullopt, -19.0},
}};

std::string Lower(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

}  // namespace

std::span<const Preset> Presets()
{
    return kPresets;
}

const Preset* FindPreset(const std::string& name)
{
    const std::string wanted = Lower(name);
    for (const Preset& preset : kPresets) {
        if (wanted == preset.name) {
            return &preset;
        }
    }
    return nullptr;
}

std::string PresetNames()
{
    std::string names;
    for (const Preset& preset : kPresets) {
        names += (names.empty() ? "" : ", ") + std::string(preset.name);
    }
    return names;
}
