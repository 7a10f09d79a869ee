// The tags of a file that say which album it belongs to and what gain a
// player is to apply to it, as the file carries them, from the audio file
// service. They are read, never written.
#pragma once

#include "services/ExtAudioFile.h"

// Each text as the file holds it, cut at a character to fit; empty where
// the file has no such tag.
struct FileTags {
    char album[256];
    char albumArtist[256];
    char artist[256];
    char disc[32];   // "2", "2/3"
    char track[32];  // "5", "5/12"
    // ReplayGain's ("-6.54 dB", at -18 LUFS) and R128's (a Q7.8 number of
    // dB, "-1674", at -23 LUFS), of the track and of its album.
    char replayGainTrack[64];
    char replayGainAlbum[64];
    char r128Track[64];
    char r128Album[64];
    // The gain the codec's header has the decoder apply (Opus's output
    // gain), already in every figure measured.
    bool hasHeaderGain;
    double headerGain;  // dB
};

// Fills out from the open file's tags, each found under the names FFmpeg's
// demuxers and the taggers give it ("album_artist", "albumartist", "album
// artist"; "disc", "discnumber"). Returns the file service's status.
// Allocates nothing.
AudioStatus ReadFileTags(ExtAudioFileRef file, FileTags* out);

// Copies text into out (size bytes), cut to fit at the start of a UTF-8
// character, so that no character is left in part.
void CopyTagText(const char* text, char* out, std::size_t size);
