/*
 * Hands out copies of the held entries, cut down where less is asked for, so the vector stays
 * whole; index must be below size().
 */
#include "support/FileList.h"

#include <utility>

FileList::FileList(std::vector<FileReport> files) : files_(std::move(files)) {}

std::size_t FileList::size() const
{
    return files_.size();
}

FileReport FileList::figures(std::size_t index) const
{
    FileReport file = files_[index];
    DropSeries(&file);
    return file;
}

FileReport FileList::energies(std::size_t index) const
{
    FileReport file = files_[index];
    // Counted before the next line empties the copy's steps.
    file.stepCount = file.wholeSteps();
    file.steps = {};
    return file;
}

FileReport FileList::series(std::size_t index) const
{
    return files_[index];
}
