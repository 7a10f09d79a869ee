#include "measure/Scheduler.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <system_error>
#include <thread>

std::vector<FileReport> MeasureFiles(const std::vector<std::string>& paths, unsigned jobs,
                                     const Measure& measure,
                                     const std::function<void(const ProgressBoard::Snapshot&)>& tick)
{
    return MeasureRows(
        paths.size(), jobs,
        [&](std::size_t row, const ProgressSink& progress) { return measure(paths[row], progress); }, tick);
}

std::vector<FileReport> MeasureRows(std::size_t rows, unsigned jobs, const MeasureRow& measure,
                                    const std::function<void(const ProgressBoard::Snapshot&)>& tick)
{
    std::vector<FileReport> results(rows);
    const std::size_t workers = std::min<std::size_t>(std::max(jobs, 1u), rows);
    ProgressBoard board(rows, workers);
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t running = workers;

    const auto work = [&](std::size_t slot) {
        for (std::size_t i = next++; i < rows; i = next++) {
            board.begin(slot, i);
            results[i] = measure(i, [&board, slot](float percent) { board.update(slot, percent); });
            board.end(slot);
        }
        const std::lock_guard lock(mutex);
        --running;
        finished.notify_all();
    };

    // Where the system has fewer threads to give than asked for, the files
    // are shared among those it gave, or measured on this one.
    std::vector<std::thread> threads;
    threads.reserve(workers);
    try {
        for (std::size_t slot = 0; slot < workers; ++slot) {
            threads.emplace_back(work, slot);
        }
    } catch (const std::system_error&) {
        const std::lock_guard lock(mutex);
        running -= workers - threads.size();
    }
    if (threads.empty()) {
        running = 1;
        work(0);
    }
    {
        std::unique_lock lock(mutex);
        while (!finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return running == 0; })) {
            lock.unlock();
            tick(board.snapshot());
            lock.lock();
        }
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    tick(board.snapshot());
    return results;
}
