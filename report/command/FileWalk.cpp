#include "command/FileWalk.h"

#include "command/OutputFile.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

namespace {

// The canonical path of path, with every link resolved; empty when it
// leads nowhere.
std::string Resolved(const std::string& path)
{
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

bool Within(const std::string& path, const std::string& root)
{
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
           (root.back() == '/' || path[root.size()] == '/');
}

struct CloseDirectory {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

// The names in folder, in the order of their bytes; false when it cannot
// be listed.
bool ListFolder(const std::string& folder, std::vector<std::string>* names)
{
    const std::unique_ptr<DIR, CloseDirectory> directory(::opendir(folder.c_str()));
    if (!directory) {
        return false;
    }
    while (const dirent* entry = ::readdir(directory.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names->push_back(name);
        }
    }
    std::sort(names->begin(), names->end());
    return true;
}

void Walk(const std::string& folder, const std::string& root, std::vector<InputFile>* inputs,
          SkippedFiles* skipped)
{
    std::vector<std::string> names;
    if (!ListFolder(folder, &names)) {
        inputs->push_back({folder, true, kAudioFileErr_PermissionDenied});
        return;
    }
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    for (const std::string& name : names) {
        const std::string path = prefix + name;
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) {
            ++skipped->notFollowed;
            continue;
        }
        if (S_ISDIR(status.st_mode)) {
            Walk(path, root, inputs, skipped);
            continue;
        }
        if (S_ISLNK(status.st_mode)) {
            const std::string target = Resolved(path);
            if (target.empty() || !Within(target, root) || ::stat(path.c_str(), &status) != 0) {
                ++skipped->notFollowed;
                continue;
            }
        }
        if (S_ISREG(status.st_mode)) {
            inputs->push_back({path, false, 0});
        } else {
            ++skipped->notFollowed;
        }
    }
}

}  // namespace

void AddPath(const std::string& path, std::vector<InputFile>* inputs, SkippedFiles* skipped)
{
    struct stat status {};
    if (!path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        Walk(path, Resolved(path), inputs, skipped);
    } else {
        inputs->push_back({path, true, 0});
    }
}

void LeaveOutOwnFiles(const std::vector<std::string>& own, std::vector<InputFile>* inputs)
{
    std::vector<FileIdentity> identities;
    for (const std::string& path : own) {
        struct stat status {};
        if (!path.empty() && path != "-" && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
            identities.push_back({status.st_dev, status.st_ino});
        }
    }
    if (identities.empty()) {
        return;
    }
    std::erase_if(*inputs, [&](const InputFile& input) {
        struct stat status {};
        return !input.named && ::stat(input.path.c_str(), &status) == 0 &&
               std::any_of(identities.begin(), identities.end(), [&](const FileIdentity& identity) {
                   return SameFile(identity, {status.st_dev, status.st_ino});
               });
    });
}

std::vector<std::string> ReadPathList(std::istream& list, bool nulSeparated)
{
    std::vector<std::string> paths;
    std::string path;
    while (std::getline(list, path, nulSeparated ? '\0' : '\n')) {
        if (!path.empty()) {
            paths.push_back(path);
        }
    }
    return paths;
}
