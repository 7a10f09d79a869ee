// The files a run reports on, from what the user names: files; folders,
// walked for the files under them; and lists of files (--files-from).
#pragma once

#include "measure/InputFile.h"
#include "model/RunInfo.h"

#include <istream>
#include <string>
#include <vector>

// Appends the file or folder at path: a file (or anything not a folder) as
// named; a folder as the files under it, each folder's entries in the order
// of their names' bytes and the files of a subfolder where its name falls,
// the paths spelled from path as given. Within a folder, a symbolic link is
// followed to a file within it, never out of it and never to a folder; a
// link out of it, one that leads nowhere, and what is not a regular file (a
// pipe, a device) are counted in *skipped, not listed. A folder that cannot
// be listed is named with the status of a file that cannot be read.
void AddPath(const std::string& path, std::vector<InputFile>* inputs, SkippedFiles* skipped);

// Leaves out of inputs the files found in folders that are one of own (the
// run's outputs and its store, by any name): a page written into the
// folder it reports on is no file of that folder to measure.
void LeaveOutOwnFiles(const std::vector<std::string>& own, std::vector<InputFile>* inputs);

// The paths of a list: one a line, or each ended by a NUL with nulSeparated;
// empty ones left out.
std::vector<std::string> ReadPathList(std::istream& list, bool nulSeparated);
