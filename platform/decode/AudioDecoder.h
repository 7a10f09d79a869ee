// The decoder behind the audio file service, as a narrow table of
// operations: open, format and length, read, close (the destructor).
#pragma once

#include "base/AudioFormat.h"
#include "base/AudioSelection.h"
#include "base/AudioTracks.h"
#include "base/ChannelPosition.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A tag of the file, as its container or stream names it.
struct StreamTag {
    std::string key;
    std::string value;
};

struct DecodedStream {
    double sampleRate;
    std::uint32_t channels;
    std::vector<ChannelPosition> positions;  // one per channel
    std::int64_t lengthFrames;               // 0 when not known
    // For a person: what holds the stream and what it is coded as, and its
    // channel layout ("stereo", "5.1"), empty where none is named.
    std::string container;
    std::string codec;
    std::string layout;
    // The container's tags, then the stream's, as the file holds them when
    // it is opened; and the gain in dB the codec's header has the decoder
    // apply (Opus's output gain), already in the decoded samples.
    std::vector<StreamTag> tags;
    std::optional<double> headerGain;
};

class AudioDecoder {
public:
    virtual ~AudioDecoder() = default;

    virtual const DecodedStream& stream() const = 0;

    // Decodes up to *ioFrames interleaved float frames into out and sets
    // *ioFrames to the number delivered: fewer only at the end, 0 after it.
    virtual AudioStatus read(float* out, std::uint32_t* ioFrames) = 0;

    // The file's audio streams, the one measured when none is chosen, and
    // its start timecode.
    virtual void describeTracks(FileTracks* out) const = 0;

    // Where the frames delivered lay in the file, and which track ended
    // first; complete once the read has reached the end.
    virtual SelectionSpan span() const { return {}; }
};

// Opens the file at path (a path in the file system, never a URL) and
// prepares its best audio stream for decoding.
AudioStatus OpenAudioDecoder(const std::string& path, std::unique_ptr<AudioDecoder>* outDecoder);

// Opens the file at path and prepares the channels and the part of it that
// selection names, read in one pass: each stream decoded and judged on its
// own, their frames aligned by their times and interleaved. The programme
// starts where every chosen stream has begun, or where the part asked
// starts if later, and ends with the first of them to end, or where the
// part ends. kAudioFileErr_NotInFile where the file has no such track or
// channel, a track cannot be decoded, or the tracks' sample rates differ.
AudioStatus OpenSelectionDecoder(const std::string& path, const AudioSelection& selection,
                                 std::unique_ptr<AudioDecoder>* outDecoder);

// The audio streams of the file at path and its start timecode, read from
// its container without decoding.
AudioStatus ListFileTracks(const std::string& path, FileTracks* out);

// The positions of the channels of the layout FFmpeg names so ("5.1",
// "5.1(side)", "FL+FR+LFE", "6c" for the default of 6 channels), one per
// channel, and the layout's name as FFmpeg writes it. False where FFmpeg
// knows no such layout, or its channels have no positions.
bool NamedLayoutPositions(const std::string& name, std::vector<ChannelPosition>* positions,
                          std::string* canonical);
