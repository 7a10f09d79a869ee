// Which role each decoded channel plays on the loudness meter.
#pragma once

#include "base/ChannelPosition.h"
#include "services/ExtAudioFile.h"

#include <ebur128.h>

#include <cstddef>
#include <cstdint>

// The most channels libebur128 accepts.
inline constexpr std::uint32_t kMeterMaxChannels = 64;

// libebur128 channel types, one per channel: roles[i] for positions[i], of
// count. Named channels take the role of their position: the LFE is not
// measured, a single side or back pair is the left and right surround, and
// where a layout has both pairs the sides sit at +-90 degrees and the backs
// at +-135. Channels in no named order are taken by
// position: L R C, the fourth not measured, Ls Rs, the rest not measured; five
// channels are L R C Ls Rs. With dualMono, a single channel that is measured
// counts as played on two speakers (EBUR128_DUAL_MONO: +3.01 dB), as FFmpeg's
// ebur128 filter counts it with dualmono=true.
void MeterRoles(const ChannelPosition* positions, std::size_t count, bool dualMono, int* roles);

// The order count channels in no named order are taken in, for a person
// ("L R C LFE Ls Rs", "L R C Ls Rs", "L R"), written to out (size bytes,
// cut to fit): the roles MeterRoles gives them, the fourth of four or more
// than five named LFE, as 5.1 has it. Channels past the sixth, which are
// not measured, are not in it.
void AssumedOrder(std::size_t count, char* out, std::size_t size);

// How a file's channels are weighed, for a person.
struct ChannelWeights {
    bool positionsNamed;      // the file names a position for at least one channel
    bool dualMono;            // its one channel counts as two
    std::uint64_t uncounted;  // bit i: channel i weighs nothing in the loudness
};

// Reads the positions the file names and gives the roles of its channels
// (MeterRoles), and how they weigh where weights is not null. Returns the
// property read's status, or kAudioErr_UnsupportedChannelCount for more
// than kMeterMaxChannels. Allocates nothing.
AudioStatus FileChannelRoles(ExtAudioFileRef file, std::uint32_t channels, bool dualMono, int* roles,
                             ChannelWeights* weights);

// Sets the role of each of the file's channels on the meter, from the
// positions the file names. Returns FileChannelRoles's status, or
// kEngineErr_MeterOrMemory when the meter refuses a role. Allocates
// nothing.
AudioStatus SetChannelRoles(ExtAudioFileRef file, std::uint32_t channels, bool dualMono,
                            ebur128_state* meter);
