// What the report says of channels that weigh nothing because the file
// names no positions for them.
#pragma once

#include "model/FileReport.h"

#include <string>

// "channels 7-12 not counted: the file names no positions (taken as L R C
// LFE Ls Rs)", "the file names no positions: taken as L R C Ls Rs"; nothing
// where the file names its positions or has one or two channels, which are
// taken as anyone would take them.
std::string ChannelNote(const FileFormat& format);

// The channels numbered as runs: "3", "4, 7-12".
std::string ChannelRuns(const std::vector<std::uint32_t>& channels);
