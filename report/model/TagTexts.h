// The tags of a file that say which album it belongs to and what gain a
// player is to apply, as the file holds them.
#pragma once

#include <optional>
#include <string>

struct TagTexts {
    // Empty where the file has no such tag.
    std::string album;
    std::string albumArtist;
    std::string artist;
    std::string disc;   // "2", "2/3"
    std::string track;  // "5", "5/12"
    // ReplayGain's ("-6.54 dB", at -18 LUFS) and R128's (a Q7.8 number of
    // dB, at -23 LUFS), of the track and of its album.
    std::string replayGainTrack;
    std::string replayGainAlbum;
    std::string r128Track;
    std::string r128Album;
    // dB: the gain the codec's header has the decoder apply (Opus's output
    // gain), already in every figure measured; none where it states none.
    std::optional<double> headerGain;
};
