// What a programme and a part asked for take from one file, judged against
// the file's tracks and start timecode before anything is read: the channels
// and positions to read and the part in seconds, or why the file cannot
// give them, in words.
#pragma once

#include "base/AudioSelection.h"
#include "base/AudioTracks.h"
#include "model/ProgrammeRequest.h"

#include <string>
#include <vector>

// The programme's channels in order, each track's whole or those picked,
// and their positions: the layout's where one was given; else those of a
// single whole track, stereo for two channels, mono for one. False, with
// *problem, where the file has no such track or channel, a track cannot be
// decoded, the tracks' sample rates differ, the layout's channels are not
// as many, or more than two channels have no layout.
bool ChooseProgramme(const ProgrammeRequest& request, const FileTracks& tracks, AudioSelection* selection,
                     std::string* problem);

// The part asked for, in seconds from the start of the file, into
// selection: a timecode counted from the file's start timecode at its rate
// (in drop frame where the file's is), a day later where it is earlier. The
// tracks measured are those of selection's sources, or the one the file is
// measured by. False, with *problem, where a timecode cannot be placed (the
// file has none, or no such frame), the part ends before it starts, or it
// starts at or after where the tracks end.
bool ChooseRange(const RangeRequest& range, const FileTracks& tracks, AudioSelection* selection,
                 std::string* problem);

// Where the tracks measured end, as their containers state it: those of
// sources, or where there are none the one the file is measured by; 0 where
// none of them states it.
double MeasuredTracksEnd(const FileTracks& tracks, const std::vector<ChannelSource>& sources);

// Why a part starting at start seconds cannot be measured, the tracks
// measured ending at end (0: not stated).
std::string StartsAfterTheEnd(double start, double end);
