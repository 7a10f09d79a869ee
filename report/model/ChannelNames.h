// Channels by name, for a person: the positions as FFmpeg abbreviates them
// (FL, FR, FC, LFE, BL, BR, SL, SR, ...).
#pragma once

#include "base/ChannelPosition.h"

#include <string>

// The abbreviation of position; empty for one not named.
std::string PositionName(ChannelPosition position);
