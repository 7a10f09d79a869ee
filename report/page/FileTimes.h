// Times of a file as the page writes them: on the clock, and where the file
// carries a start timecode, as the label of the frame they fall in too.
#pragma once

#include "model/FileReport.h"

#include <string>

// The label of the frame that seconds (from the start of the file) falls in,
// counted from the file's start timecode at its rate: "10:01:02:08"; empty
// where the file carries none.
std::string TimecodeAt(const FileReport& file, double seconds);

// "01:02.3", and " (10:01:02:08)" after it where the file has a timecode.
std::string FileTime(const FileReport& file, double seconds);

// The same for the end of a stretch: the clock to the tenth at or after it
// (ClockUp), the label of the frame it ends in.
std::string FileTimeUp(const FileReport& file, double seconds);

// The same for a table's cell, as HTML: the label may go under the clock
// where the cell is narrow.
std::string FileTimeCell(const FileReport& file, double seconds, bool end);

// The name a row of the report goes by: the file's, and its programme's
// label after it, as HTML.
std::string RowName(const FileReport& file);
