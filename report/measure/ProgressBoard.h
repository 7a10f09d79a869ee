// What the measuring threads are doing, for the progress bar: shared between
// them and the thread that draws it.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

class ProgressBoard {
public:
    // For files files measured by slots threads.
    ProgressBoard(std::size_t files, std::size_t slots) : files_(files), slots_(slots) {}

    // A thread (its slot) starts file number file, has read percent of it,
    // is done with it.
    void begin(std::size_t slot, std::size_t file);
    void update(std::size_t slot, float percent);
    void end(std::size_t slot);

    struct Slot {
        bool busy = false;
        std::size_t file = 0;
        float percent = 0.0f;  // NaN until known
    };
    struct Snapshot {
        std::size_t files;
        std::size_t done;
        std::vector<Slot> slots;
    };
    Snapshot snapshot() const;

private:
    mutable std::mutex mutex_;
    std::size_t files_;
    std::size_t done_ = 0;
    std::vector<Slot> slots_;
};
