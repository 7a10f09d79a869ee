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
// channels are L R C Ls Rs.
void MeterRoles(const ChannelPosition* positions, std::size_t count, int* roles);

// Sets the role of each of the file's channels on the meter, from the
// positions the file names. Returns the property read's status,
// kAudioErr_UnsupportedChannelCount for more than kMeterMaxChannels, or
// kEngineErr_MeterOrMemory when the meter refuses a role. Allocates
// nothing.
AudioStatus SetChannelRoles(ExtAudioFileRef file, std::uint32_t channels, ebur128_state* meter);
