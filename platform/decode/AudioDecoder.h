// The decoder behind the audio file service, as a narrow table of
// operations: open, format and length, read, close (the destructor).
#pragma once

#include "base/AudioFormat.h"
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
};

// Opens the file at path (a path in the file system, never a URL) and
// prepares its best audio stream for decoding.
AudioStatus OpenAudioDecoder(const std::string& path, std::unique_ptr<AudioDecoder>* outDecoder);
