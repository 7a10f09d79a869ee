/*
 * One mutex guards every read and write of the slots and the done count, so a snapshot copies both
 * as of one moment.
 */
#include "measure/ProgressBoard.h"

#include <limits>

void ProgressBoard::begin(std::size_t slot, std::size_t file)
{
    const std::lock_guard lock(mutex_);
    // NaN replaces the percentage left by the slot's previous file.
    slots_[slot] = {true, file, std::numeric_limits<float>::quiet_NaN()};
}

void ProgressBoard::update(std::size_t slot, float percent)
{
    const std::lock_guard lock(mutex_);
    slots_[slot].percent = percent;
}

void ProgressBoard::end(std::size_t slot)
{
    const std::lock_guard lock(mutex_);
    slots_[slot].busy = false;
    ++done_;
}

ProgressBoard::Snapshot ProgressBoard::snapshot() const
{
    const std::lock_guard lock(mutex_);
    return {files_, done_, slots_};
}
