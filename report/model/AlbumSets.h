// Sets as a music library knows them: an album for the files whose tags
// name one, whatever folders its discs are in.
#pragma once

#include "model/FileReport.h"
#include "model/SetReport.h"

#include <string>
#include <utility>
#include <vector>

// The sets of files (as measured, in argument order) by album: one for each
// album artist (or, where a file names none, its artist) and album its tags
// name, the discs of an album folded into one set, in the order the albums
// first appear, each set's files in disc and then track order (a file with
// no number before those with one; where discs are not numbered, the
// folders in the order they first appear; files alike in the order given). A file
// with no album tag, or not measured, goes where its folder's files go: to
// their album, where those of them that name one all name the same, else to
// a set of its folder, named as --set-by-folder names it.
std::vector<SetReport> GroupSetsByAlbum(const std::vector<FileReport>& files);

// An album's title without the disc it names at its end, and that disc:
// "Album (Disc 2)", "Album [CD2]", "Album - disc 2" are "Album" and 2. The
// title as it is (trimmed) and 0 where it names none.
std::pair<std::string, int> FoldDisc(const std::string& album);

// The number a disc or track tag starts with ("2", "02/12", " 3 of 4"); 0
// where it starts with none.
int LeadingNumber(const std::string& text);
