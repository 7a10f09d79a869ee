#include "measure/ShelveFiles.h"

#include "measure/MeasureFile.h"

#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// The file at path where it is a regular file: which it is, and how it
// stands before it is read.
std::optional<DiskIdentity> FindOnDisk(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return DiskIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                        static_cast<std::uint64_t>(status.st_size),
                        static_cast<std::int64_t>(status.st_mtim.tv_sec),
                        static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}

// Whether a file's status is what its bytes give again, and so kept in the
// store: measured, not audio, damaged, or not measurable; not a failure of
// the moment (no permission, no memory, another).
bool Lasting(AudioStatus status)
{
    switch (DescribeStatus(status).kind) {
    case StatusKind::None:
    case StatusKind::NotAudio:
    case StatusKind::DamagedData:
    case StatusKind::LayoutChanged:
    case StatusKind::UnsupportedSampleRate:
    case StatusKind::UnsupportedChannelCount: return true;
    default: return false;
    }
}

// What became of one input.
struct InputResult {
    Shelved shelved;
    bool skipped = false;  // found in a folder and not audio
};

}  // namespace

std::vector<MeasurementStore*> StoresOf(const Shelving& shelving)
{
    std::vector<MeasurementStore*> stores = {shelving.temporary};
    if (shelving.store) {
        stores.push_back(shelving.store);
    }
    return stores;
}

bool ShelveFiles(std::vector<InputFile> inputs, const Shelving& shelving, const Tick& tick, ShelvedRun* run,
                 std::string* error)
{
    std::vector<InputResult> outcomes(inputs.size());
    std::atomic<bool> failed{false};
    std::mutex failure;
    const std::uint32_t kept = shelving.store ? 1 : 0;
    const auto fail = [&](const std::string& why) {
        const std::lock_guard lock(failure);
        if (!failed.exchange(true)) {
            *error = why;
        }
    };

    const Job job = [&](std::size_t index, const ProgressSink& progress) {
        if (failed) {
            return;
        }
        const InputFile& input = inputs[index];
        MeasurementKey key{input.path, "", shelving.options, shelving.version, std::nullopt};
        InputResult& outcome = outcomes[index];
        std::string why;
        FileReport file;
        if (input.refused != 0) {
            file.path = input.path;
            file.status = input.refused;
            file.unmeasured = DescribeStatus(input.refused).kind;
        } else {
            key.disk = FindOnDisk(input.path);
            if (shelving.store && !shelving.rescan) {
                std::optional<StoredMeasurement> found;
                if (!shelving.store->find(key, &found, &why)) {
                    fail(why);
                    return;
                }
                if (found) {
                    outcome.shelved = {kept, found->row, true};
                    outcome.skipped =
                        !input.named && DescribeStatus(found->status).kind == StatusKind::NotAudio;
                    return;
                }
            }
            file = MeasureFile(input.path, shelving.dualMono, progress);
        }
        const bool lasting = shelving.store && key.disk && Lasting(file.status);
        MeasurementStore* store = lasting ? shelving.store : shelving.temporary;
        std::int64_t row = 0;
        if (!store->put(key, shelving.now, file, &row, &why)) {
            fail(why);
            return;
        }
        outcome.shelved = {lasting ? kept : 0, row, false};
        outcome.skipped = !input.named && DescribeStatus(file.status).kind == StatusKind::NotAudio;
    };
    RunJobs(inputs.size(), shelving.jobs, job, tick);
    if (failed) {
        return false;
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (outcomes[i].skipped) {
            ++run->notAudio;
            continue;
        }
        run->files.push_back(outcomes[i].shelved);
        run->paths.push_back(std::move(inputs[i].path));
        ++(outcomes[i].shelved.reused ? run->reused : run->measured);
    }
    return true;
}
