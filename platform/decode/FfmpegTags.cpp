/*
 * Copies container tags and then stream tags into one list, keeping a key that both carry twice,
 * and reads the output gain straight from the Opus header bytes.
 */
#include "decode/FfmpegTags.h"

#include <cstdint>
#include <cstring>

namespace {

// The identification header's magic, version, channels, pre-skip and rate
// come before the gain; the channel mapping family after it.
constexpr int kOpusHeadGainOffset = 16;
constexpr int kOpusHeadMinimum = 19;

void Append(const AVDictionary* metadata, std::vector<StreamTag>* tags)
{
    const AVDictionaryEntry* entry = nullptr;
    // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry; passing the last one back moves
    // on to the next.
    while ((entry = av_dict_get(metadata, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
        tags->push_back({entry->key, entry->value});
    }
}

}  // namespace

std::vector<StreamTag> TagsOf(const AVFormatContext& format, const AVStream& stream)
{
    std::vector<StreamTag> tags;
    Append(format.metadata, &tags);
    Append(stream.metadata, &tags);
    return tags;
}

std::optional<double> HeaderOutputGain(const AVCodecParameters& parameters)
{
    if (parameters.codec_id != AV_CODEC_ID_OPUS || parameters.extradata_size < kOpusHeadMinimum ||
        std::memcmp(parameters.extradata, "OpusHead", 8) != 0) {
        return std::nullopt;
    }
    const std::uint8_t* gain = parameters.extradata + kOpusHeadGainOffset;
    // Low byte first, and signed: bytes 0x00 0xFD make 0xFD00, which is -768, or -3.0 dB.
    const auto q78 = static_cast<std::int16_t>(gain[0] | gain[1] << 8);
    return q78 / 256.0;
}
