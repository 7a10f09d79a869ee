/*
 * Splits a path by searching backwards for slashes, without touching the file system.
 */
#include "base/PathComponent.h"

std::string lastPathComponent(const std::string& path)
{
    // The last byte that is no slash ends the component: for "music/dir/" that is the "r", at
    // index 8.
    const auto end = path.find_last_not_of('/');
    if (end == std::string::npos) {
        return path.empty() ? path : "/";
    }
    const auto slash = path.find_last_of('/', end);
    const auto begin = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(begin, end + 1 - begin);
}

std::string deletingLastPathComponent(const std::string& path)
{
    const auto end = path.find_last_not_of('/');
    if (end == std::string::npos) {
        return path.empty() ? path : "/";
    }
    const auto slash = path.find_last_of('/', end);
    if (slash == std::string::npos) {
        return "";
    }
    // Steps back over a run of slashes: "music//a.wav" gives "music", while "//a.wav" has nothing
    // before them and gives "/".
    const auto folderEnd = path.find_last_not_of('/', slash);
    return folderEnd == std::string::npos ? "/" : path.substr(0, folderEnd + 1);
}
