// A file's gain tags beside the gains its measurement gives: which are
// stale. The tags are read, never written.
#pragma once

#include <optional>
#include <string>
#include <vector>

// One gain tag of a file, and the gain the measurement gives at the tag's
// own reference.
struct GainTagCheck {
    std::string name;                // "REPLAYGAIN_TRACK_GAIN", as taggers name it
    std::string text;                // as the file holds it
    double reference;                // LUFS: -18 for ReplayGain, -23 for R128
    bool album;                      // of the album, not of the track
    std::optional<double> gain;      // dB, as the tag means it; none where its text is no gain
    std::optional<double> measured;  // dB to the reference, to a hundredth: the track's, or for an
                                     // album's its set's; none where there is no loudness to take
    std::optional<double> apart;     // gain less measured, to a hundredth
    std::optional<bool> stale;       // more than 0.5 dB apart; none where either is missing
    std::string words;               // "+12.00 dB, measured −3.21 dB at −18 LUFS: 15.21 dB off, stale"
};

struct TagAudit {
    // The gain tags the file carries, of ReplayGain and then R128, each of
    // the track and then the album.
    std::vector<GainTagCheck> gains;
    // dB: Opus's output gain, which the decoder applies: already in every
    // figure measured, and so in the gains the R128 tags are checked against.
    std::optional<double> headerGain;

    // The first of the gains that is stale; null for none.
    const GainTagCheck* firstStale() const
    {
        for (const GainTagCheck& check : gains) {
            if (check.stale.value_or(false)) {
                return &check;
            }
        }
        return nullptr;
    }
    bool stale() const { return firstStale() != nullptr; }
};
