#include "engine/FileDescription.h"

#include <cstdio>
#include <iterator>
#include <utility>

AudioStatus DescribeFile(ExtAudioFileRef file, bool dualMono, FileDescription* out)
{
    const std::pair<ExtAudioFilePropertyID, char*> names[] = {
        {kExtAudioFileProperty_ContainerName, out->container},
        {kExtAudioFileProperty_CodecName, out->codec},
        {kExtAudioFileProperty_ChannelLayoutName, out->layout},
    };
    for (const auto& [property, text] : names) {
        CFStringRef name = nullptr;
        std::uint32_t size = sizeof name;
        if (const AudioStatus err = ExtAudioFileGetProperty(file, property, &size, &name)) {
            return err;
        }
        std::snprintf(text, sizeof out->container, "%s", name);
    }
    AudioStreamBasicDescription format;
    std::uint32_t size = sizeof format;
    if (const AudioStatus err =
            ExtAudioFileGetProperty(file, kExtAudioFileProperty_FileDataFormat, &size, &format)) {
        return err;
    }
    out->sampleRate = format.mSampleRate;
    out->channels = format.mChannelsPerFrame;
    int roles[kMeterMaxChannels];
    if (const AudioStatus err = FileChannelRoles(file, out->channels, dualMono, roles, &out->weights)) {
        return err;
    }
    out->assumedOrder[0] = '\0';
    if (!out->weights.positionsNamed) {
        AssumedOrder(out->channels, out->assumedOrder, sizeof out->assumedOrder);
    }
    if (out->channels > std::size(out->positions)) {
        return kAudioErr_UnsupportedChannelCount;
    }
    size = out->channels * static_cast<std::uint32_t>(sizeof(ChannelPosition));
    return ExtAudioFileGetProperty(file, kExtAudioFileProperty_ChannelPositions, &size, out->positions);
}
