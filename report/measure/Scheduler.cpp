#include "measure/Scheduler.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <new>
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
    std::exception_ptr failure;  // the first exception a worker or the ticks met

    // An exception ends the work of every thread (each finishes the file it
    // is on) and is thrown again here once they have all ended.
    const auto fail = [&](std::exception_ptr exception) {
        next = rows;
        const std::lock_guard lock(mutex);
        if (!failure) {
            failure = exception;
        }
    };
    const auto work = [&](std::size_t slot) {
        try {
            for (std::size_t i = next++; i < rows; i = next++) {
                board.begin(slot, i);
                results[i] = measure(i, [&board, slot](float percent) { board.update(slot, percent); });
                board.end(slot);
            }
        } catch (...) {
            fail(std::current_exception());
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
    } catch (const std::bad_alloc&) {
    }
    {
        const std::lock_guard lock(mutex);
        running -= workers - threads.size();
    }
    if (threads.empty()) {
        running = 1;
        work(0);
    }
    try {
        std::unique_lock lock(mutex);
        while (!finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return running == 0; })) {
            lock.unlock();
            tick(board.snapshot());
            lock.lock();
        }
    } catch (...) {
        fail(std::current_exception());
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return running == 0; });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    tick(board.snapshot());
    return results;
}
