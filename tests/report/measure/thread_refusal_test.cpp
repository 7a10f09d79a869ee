// The scheduler where the system refuses threads: this program's own
// pthread_create stands in front of the C library's and fails as told.

#include "measure/Scheduler.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <vector>

namespace {

int allowed = -1;  // threads still to be made; -1: any number

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument)
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (allowed == 0) {
        return EAGAIN;
    }
    if (allowed > 0) {
        --allowed;
    }
    return real(thread, attributes, start, argument);
}

namespace {

TEST(ThreadRefusal, FilesGoToTheThreadsGivenOrToTheCaller)
{
    constexpr std::size_t kFiles = 12;
    for (const int given : {0, 1, 2}) {
        allowed = given;
        std::size_t lastDone = 0;
        std::vector<std::atomic<int>> runs(kFiles);
        RunJobs(
            kFiles, 8,
            [&](std::size_t index, const ProgressSink& progress) {
                progress(100.0f);
                ++runs[index];
            },
            [&](const ProgressBoard::Snapshot& snapshot) { lastDone = snapshot.done; });
        allowed = -1;
        for (std::size_t i = 0; i < kFiles; ++i) {
            EXPECT_EQ(runs[i], 1) << given << ": " << i;
        }
        EXPECT_EQ(lastDone, kFiles) << given;
    }
}

}  // namespace
