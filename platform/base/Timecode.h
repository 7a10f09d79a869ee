// SMPTE timecode: the labels HH:MM:SS:FF a file's frames carry from its
// start timecode on, counted at its frame rate, in drop frame where the rate
// is 29.97 or 59.94 and the label says so (";" before the frames).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A frame rate as a fraction of frames per second: 25/1, 30000/1001. None
// where num or den is not above 0.
struct FrameRate {
    std::int64_t num = 0;
    std::int64_t den = 1;

    bool known() const { return num > 0 && den > 0; }
};

// The frames a second of timecode counts at rate: the rate rounded to whole
// frames (30 at 29.97, 60 at 59.94). 0 for none.
int NominalFrames(const FrameRate& rate);

// Whether rate counts in drop frame: 30000/1001 and 60000/1001, and their
// same fractions written otherwise. Drop frame skips the labels of the first
// 2 frames (4 at 59.94) of every minute but the tenth ones.
bool CountsDropFrame(const FrameRate& rate);

struct Timecode {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
    bool dropFrame = false;  // written with ";" before the frames
};

// "HH:MM:SS:FF", or "HH:MM:SS;FF" for drop frame: hours 0 to 23 in one or two
// digits, minutes and seconds 0 to 59 in two, frames in two or three. None
// for anything else; frames are checked against a rate by TimecodeFrame.
std::optional<Timecode> ParseTimecode(std::string_view text);

// "10:00:00:00", "10:00:00;00".
std::string TimecodeText(const Timecode& timecode);

// The number of the frame that carries the label, counted from 00:00:00:00
// at rate: in drop frame where the label is and the rate counts so. None
// where the rate is not known or the label is none at it (frames at or past
// the nominal count, a label drop frame skips).
std::optional<std::int64_t> TimecodeFrame(const Timecode& timecode, const FrameRate& rate);

// The label of frame number frame at rate, in drop frame where asked and
// the rate counts so; a day later the labels start again at 00:00:00:00.
// The rate must be known.
Timecode TimecodeOfFrame(std::int64_t frame, const FrameRate& rate, bool dropFrame);

// The frames of a day at rate, counted as labels are (in drop frame where
// asked and the rate counts so).
std::int64_t FramesPerDay(const FrameRate& rate, bool dropFrame);
