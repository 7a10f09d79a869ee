// A file as a person would describe it, from the audio file service.
#pragma once

#include "base/ChannelPosition.h"
#include "engine/ChannelRoles.h"
#include "services/ExtAudioFile.h"

#include <cstdint>

struct FileDescription {
    // As the file service names them, cut to fit; the layout is empty when
    // the file names no channels.
    char container[96];
    char codec[96];
    char layout[96];
    double sampleRate;
    std::uint32_t channels;
    ChannelPosition positions[kMeterMaxChannels];  // of the channels, as delivered
    std::uint64_t framesRead;                      // what was measured, at the file's rate
    std::uint32_t stepFrames;                      // of those, in a 100 ms step of the series
    // How its channels weigh in the loudness (ChannelRoles.h), and where it
    // names no positions the order they are taken in ("L R C LFE Ls Rs");
    // empty where it names them.
    ChannelWeights weights;
    char assumedOrder[32];
};
static_assert(sizeof FileDescription{}.container == sizeof FileDescription{}.codec &&
              sizeof FileDescription{}.codec == sizeof FileDescription{}.layout);

// Fills the names, the rate, the channels, their positions and their
// weights of the open file, measured with dualMono or not; the frames are
// left to the measurement. Returns the file service's status.
AudioStatus DescribeFile(ExtAudioFileRef file, bool dualMono, FileDescription* out);
