#include "engine/FileTags.h"

#include <cstring>
#include <initializer_list>

namespace {

// The first of the names the file has a tag of, into out.
AudioStatus ReadTag(ExtAudioFileRef file, std::initializer_list<const char*> names, char* out,
                    std::size_t size)
{
    out[0] = '\0';
    for (const char* name : names) {
        CFStringRef value = nullptr;
        if (const AudioStatus err = GetFileTag(file, name, &value)) {
            return err;
        }
        if (value && value[0] != '\0') {
            CopyTagText(value, out, size);
            return 0;
        }
    }
    return 0;
}

}  // namespace

void CopyTagText(const char* text, char* out, std::size_t size)
{
    std::size_t length = std::strlen(text);
    if (length >= size) {
        length = size - 1;
        // Back to the first byte of the character the cut falls in.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    std::memcpy(out, text, length);
    out[length] = '\0';
}

AudioStatus ReadFileTags(ExtAudioFileRef file, FileTags* out)
{
    struct Wanted {
        std::initializer_list<const char*> names;
        char* text;
        std::size_t size;
    };
    const Wanted wanted[] = {
        {{"album"}, out->album, sizeof out->album},
        {{"album_artist", "albumartist", "album artist"}, out->albumArtist, sizeof out->albumArtist},
        {{"artist"}, out->artist, sizeof out->artist},
        {{"disc", "discnumber"}, out->disc, sizeof out->disc},
        {{"track", "tracknumber"}, out->track, sizeof out->track},
        {{"REPLAYGAIN_TRACK_GAIN"}, out->replayGainTrack, sizeof out->replayGainTrack},
        {{"REPLAYGAIN_ALBUM_GAIN"}, out->replayGainAlbum, sizeof out->replayGainAlbum},
        {{"R128_TRACK_GAIN"}, out->r128Track, sizeof out->r128Track},
        {{"R128_ALBUM_GAIN"}, out->r128Album, sizeof out->r128Album},
    };
    for (const Wanted& tag : wanted) {
        if (const AudioStatus err = ReadTag(file, tag.names, tag.text, tag.size)) {
            return err;
        }
    }
    return GetHeaderGain(file, &out->headerGain, &out->hasHeaderGain);
}
