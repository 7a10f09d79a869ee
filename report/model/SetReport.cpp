/*
 * Groups files into sets by index and name, before any figures exist. GroupSets makes the sets
 * from paths, SetsByProgramme can then split them by label, and SetOfEachFile turns the result
 * round to look up a file's set. LeftOutNote is for later, once measuredMembers has been filled
 * in.
 */
#include "model/SetReport.h"

#include "base/PathComponent.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

std::string FolderName(const std::string& folder)
{
    if (!folder.empty()) {
        return folder;
    }
    // With an error_code a failed lookup does not throw; that, or a root directory, which has no
    // filename, gives ".".
    std::error_code error;
    const std::string here = std::filesystem::current_path(error).filename().string();
    return error || here.empty() ? "." : here;
}

std::vector<SetReport> GroupSets(const std::vector<std::string>& paths, SetGrouping grouping)
{
    std::vector<SetReport> sets;
    if (grouping == SetGrouping::None || paths.empty()) {
        return sets;
    }
    if (grouping == SetGrouping::All) {
        SetReport set;
        const std::string folder = deletingLastPathComponent(paths.front());
        const bool shared = std::all_of(paths.begin(), paths.end(), [&](const std::string& path) {
            return deletingLastPathComponent(path) == folder;
        });
        set.name = shared ? FolderName(folder) : "all files";
        for (std::size_t i = 0; i < paths.size(); ++i) {
            set.members.push_back(i);
        }
        sets.push_back(std::move(set));
        return sets;
    }
    // folders and sets grow together, so a folder's position in one is its set's index in the
    // other.
    std::vector<std::string> folders;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string folder = deletingLastPathComponent(paths[i]);
        const auto found = std::find(folders.begin(), folders.end(), folder);
        if (found == folders.end()) {
            folders.push_back(folder);
            sets.emplace_back();
            sets.back().name = FolderName(folder);
            sets.back().members.push_back(i);
        } else {
            sets[static_cast<std::size_t>(found - folders.begin())].members.push_back(i);
        }
    }
    return sets;
}

std::vector<std::size_t> SetOfEachFile(const std::vector<SetReport>& sets, std::size_t files)
{
    std::vector<std::size_t> setOf(files, sets.size());
    // Runs backwards so that the earliest set writes last and wins for a file in several. Testing
    // before the decrement lets the unsigned counter stop after 0. Each member must be below
    // files, as setOf is not bounds-checked.
    for (std::size_t set = sets.size(); set-- > 0;) {
        for (const std::size_t member : sets[set].members) {
            setOf[member] = set;
        }
    }
    return setOf;
}

std::vector<SetReport> SetsByProgramme(std::vector<SetReport> sets,
                                       const std::vector<std::string>& programmes)
{
    std::vector<SetReport> split;
    for (SetReport& set : sets) {
        std::vector<std::string> labels;
        for (const std::size_t member : set.members) {
            // programmes is indexed by file, not by place in the set, so it needs an entry for
            // every member.
            if (std::find(labels.begin(), labels.end(), programmes[member]) == labels.end()) {
                labels.push_back(programmes[member]);
            }
        }
        // Only a set made purely of whole files passes through; one that mixes them with
        // programmes is split, its whole files under an empty label.
        if (labels.size() == 1 && labels.front().empty()) {
            split.push_back(std::move(set));
            continue;
        }
        for (const std::string& label : labels) {
            // Starts afresh with a name and members alone: figures already in the set are not
            // carried over.
            SetReport programme;
            programme.name = set.name + " \u00b7 " + label;
            for (const std::size_t member : set.members) {
                if (programmes[member] == label) {
                    programme.members.push_back(member);
                }
            }
            split.push_back(std::move(programme));
        }
    }
    return split;
}

std::string LeftOutNote(const SetReport& set)
{
    // Unsigned, so measuredMembers must not exceed the number of members.
    const std::size_t leftOut = set.members.size() - set.measuredMembers;
    if (leftOut == 0) {
        return "";
    }
    return std::to_string(leftOut) + " of " + std::to_string(set.members.size()) +
           " files not measured, left out of its figures";
}
