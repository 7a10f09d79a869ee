// The scheduler where the system refuses threads: this program's own
// pthread_create stands in front of the C library's and fails as told.

#include "measure/Scheduler.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <cerrno>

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
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i) {
        paths.push_back("file" + std::to_string(i));
    }
    const Measure measure = [](const std::string& path, const ProgressSink& progress) {
        progress(100.0f);
        FileReport file;
        file.path = path;
        return file;
    };
    for (const int given : {0, 1, 2}) {
        allowed = given;
        std::size_t lastDone = 0;
        const std::vector<FileReport> results = MeasureFiles(
            paths, 8, measure, [&](const ProgressBoard::Snapshot& snapshot) { lastDone = snapshot.done; });
        allowed = -1;
        ASSERT_EQ(results.size(), paths.size()) << given;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            EXPECT_EQ(results[i].path, paths[i]) << given;
        }
        EXPECT_EQ(lastDone, paths.size()) << given;
    }
}

}  // namespace
