// The scheduler of quorl-report: files measured on several threads at once,
// their results in the order given, and an exception that ends the run
// thrown again on the caller's thread once every thread has ended.

#include "measure/Scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string>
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

TEST(Scheduler, ResultsInArgumentOrderFromSeveralThreads)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 40; ++i) {
        paths.push_back("file" + std::to_string(i));
    }
    for (const unsigned jobs : {4u, 1u}) {
        // With one thread nothing is held: the files run one after another.
        Gate gate(jobs == 1 ? 0 : static_cast<int>(jobs));
        std::atomic<int> late{0};
        const Measure measure = [&](const std::string& path, const ProgressSink& progress) {
            progress(50.0f);
            late += !gate.pass(std::stoi(path.substr(4)));
            FileReport file;
            file.path = path;
            return file;
        };
        std::size_t ticks = 0;
        std::size_t lastDone = 0;
        const std::vector<FileReport> results =
            MeasureFiles(paths, jobs, measure, [&](const ProgressBoard::Snapshot& snapshot) {
                ++ticks;
                gate.tick();
                EXPECT_EQ(snapshot.files, paths.size());
                EXPECT_GE(snapshot.done, lastDone);
                lastDone = snapshot.done;
            });
        EXPECT_EQ(late, 0) << jobs << " jobs: the first files waited 60 s for " << jobs
                           << " to run at once and a tick";
        ASSERT_EQ(results.size(), paths.size());
        for (std::size_t i = 0; i < paths.size(); ++i) {
            EXPECT_EQ(results[i].path, paths[i]);
        }
        EXPECT_EQ(gate.most(), static_cast<int>(jobs));
        EXPECT_EQ(lastDone, paths.size());
        EXPECT_GE(ticks, jobs == 1 ? 1u : 2u) << "one while the files are measured, one at the end";
    }
    EXPECT_TRUE(MeasureFiles(
                    {}, 8, [](const std::string&, const ProgressSink&) { return FileReport{}; },
                    [](const ProgressBoard::Snapshot&) {})
                    .empty());
}

// A measure that lets an exception out ends the run: the files not yet
// begun are not, and the exception comes out of MeasureFiles on the
// caller's thread (not through std::terminate on a worker's).
TEST(Scheduler, AMeasuresExceptionEndsTheRunOnTheCallersThread)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 40; ++i) {
        paths.push_back("file" + std::to_string(i));
    }
    for (const unsigned jobs : {1u, 4u}) {
        // With one thread the files run in order, and none after the failing
        // one begins; with several, the last to begin fails.
        const std::string failing = jobs == 1 ? "file5" : "file39";
        std::atomic<int> begun{0};
        const Measure measure = [&](const std::string& path, const ProgressSink&) {
            ++begun;
            if (path == failing) {
                throw std::bad_alloc();
            }
            FileReport file;
            file.path = path;
            return file;
        };
        EXPECT_THROW(MeasureFiles(paths, jobs, measure, [](const ProgressBoard::Snapshot&) {}),
                     std::bad_alloc)
            << jobs << " jobs";
        if (jobs == 1) {
            EXPECT_EQ(begun, 6) << "no file after the failing one is begun";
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
    bool ticked = false;
    std::atomic<int> finished{0};
    const Measure measure = [&](const std::string& path, const ProgressSink&) {
        // Held until the tick, so that it comes while files are measured.
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(60), [&] { return ticked; });
        ++finished;
        FileReport file;
        file.path = path;
        return file;
    };
    const auto tick = [&](const ProgressBoard::Snapshot&) {
        {
            const std::lock_guard lock(mutex);
            ticked = true;
        }
        changed.notify_all();
        throw std::bad_alloc();
    };
    EXPECT_THROW(MeasureFiles({"a", "b", "c", "d", "e", "f", "g", "h"}, 4, measure, tick), std::bad_alloc);
    EXPECT_GE(finished, 1) << "the files being measured when it came were finished";
}

}  // namespace
