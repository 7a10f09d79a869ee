// Channel layouts by the names FFmpeg gives them.
#pragma once

#include "base/ChannelPosition.h"

#include <string>
#include <vector>

// The positions of the channels of the layout FFmpeg names so ("5.1",
// "5.1(side)", "FL+FR"), and the name as FFmpeg writes it; false where there
// is no such layout, or its channels have no positions.
bool LookUpLayout(const std::string& name, std::vector<ChannelPosition>* positions, std::string* canonical);
