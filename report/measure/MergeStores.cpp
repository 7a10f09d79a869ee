#include "measure/MergeStores.h"

#include "base/AudioStatus.h"

#include <algorithm>
#include <map>
#include <optional>

namespace {

// The order a walk of folders gives: component by component, each by its
// bytes. That is the order of the bytes with a slash, which ends a
// component, below every other.
bool WalkOrder(const std::string& a, const std::string& b)
{
    const auto rank = [](char c) { return c == '/' ? 0 : static_cast<unsigned char>(c) + 1; };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return rank(x) < rank(y); });
}

struct Found {
    Shelved shelved;
    std::int32_t status;
    std::int64_t measuredAt;
};

// What the paths under folder begin with: the folder and a slash.
std::string FolderPrefix(const std::string& folder)
{
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// Whether path is under the folder whose paths begin with prefix: the
// folder's own path, and an empty one's, are not.
bool Under(const std::string& path, const std::string& prefix)
{
    return !prefix.empty() && path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bool MergeStores(const std::vector<MeasurementStore*>& stores, const std::string& options,
                 const std::vector<RowRequest>& rows, const std::vector<InputFile>& named,
                 MergedFiles* merged, SkippedFiles* skipped, std::string* error)
{
    // Of each path, the latest of each row asked, by the row's place.
    std::map<std::string, std::vector<std::optional<Found>>> latest;
    for (std::uint32_t s = 0; s < stores.size(); ++s) {
        std::vector<StoredMeasurement> found;
        if (!stores[s]->list(options, &found, error)) {
            return false;
        }
        for (const StoredMeasurement& measurement : found) {
            const auto row = std::find_if(rows.begin(), rows.end(), [&](const RowRequest& r) {
                return r.key == measurement.programme;
            });
            if (row == rows.end()) {
                continue;
            }
            auto& held = latest.try_emplace(measurement.path, rows.size()).first->second[row - rows.begin()];
            if (!held || measurement.measuredAt >= held->measuredAt) {
                held = Found{{s, measurement.row, true}, measurement.status, measurement.measuredAt};
            }
        }
    }
    using Held = std::vector<std::optional<Found>>;
    const auto add = [&](const std::string& path, const Held& held) {
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (held[r]) {
                merged->files.push_back(held[r]->shelved);
                merged->paths.push_back(path);
                merged->programmes.push_back(rows[r].label());
            }
        }
    };
    const auto addWalked = [&](std::vector<std::string> paths) {
        std::sort(paths.begin(), paths.end(), WalkOrder);
        for (const std::string& path : paths) {
            const Held& held = latest.at(path);
            if (std::all_of(held.begin(), held.end(), [](const std::optional<Found>& found) {
                    return !found || DescribeStatus(found->status).kind == StatusKind::NotAudio;
                })) {
                ++skipped->notAudio;
            } else {
                add(path, held);
            }
        }
    };
    std::vector<std::string> walked;
    if (named.empty()) {
        for (const auto& [path, held] : latest) {
            walked.push_back(path);
        }
        addWalked(std::move(walked));
        return true;
    }
    for (const InputFile& input : named) {
        if (const auto found = latest.find(input.path); found != latest.end()) {
            add(input.path, found->second);
            continue;
        }
        // The paths that begin with the folder's prefix sort together, from
        // the prefix on.
        walked.clear();
        const std::string prefix = FolderPrefix(input.path);
        for (auto at = latest.lower_bound(prefix);
             at != latest.end() && at->first.compare(0, prefix.size(), prefix) == 0; ++at) {
            if (Under(at->first, prefix)) {
                walked.push_back(at->first);
            }
        }
        if (walked.empty()) {
            *error = input.path + " is in none of the stores";
            return false;
        }
        addWalked(std::move(walked));
    }
    return true;
}
