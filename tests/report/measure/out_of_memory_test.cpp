// Memory that runs out while the report measures: a file's measurement at
// any one of its allocations in turn is the file's row, "out of memory"; a
// set's is false, never an exception. This program's operator new fails as
// told, through the linker's --wrap.

#include "measure/MeasureFile.h"
#include "measure/SetMeasurement.h"
#include "support/FileList.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <new>
#include <utility>
#include <vector>

extern "C" {
void* __real__Znwm(std::size_t);
void* __real__Znam(std::size_t);
}

namespace {

// Counts the allocations made while armed, and fails the nth.
struct Failing {
    bool armed = false;
    int nth = 0;  // 0: none
    int count = 0;
    bool failed = false;
};
Failing failing;

void Allocating()
{
    if (failing.armed && ++failing.count == failing.nth) {
        failing.failed = true;
        throw std::bad_alloc();
    }
}

}  // namespace

extern "C" {

void* __wrap__Znwm(std::size_t size)
{
    Allocating();
    return __real__Znwm(size);
}

void* __wrap__Znam(std::size_t size)
{
    Allocating();
    return __real__Znam(size);
}

}  // extern "C"

namespace {

// Runs work with the nth allocation failing; returns whether one did.
template <typename Work>
bool FailingAt(int nth, Work&& work)
{
    failing = {true, nth, 0, false};
    work();
    failing.armed = false;
    return failing.failed;
}

TEST(OutOfMemory, AFileThatRunsOutIsARowOutOfMemory)
{
    fixtures::TempDir dir;
    const std::string path = dir.file("take.wav").string();
    fixtures::WriteWav(path, 48000, 2, fixtures::Sine(997, 0.25, 1.0, 48000));
    const ProgressSink progress = [](float) {};
    const MeasureRequest request{path, nullptr, {}, false, FindOnDisk(path)};
    const FileReport whole = MeasureFile(request, progress);
    ASSERT_TRUE(whole.measured());
    ASSERT_EQ(whole.bytes, std::filesystem::file_size(path)) << "its size as found on disk";

    int allocations = 0;
    for (int nth = 1; allocations == 0; ++nth) {
        SCOPED_TRACE(testing::Message() << "allocation " << nth);
        FileReport file;
        if (!FailingAt(nth, [&] { file = MeasureFile(request, progress); })) {
            allocations = nth - 1;
            EXPECT_EQ(file.integrated, whole.integrated);
            EXPECT_EQ(file.steps.size(), whole.steps.size());
            break;
        }
        EXPECT_FALSE(file.measured());
        EXPECT_EQ(file.unmeasured, StatusKind::OutOfMemory);
        EXPECT_EQ(file.status, kAudioErr_OutOfMemory);
        EXPECT_EQ(file.path, path);
        EXPECT_EQ(file.bytes, whole.bytes);
        EXPECT_TRUE(file.steps.empty() && file.peaks.empty() && file.energies.empty());
    }
    // The platform's, and the report's series of the steps.
    EXPECT_GT(allocations, 10);
}

TEST(OutOfMemory, ASetThatRunsOutIsFalse)
{
    fixtures::TempDir dir;
    std::vector<FileReport> measured;
    for (const char* name : {"a.wav", "b.wav"}) {
        const std::string path = dir.file(name).string();
        fixtures::WriteWav(path, 48000, 1, fixtures::Sine(997, 0.25, 1.0, 48000));
        measured.push_back(MeasureFile({path, nullptr, {}, false, FindOnDisk(path)}, [](float) {}));
    }
    const FileList files(std::move(measured));
    SetReport whole;
    whole.members = {0, 1};
    ASSERT_TRUE(MeasureSet(files, &whole));

    int allocations = 0;
    for (int nth = 1; allocations == 0; ++nth) {
        SCOPED_TRACE(testing::Message() << "allocation " << nth);
        SetReport set;
        set.members = {0, 1};
        bool done = false;
        if (!FailingAt(nth, [&] { done = MeasureSet(files, &set); })) {
            allocations = nth - 1;
            EXPECT_TRUE(done);
            EXPECT_EQ(set.programme.integrated, whole.programme.integrated);
            break;
        }
        EXPECT_FALSE(done);
    }
    EXPECT_GT(allocations, 0);
}

}  // namespace
