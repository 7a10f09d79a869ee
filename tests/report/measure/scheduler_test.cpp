// The scheduler of quorl-report: the jobs of files run on several threads
// at once, each once, and an exception that ends the run thrown again on
// the caller's thread once every thread has ended.

#include "measure/Scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <vector>

namespace {

// Holds the first measures until as many have started as the scheduler
// may run at once and it has shown its progress while they run, and lets
// them finish last first. Waits are bounded: a scheduler that never runs
// them all at once fails the test, it does not hang it.
class Gate {
public:
    explicit Gate(int held) : held_(held) {}

    // Called by the measure of file index; false when the wait timed out.
    bool pass(int index)
    {
        std::unique_lock lock(mutex_);
        const int now = ++running_;
        most_ = std::max(most_, now);
        changed_.notify_all();
        bool inTime = true;
        if (index < held_) {
            ++arrived_;
            inTime = wait(lock, [&] { return arrived_ == held_ && ticked_; }) &&
                     wait(lock, [&] { return finished_ == held_ - 1 - index; });
            ++finished_;
        }
        --running_;
        changed_.notify_all();
        return inTime;
    }

    void tick()
    {
        const std::lock_guard lock(mutex_);
        ticked_ = ticked_ || running_ > 0;
        changed_.notify_all();
    }

    int most() const { return most_; }

private:
    template <class Ready>
    bool wait(std::unique_lock<std::mutex>& lock, Ready ready)
    {
        return changed_.wait_for(lock, std::chrono::seconds(60), ready);
    }

    const int held_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int running_ = 0;
    int most_ = 0;
    int arrived_ = 0;   // of the files held
    int finished_ = 0;  // of the files held
    bool ticked_ = false;
};

TEST(Scheduler, EveryJobOnceFromSeveralThreads)
{
    constexpr std::size_t kFiles = 40;
    for (const unsigned jobs : {4u, 1u}) {
        // With one thread nothing is held: the files run one after another.
        Gate gate(jobs == 1 ? 0 : static_cast<int>(jobs));
        std::atomic<int> late{0};
        std::vector<std::atomic<int>> runs(kFiles);
        const Job job = [&](std::size_t index, const ProgressSink& progress) {
            progress(50.0f);
            late += !gate.pass(static_cast<int>(index));
            ++runs[index];
        };
        std::size_t ticks = 0;
        std::size_t lastDone = 0;
        RunJobs(kFiles, jobs, job, [&](const ProgressBoard::Snapshot& snapshot) {
            ++ticks;
            gate.tick();
            EXPECT_EQ(snapshot.files, kFiles);
            EXPECT_GE(snapshot.done, lastDone);
            lastDone = snapshot.done;
        });
        EXPECT_EQ(late, 0) << jobs << " jobs: the first files waited 60 s for " << jobs
                           << " to run at once and a tick";
        for (std::size_t i = 0; i < kFiles; ++i) {
            EXPECT_EQ(runs[i], 1) << i;
        }
        EXPECT_EQ(gate.most(), static_cast<int>(jobs));
        EXPECT_EQ(lastDone, kFiles);
        EXPECT_GE(ticks, jobs == 1 ? 1u : 2u) << "one while the files are measured, one at the end";
    }
    std::size_t ticks = 0;
    RunJobs(
        0, 8, [](std::size_t, const ProgressSink&) { FAIL() << "no job without files"; },
        [&](const ProgressBoard::Snapshot& snapshot) {
            ++ticks;
            EXPECT_EQ(snapshot.done, 0u);
        });
    EXPECT_EQ(ticks, 1u);
}

// A job that lets an exception out ends the run: the jobs not yet begun
// are not, and the exception comes out of RunJobs on the caller's thread
// (not through std::terminate on a worker's).
TEST(Scheduler, AJobsExceptionEndsTheRunOnTheCallersThread)
{
    constexpr std::size_t kFiles = 40;
    for (const unsigned jobs : {1u, 4u}) {
        // With one thread the jobs run in order, and none after the failing
        // one begins; with several, the last to begin fails.
        const std::size_t failing = jobs == 1 ? 5 : kFiles - 1;
        std::atomic<int> begun{0};
        const Job job = [&](std::size_t index, const ProgressSink&) {
            ++begun;
            if (index == failing) {
                throw std::bad_alloc();
            }
        };
        EXPECT_THROW(RunJobs(kFiles, jobs, job, [](const ProgressBoard::Snapshot&) {}), std::bad_alloc)
            << jobs << " jobs";
        if (jobs == 1) {
            EXPECT_EQ(begun, 6) << "no job after the failing one is begun";
        } else {
            EXPECT_EQ(begun, 40);
        }
    }
}

// A tick that lets an exception out ends the run too, once the threads
// measuring have ended.
TEST(Scheduler, ATicksExceptionEndsTheRunOnceEveryThreadHasEnded)
{
    std::mutex mutex;
    std::condition_variable changed;
    int begun = 0;
    bool ticked = false;
    std::atomic<int> finished{0};
    const Job job = [&](std::size_t, const ProgressSink&) {
        // Held until the tick, so that it comes while files are measured.
        std::unique_lock lock(mutex);
        ++begun;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(60), [&] { return ticked; });
        ++finished;
    };
    const auto tick = [&](const ProgressBoard::Snapshot&) {
        {
            // However slow the threads are to start, a file is being
            // measured when the tick throws.
            std::unique_lock lock(mutex);
            changed.wait_for(lock, std::chrono::seconds(60), [&] { return begun > 0; });
            ticked = true;
        }
        changed.notify_all();
        throw std::bad_alloc();
    };
    EXPECT_THROW(RunJobs(8, 4, job, tick), std::bad_alloc);
    EXPECT_GE(finished, 1) << "the files being measured when it came were finished";
}

}  // namespace
