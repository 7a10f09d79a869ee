// The lists a measurement holds besides its series, as the store keeps them
// in one column: the programme's channels, the file's tracks, the notes, and
// each channel's true peak and name. Little-endian whatever the machine;
// each list after its count, each text after its length.
#pragma once

#include "model/FileReport.h"

#include <string>

std::string DetailsBlob(const FileReport& file);

// Into file's lists; false where blob is cut short or runs on.
bool DetailsFromBlob(const std::string& blob, FileReport* file);
