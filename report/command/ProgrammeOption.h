// The values of --programme LABEL=TRACKS[@LAYOUT], --start TIME and
// --end TIME, as the user writes them.
#pragma once

#include "model/ProgrammeRequest.h"

#include <functional>
#include <string>
#include <vector>

// The positions of the channels of the layout FFmpeg names so, and its name
// as FFmpeg writes it; false where there is no such layout.
using LayoutLookup = std::function<bool(const std::string& name, std::vector<ChannelPosition>* positions,
                                        std::string* canonical)>;

// LABEL=TRACKS[@LAYOUT]: LABEL any text without "=" but not empty; TRACKS a
// comma list of audio track numbers from 1 (3), ranges of them from low to
// high (3-8), or channels of one track (1:3-8, 1:2); LAYOUT an FFmpeg layout
// name, after the last "@". False, with *error in words, for anything else.
bool ParseProgramme(const std::string& text, const LayoutLookup& lookup, ProgrammeRequest* out,
                    std::string* error);

// TIME: seconds (50, 50.5), MM:SS[.s], HH:MM:SS[.s], or a timecode
// HH:MM:SS:FF (";" before the frames for drop frame). False for anything
// else, or a time that is not finite.
bool ParseTime(const std::string& text, TimePoint* out);
